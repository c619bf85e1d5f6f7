// PDF text strings: the human-readable strings outside page content
// (document information, outline titles, annotation contents). They are
// UTF-16BE behind a byte-order mark, or single bytes in PDFDocEncoding.
#pragma once

#include <string>
#include <string_view>

namespace zarn::pdf {

// The text of a string's bytes (already decrypted) as UTF-8. Never fails.
// After FE FF the rest is UTF-16BE: an odd last byte is ignored, an unpaired
// surrogate becomes U+FFFD. Anything else is PDFDocEncoding, byte by byte;
// its undefined codes become U+FFFD. No other byte-order mark is recognised.
std::string decode_text_string(std::string_view bytes);

}  // namespace zarn::pdf
