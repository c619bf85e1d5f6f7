/*
 * Binds core's shared decimal parsers to the result types the DOCX reader needs; the type argument
 * sets the range, so "255" reads as a u8 and "256" does not.
 */
#include "docx/src/decimal.h"

#include "core/src/decimal.h"

namespace zarn::docx {

std::optional<std::uint8_t> parse_docx_u8(std::string_view text) {
    return core::parse_unsigned_decimal<std::uint8_t>(text);
}

std::optional<std::uint64_t> parse_docx_u64(std::string_view text) {
    return core::parse_unsigned_decimal<std::uint64_t>(text);
}

std::optional<double> parse_docx_real(std::string_view text) { return core::parse_decimal_real(text); }

}  // namespace zarn::docx
