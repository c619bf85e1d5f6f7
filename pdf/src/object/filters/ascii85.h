// ASCII85Decode: base-85 text, four bytes per five characters, "z" for four
// zero bytes, ended by "~" (or the end of the data).
#pragma once

#include "pdf/src/object/filters/filter_warnings.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::pdf {

// Never fails: invalid bytes are skipped, an overflowing group or a single
// trailing digit is dropped, each with a DecodeError warning (the first 1,000
// one by one, the rest as one count at the end). The output is at most four
// bytes per input byte, so it needs no cap of its own.
std::vector<std::uint8_t> decode_ascii85(std::span<const std::uint8_t> input, FilterWarnings& warnings);

// Appends the bytes of one group of 1 to 5 digit values (0 to 84): n digits
// give n - 1 bytes. A group above 2^32 - 1 warns and appends nothing.
void ascii85_group(std::span<const std::uint8_t> digits, std::vector<std::uint8_t>& out, FilterWarnings& warnings);

}  // namespace zarn::pdf
