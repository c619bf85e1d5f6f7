// Number texts of every JSON output: unsigned and signed integers in decimal,
// and floating-point values from their shortest round-trip digits at their
// own width (a float is never widened to double first), laid out plainly
// within a range of exponents and as d.ddde±X outside it. Non-finite values
// have no JSON form and are written as null.
#pragma once

#include <cstdint>
#include <string>

namespace zarn::app {

void append_json_uint(std::string& out, std::uint64_t value);
void append_json_int(std::string& out, std::int64_t value);
// Plain notation for decimal exponents -5 to 15.
void append_json_double(std::string& out, double value);
// Plain notation for decimal exponents -6 to 12.
void append_json_float(std::string& out, float value);

}  // namespace zarn::app
