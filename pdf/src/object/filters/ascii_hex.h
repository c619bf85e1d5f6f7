// ASCIIHexDecode: pairs of hexadecimal digits, ended by ">" (or the end of
// the data).
#pragma once

#include "pdf/src/object/filters/filter_warnings.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::pdf {

// Never fails: each byte that is no hex digit, white space or ">" is skipped
// with a DecodeError warning (the first 1,000 one by one, the rest as one
// count at the end); an odd final digit gets a zero low half.
std::vector<std::uint8_t> decode_ascii_hex(std::span<const std::uint8_t> input, FilterWarnings& warnings);

}  // namespace zarn::pdf
