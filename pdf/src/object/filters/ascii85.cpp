/*
 * Decodes base-85 text in one pass. decode_ascii85 collects digits in a five-slot group and passes
 * full groups, or a partial one at a 'z' or at the end, to ascii85_group, which appends the bytes.
 * Both report through the same capped warnings wrapper.
 */
#include "pdf/src/object/filters/ascii85.h"

#include "core/src/format.h"
#include "pdf/src/object/filters/capped_warnings.h"

#include <array>

namespace zarn::pdf {

namespace {

// The white space of the text filters; 0x00 is not among it here.
constexpr std::array<bool, 256> text_white_space = [] {
    std::array<bool, 256> table{};
    for (std::uint8_t c : {0x09, 0x0A, 0x0C, 0x0D, 0x20})
        table[c] = true;
    return table;
}();

}  // namespace

void ascii85_group(std::span<const std::uint8_t> digits, std::vector<std::uint8_t>& out, FilterWarnings& warnings) {
    std::uint64_t value = 0;
    // Missing digits count as 84, the highest, to make up for the encoder's truncation. Digits 24
    // and 63 give 1292118999, whose top byte is 77; padding with zeros would give 76.
    for (std::size_t i = 0; i < 5; ++i)
        value = value * 85 + (i < digits.size() ? digits[i] : 84);
    // Five digits can reach 85^5 - 1 = 4437053124, beyond 32 bits, hence the 64-bit accumulator.
    if (value > 0xFFFF'FFFFu) {
        warnings.warning(FilterWarningKind::DecodeError, "ASCII85Decode: group overflow");
        return;
    }
    // Written as i + 1 < size so that an empty span cannot wrap around.
    for (std::size_t i = 0; i + 1 < digits.size(); ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (24 - 8 * i)));
}

std::vector<std::uint8_t> decode_ascii85(std::span<const std::uint8_t> input, FilterWarnings& sink) {
    CappedFilterWarnings warnings(sink, "ASCII85Decode");
    std::vector<std::uint8_t> out;
    // Only a first guess: a 'z' yields four bytes from one character, and the vector then grows.
    out.reserve(input.size() / 5 * 4);
    std::array<std::uint8_t, 5> group{};
    std::size_t count = 0;
    for (std::uint8_t c : input) {
        if (c >= '!' && c <= 'u') {
            group[count++] = static_cast<std::uint8_t>(c - '!');
            if (count == 5) {
                ascii85_group(group, out, warnings);
                count = 0;
            }
            continue;
        }
        if (text_white_space[c])
            continue;
        if (c == 'z') {
            // The partial group is flushed before the zeros to keep output order: three pending
            // digits give two bytes, then four zeros.
            if (count > 0) {
                warnings.warning(FilterWarningKind::DecodeError, "'z' in middle of ASCII85 group");
                ascii85_group(std::span(group).first(count), out, warnings);
                count = 0;
            }
            out.insert(out.end(), 4, 0);
            continue;
        }
        if (c == '~')
            break;
        warnings.report(FilterWarningKind::DecodeError,
                        [c] { return core::format("ASCII85Decode: invalid byte 0x{:02x}", c); });
    }
    if (count == 1)
        warnings.warning(FilterWarningKind::DecodeError, "ASCII85Decode: single trailing character (invalid)");
    else if (count > 1)
        ascii85_group(std::span(group).first(count), out, warnings);
    // Comes after the last group, which can still warn.
    warnings.finish();
    return out;
}

}  // namespace zarn::pdf
