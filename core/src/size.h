// Byte sizes written by a person, as in command-line options and the
// environment: a decimal count with an optional unit of b, k/kb, m/mb or
// g/gb, the units being powers of 1,024.
#pragma once

#include "core/src/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zarn::core {

// Reads "64", "4k", "128MB", " 1gb " and the like. White space at both ends is
// ignored and letters may be in either case. Fails with a plain message:
// "empty size string" when only white space is given; "invalid number in size: {}"
// when the part before the unit is not an optional "+" and decimal digits or
// does not fit in 64 bits; "unknown size unit: {} (expected kb, mb, gb)" with
// the lower-cased unit; "size overflow: {}" when the product does not fit.
// The "{}" of the number and overflow messages is the trimmed input as given.
Result<std::uint64_t, std::string> parse_size(std::string_view text);

}  // namespace zarn::core
