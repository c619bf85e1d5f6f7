#include "app/src/output/shortest_digits.h"

#include "app/src/output/shortest_powers.h"

#include <array>
#include <bit>

namespace zarn::app {

namespace {

using u128 = unsigned __int128;

constexpr int significand_bits = 52;
constexpr std::uint64_t hidden_bit = std::uint64_t(1) << significand_bits;
constexpr int min_binary_exponent = -1074;  // of the last significand bit
constexpr std::uint64_t low_63_bits = (std::uint64_t(1) << 63) - 1;

// floor(q × log10(2)), exact for |q| below 5,000,000.
int floor_log10_pow2(int q) { return int((std::int64_t(q) * 661971961083) >> 41); }

// floor(q × log10(2) + log10(3/4)), for the interval of a power of two, whose
// lower neighbour is half as far as the upper one.
int floor_log10_three_quarters_pow2(int q) {
    return int((std::int64_t(q) * 661971961083 - 274743187321) >> 41);
}

// The powers of ten a double holds exactly.
constexpr std::array<double, 23> exact_powers_of_ten = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22,
};

// floor(e × log2(10)), exact for |e| below 1,000 or so.
int floor_log2_pow10(int e) { return int((std::int64_t(e) * 913124641741) >> 38); }

// (g × cp) / 2^127 rounded to odd: the integer part, with the lowest bit set
// when any fraction was dropped. Rounding to odd keeps every comparison
// below exact although g is only an approximation of the power of ten.
std::uint64_t round_to_odd(const shortest_powers::Power& g, std::uint64_t cp) {
    const std::uint64_t x1 = std::uint64_t((u128(g.low) * cp) >> 64);
    const u128 y = u128(g.high) * cp;
    const std::uint64_t y0 = std::uint64_t(y);
    const std::uint64_t y1 = std::uint64_t(y >> 64);
    const std::uint64_t z = (y0 >> 1) + x1;
    const std::uint64_t integer = y1 + (z >> 63);
    return integer | (((z & low_63_bits) + low_63_bits) >> 63);
}

// The value is c × 2^q. Candidates are compared at four times their scale
// (the 2 low bits hold the half-ulp bounds), all after multiplying by 10^-k.
ShortestDecimal to_decimal(int q, std::uint64_t c) {
    // Even significands take their interval's bounds: they round to them.
    const std::uint64_t odd = c & 1;
    const std::uint64_t cb = c << 2;
    const std::uint64_t cb_right = cb + 2;
    std::uint64_t cb_left;
    int k;
    if (c != hidden_bit || q == min_binary_exponent) {
        cb_left = cb - 2;
        k = floor_log10_pow2(q);
    } else {
        cb_left = cb - 1;
        k = floor_log10_three_quarters_pow2(q);
    }
    const int h = q + floor_log2_pow10(-k) + 2;
    const shortest_powers::Power& g = shortest_powers::powers[std::size_t(-k - shortest_powers::min_exponent)];
    const std::uint64_t vb = round_to_odd(g, cb << h);
    const std::uint64_t vb_left = round_to_odd(g, cb_left << h);
    const std::uint64_t vb_right = round_to_odd(g, cb_right << h);

    // s < 2^53 × 10 (c < 2^53 and 2^q < 10^(k+1)), so neither s + 1 nor
    // the next multiple of 10 reaches 10^17: results have at most 17 digits.
    // One digit fewer than s has, when exactly one of its two neighbours
    // lies in the rounding interval.
    const std::uint64_t s = vb >> 2;
    if (s >= 100) {
        const std::uint64_t sp10 = s / 10 * 10;
        const std::uint64_t tp10 = sp10 + 10;
        const bool sp10_in = vb_left + odd <= sp10 << 2;
        const bool tp10_in = (tp10 << 2) + odd <= vb_right;
        if (sp10_in != tp10_in)
            return {sp10_in ? sp10 : tp10, k};
    }
    // Otherwise s or s + 1, whichever lies in the interval, or the nearer
    // one when both do, the even one on a tie.
    const std::uint64_t t = s + 1;
    const bool s_in = vb_left + odd <= s << 2;
    const bool t_in = (t << 2) + odd <= vb_right;
    if (s_in != t_in)
        return {s_in ? s : t, k};
    const std::int64_t distance = std::int64_t(vb - ((s + t) << 1));
    return {distance < 0 || (distance == 0 && (s & 1) == 0) ? s : t, k};
}

}  // namespace

bool fifteen_digit_decimal(double value, ShortestDecimal& decimal) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const int binary_exponent = int(bits >> significand_bits) - 1023;
    // 10^t <= 2^binary_exponent <= value < 2 × 10^(t+1), so the value
    // scaled by 10^(14-t) lies in [10^14, 2 × 10^15): every decimal of 15
    // digits or fewer near it is a whole number there.
    const int k = 14 - floor_log10_pow2(binary_exponent);
    if (k < 0 || k >= int(exact_powers_of_ten.size()))
        return false;
    const double power = exact_powers_of_ten[std::size_t(k)];
    // The shortest decimal D lies within half an ulp of the value, so D × 10^k
    // is within 2 × 10^15 × 2^-53 < 0.23 of the exact product, and the
    // product's own rounding (its ulp is at most 1/4) adds at most 1/8:
    // the nearest integer to the product is D × 10^k whenever D has 15
    // digits or fewer.
    const double scaled = value * power;
    // Adding 2^52 leaves no bits below the point: rounds to the nearest
    // integer, ties to even, as below 2^51 every such integer is exact.
    const double rounded = (scaled + 0x1p52) - 0x1p52;
    // The quotient of two exact doubles is correctly rounded: it equals the
    // value exactly when the decimal rounded / 10^k reads back as the value.
    if (rounded / power != value)
        return false;
    const auto significand = std::uint64_t(rounded);
    // Sixteen digits read back too, but they need not be the nearest ones:
    // those are left to the interval bounds.
    if (significand >= 1000000000000000 && significand % 10 != 0)
        return false;
    decimal = {significand, -k};
    return true;
}

ShortestDecimal shortest_decimal_by_interval(double value) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const int biased_exponent = int((bits >> significand_bits) & 0x7ff);
    const std::uint64_t c = hidden_bit | (bits & (hidden_bit - 1));
    const int q = biased_exponent + min_binary_exponent - 1;
    // An integer below 2^53 is its own shortest decimal: every other
    // decimal with as few digits is at least 1 away, outside its interval.
    if (q < 0 && -q < significand_bits + 1) {
        const std::uint64_t integer = c >> -q;
        if (integer << -q == c)
            return {integer, 0};
    }
    return to_decimal(q, c);
}

ShortestDecimal shortest_decimal(double value) {
    ShortestDecimal decimal;
    if (fifteen_digit_decimal(value, decimal))
        return decimal;
    return shortest_decimal_by_interval(value);
}

}  // namespace zarn::app
