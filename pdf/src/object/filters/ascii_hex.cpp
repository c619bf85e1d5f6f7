/*
 * Decodes hexadecimal text in one pass through a 256-entry class table. A first digit waits in
 * `pending` until its partner arrives, even across white space or skipped bytes.
 */
#include "pdf/src/object/filters/ascii_hex.h"

#include "core/src/format.h"
#include "core/src/hex.h"
#include "pdf/src/object/filters/capped_warnings.h"

#include <array>

namespace zarn::pdf {

namespace {

// Both markers lie above 15, so `value < 16` alone identifies a digit.
inline constexpr std::uint8_t not_hex = 0xFF;
inline constexpr std::uint8_t white_space = 0xFE;

// Nibble value of a hex digit, or one of the two markers above.
constexpr std::array<std::uint8_t, 256> hex_classes = [] {
    std::array<std::uint8_t, 256> table{};
    for (std::size_t c = 0; c < 256; ++c)
        table[c] = core::hex_digit_values[c] < 0 ? not_hex : static_cast<std::uint8_t>(core::hex_digit_values[c]);
    // Must follow the loop above, which has marked these bytes not_hex.
    for (std::uint8_t c : {0x09, 0x0A, 0x0C, 0x0D, 0x20})
        table[c] = white_space;
    return table;
}();

}  // namespace

std::vector<std::uint8_t> decode_ascii_hex(std::span<const std::uint8_t> input, FilterWarnings& sink) {
    CappedFilterWarnings warnings(sink, "ASCIIHexDecode");
    std::vector<std::uint8_t> out;
    out.reserve(input.size() / 2);
    // -1 means no digit is waiting; 0 could not, being a valid digit.
    int pending = -1;
    for (std::uint8_t c : input) {
        std::uint8_t value = hex_classes[c];
        if (value < 16) {
            if (pending < 0) {
                pending = value;
            } else {
                // '4' then 'F' gives 4 * 16 + 15 = 0x4F.
                out.push_back(static_cast<std::uint8_t>(pending * 16 + value));
                pending = -1;
            }
            continue;
        }
        if (value == white_space)
            continue;
        // '>' is classed not_hex, so it must be tested before the report below.
        if (c == '>')
            break;
        warnings.report(FilterWarningKind::DecodeError,
                        [c] { return core::format("ASCIIHexDecode: invalid hex byte 0x{:02x}", c); });
    }
    // "7>" ends with 7 pending and yields 0x70.
    if (pending >= 0)
        out.push_back(static_cast<std::uint8_t>(pending * 16));
    warnings.finish();
    return out;
}

}  // namespace zarn::pdf
