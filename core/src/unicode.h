// Unicode services over UTF-8 text: canonical composition (Normalization Form
// C), the White_Space property, and stepping through code points.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zarn::core {

// The text in Normalization Form C (canonical decomposition, then canonical
// composition). Compatibility characters (ligatures, full-width forms) stay.
// Ill-formed UTF-8 is passed through unchanged.
std::string normalize_nfc(std::string_view text);

// Whether the code point has the Unicode White_Space property.
bool is_white_space(char32_t c);

// Decodes the code point that starts at `position` and advances past it. An
// ill-formed sequence yields U+FFFD and advances one byte.
char32_t next_code_point(std::string_view text, std::size_t& position);

// The bytes as valid UTF-8: every ill-formed sequence becomes U+FFFD. For
// quoting raw input (PDF names, say) in messages.
std::string to_valid_utf8(std::string_view bytes);

// The text without White_Space code points at either end.
std::string_view trim_white_space(std::string_view text);

}  // namespace zarn::core
