// The numbers WordprocessingML attributes carry, read strictly: a value that
// does not read leaves the caller's field as it was, so each reader answers
// "no number" rather than guess or fail.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zarn::docx {

// An unsigned decimal number: an optional leading "+", then one or more
// digits and nothing else, within the range of the result type. Leading
// zeros are allowed.
std::optional<std::uint8_t> parse_docx_u8(std::string_view text);
std::optional<std::uint64_t> parse_docx_u64(std::string_view text);

// A decimal floating-point number: an optional sign, digits with an optional
// fraction, an optional exponent. Infinities, NaN, hexadecimal and any
// surrounding text do not read.
std::optional<double> parse_docx_real(std::string_view text);

}  // namespace zarn::docx
