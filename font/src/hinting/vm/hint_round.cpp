/*
 * Rounds a signed value by its magnitude and restores the sign afterwards, so v and -v round
 * symmetrically. round_value picks the mode from round_state; the two super modes go on to
 * round_super_magnitude, which unpacks period, phase and threshold from selector. Nothing is kept
 * between calls.
 */
#include "font/src/hinting/vm/hint_round.h"

#include "font/src/hinting/vm/hint_vm.h"

namespace zarn::font {

namespace {

std::int64_t round_super_magnitude(std::int64_t c, std::int32_t selector, std::int64_t base) {
    std::int64_t period = base;
    switch ((selector >> 6) & 3) {
    case 0: period = base / 2; break;
    case 2: period = base * 2; break;
    default: break;  // 1 and 3 keep the base period
    }
    std::int64_t phase = 0;
    switch ((selector >> 4) & 3) {
    case 1: phase = period >> 2; break;
    case 2: phase = period >> 1; break;
    case 3: phase = (period * 3) >> 2; break;
    default: break;
    }
    std::int64_t threshold = period - 1;
    // With period 64 and t = 8 this is (256 + 32) / 8 = 36, so at phase 0 a magnitude of 28 rounds
    // up to 64 and 27 down to 0.
    if (int t = selector & 15; t != 0)
        threshold = std::int16_t((t - 4) * period + period / 2) / 8;
    std::int64_t d = c - phase;
    if (d >= 0) {
        std::int64_t s = d + threshold;
        return s - s % period + phase;
    }
    std::int64_t e = threshold - d;
    std::int64_t result = phase - (e - e % period);
    return result < 0 ? result + period : result;
}

}  // namespace

std::int32_t round_value(std::int32_t round_state, std::int32_t selector, std::int32_t value) {
    // Zero stays zero in every mode; the half-grid case would otherwise turn it into 32.
    if (value == 0)
        return 0;
    // The magnitude in 64 bits, so that |INT32_MIN| and the additions below
    // cannot overflow; the result wraps back into 32 bits.
    std::int64_t c = value < 0 ? -std::int64_t(value) : std::int64_t(value);
    std::int64_t r = c;
    switch (round_state) {
    case round_to_grid: r = (c + 32) & ~std::int64_t(63); break;
    case round_to_half_grid: r = (c & ~std::int64_t(63)) + 32; break;
    case round_to_double_grid: r = (c + 16) & ~std::int64_t(31); break;
    case round_down_to_grid: r = c & ~std::int64_t(63); break;
    case round_up_to_grid: r = (c & 63) ? (c + 63) & ~std::int64_t(63) : c; break;
    case round_off: break;
    case round_super: r = round_super_magnitude(c, selector, 64); break;
    case round_super_45: r = round_super_magnitude(c, selector, 46); break;
    default: break;
    }
    std::uint32_t bits = std::uint32_t(std::uint64_t(r));
    // Negating as unsigned stays defined even for 0x80000000, where signed negation would
    // overflow.
    return std::int32_t(value < 0 ? 0u - bits : bits);
}

}  // namespace zarn::font
