// The attribute values of WordprocessingML as the reader reads them: on/off
// toggles, lengths, outline and list levels, symbol codes. A value that does
// not read gives nothing, and the caller keeps what it had: a bad attribute
// is never an error.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zarn::docx {

// An on/off property such as w:b: off for exactly "false" or "0", on for any
// other value and when the attribute is absent ("off" itself counts as on).
bool docx_toggle_on(std::optional<std::string_view> value);

// A decimal floating-point number (sign, fraction and exponent allowed),
// finite. Lengths in twentieths or halves of a point are read with it.
std::optional<double> docx_read_number(std::string_view text);

// An unsigned decimal level 0 to 255 with an optional leading "+"
// (w:ilvl, w:outlineLvl).
std::optional<std::uint8_t> docx_read_level(std::string_view text);

// An unsigned hexadecimal number of at most 32 bits, digits of either case,
// with an optional leading "+" (w:char of w:sym).
std::optional<std::uint32_t> docx_read_hex32(std::string_view text);

}  // namespace zarn::docx
