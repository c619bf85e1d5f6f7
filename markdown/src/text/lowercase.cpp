/*
 * Lower-cases UTF-8 text with range tables and binary search. lowercase_into copies ASCII
 * directly, gives a capital sigma a test that looks both ways in the source text, and sends other
 * code points through lower_mapping. The lookups rely on tables sorted by first code point with
 * ranges that do not overlap.
 */
#include "markdown/src/text/lowercase.h"

#include "core/src/unicode.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace zarn::markdown {

namespace {

// Maps first, first + stride and so on up to last by adding delta. With first 0x100, stride 2 and
// delta 1, 0x100 becomes 0x101 while 0x101 stays as it is. The stride must not be 0, since
// simple_lower divides by it.
struct LowerRange {
    char32_t first;
    char32_t last;
    std::int32_t delta;
    std::uint8_t stride;
};

struct CodePointRange {
    char32_t first;
    char32_t last;
};

#include "markdown/src/text/case_tables.inc"

constexpr char32_t capital_sigma = 0x03A3;
constexpr char32_t final_sigma = 0x03C2;

bool in_ranges(std::span<const CodePointRange> ranges, char32_t c) {
    // Finds the first range that starts after c; the one before it is the only range that can hold
    // c.
    auto after = std::upper_bound(ranges.begin(), ranges.end(), c,
                                  [](char32_t value, const CodePointRange& range) { return value < range.first; });
    return after != ranges.begin() && c <= std::prev(after)->last;
}

bool is_case_ignorable(char32_t c) { return in_ranges(case_ignorable_ranges, c); }
bool is_cased(char32_t c) { return in_ranges(cased_ranges, c); }

char32_t simple_lower(char32_t c) {
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    auto after = std::upper_bound(std::begin(lower_ranges), std::end(lower_ranges), c,
                                  [](char32_t value, const LowerRange& range) { return value < range.first; });
    if (after == std::begin(lower_ranges))
        return c;
    const LowerRange& range = *std::prev(after);
    if (c > range.last || (c - range.first) % range.stride != 0)
        return c;
    // Signed 64-bit arithmetic lets a negative delta work without wrapping.
    return char32_t(std::int64_t(c) + range.delta);
}

// The code point that ends just before `end`, and where it starts.
char32_t code_point_before(std::string_view text, std::size_t end, std::size_t& start) {
    // `end` must be above 0. At most three continuation bytes are stepped over, as many as a UTF-8
    // sequence can have.
    std::size_t lead = end - 1;
    while (lead > 0 && end - lead < 4 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80)
        --lead;
    std::size_t probe = lead;
    char32_t c = core::next_code_point(text, probe);
    if (probe != end) {
        // Not a whole code point: take the last byte alone.
        start = end - 1;
        return 0xFFFD;
    }
    start = lead;
    return c;
}

// The word-final test for a capital sigma at [start, end): a cased letter
// comes before it and none after it, case-ignorable characters being skipped
// on both sides.
bool is_final_sigma(std::string_view text, std::size_t start, std::size_t end) {
    std::size_t position = start;
    bool cased_before = false;
    while (position > 0) {
        std::size_t previous = 0;
        char32_t c = code_point_before(text, position, previous);
        position = previous;
        if (is_case_ignorable(c))
            continue;
        // The nearest character that is not case-ignorable decides alone; nothing further back is
        // looked at.
        cased_before = is_cased(c);
        break;
    }
    // A sigma with no cased letter before it, such as one standing alone, takes the ordinary small
    // form.
    if (!cased_before)
        return false;
    position = end;
    while (position < text.size()) {
        char32_t c = core::next_code_point(text, position);
        if (is_case_ignorable(c))
            continue;
        return !is_cased(c);
    }
    // Nothing but ignorable characters follows, so the sigma ends the word.
    return true;
}

}  // namespace

LowerMapping lower_mapping(char32_t c) {
    if (c == 0x0130)
        return {U'i', 0x0307};
    return {simple_lower(c), 0};
}

std::string lowercase(std::string_view text) {
    std::string out;
    lowercase_into(text, out);
    return out;
}

void lowercase_into(std::string_view text, std::string& out) {
    // `text` must not be a view into `out`, which is emptied before the text is read.
    out.clear();
    // Only a first guess: U+0130 takes two bytes but its mapping takes three.
    out.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        unsigned char byte = static_cast<unsigned char>(text[position]);
        if (byte < 0x80) {
            out += (byte >= 'A' && byte <= 'Z') ? char(byte + 32) : char(byte);
            ++position;
            continue;
        }
        std::size_t start = position;
        char32_t c = core::next_code_point(text, position);
        // Taken out before lower_mapping, which has no context to choose the final form. The test
        // reads the source text, not the output built so far.
        if (c == capital_sigma) {
            core::append_utf8(out, is_final_sigma(text, start, position) ? final_sigma : simple_lower(c));
            continue;
        }
        LowerMapping mapping = lower_mapping(c);
        core::append_utf8(out, mapping.first);
        if (mapping.second != 0)
            core::append_utf8(out, mapping.second);
    }
}

}  // namespace zarn::markdown
