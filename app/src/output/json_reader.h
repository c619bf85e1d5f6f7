// Reading one JSON text into a JsonValue: objects come out with their keys
// in ascending byte order (a repeated key keeps its last value), and
// non-negative integers, negative integers and reals stay apart. Used for
// the answers of hook programs, which may send anything.
#pragma once

#include "app/src/output/json_value.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace zarn::app {

// Arrays and objects nested deeper than this make the text unreadable: the
// value is built on the heap, but its destruction and every walk over it
// recurse.
inline constexpr std::size_t max_json_depth = 256;

// The value of `text`, which must hold one JSON value and nothing but white
// space around it; none for anything else, for invalid UTF-8 in strings
// and for nesting deeper than max_json_depth.
std::optional<JsonValue> read_json(std::string_view text);

}  // namespace zarn::app
