// Checking one command-line word against the value type of its argument.
// Arguments arrive as bytes, so text checks start with UTF-8 validity.
#pragma once

#include "app/src/cli/command.h"
#include "core/src/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::app::cli {

// Whether the bytes are well-formed UTF-8 (no overlong forms or surrogates).
bool is_valid_utf8(std::string_view bytes);

// The bytes with every ill-formed byte replaced by U+FFFD, for echoing user
// input in messages without writing broken text to the terminal.
std::string printable(std::string_view bytes);

// Checks `text` as a value of `arg` and returns its number: the integer of
// U16, U32 and U64, the byte count of Size, the position in the choices of
// Choice, and nothing for Text and Path. Fails with the reason alone (the
// caller names the argument): "not valid UTF-8" for Text and every type but
// Path; "not an unsigned decimal integer" or "out of range (0 to {})" for the
// integers; the size parser's own message for Size; "not a possible value"
// for a Choice outside the list.
core::Result<std::optional<std::uint64_t>, std::string> convert_value(const ArgSpec& arg, std::string_view text);

}  // namespace zarn::app::cli
