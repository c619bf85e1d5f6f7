// Full Unicode lower-casing, the key form of link reference labels: every
// code point takes its lower-case mapping (U+0130 becomes "i" and U+0307),
// and a capital sigma at the end of a word becomes the final form U+03C2.
// The tables come from markdown/tools/make_case_tables.py.
#pragma once

#include <string>
#include <string_view>

namespace zarn::markdown {

// The text lower-cased. Ill-formed UTF-8 becomes U+FFFD.
std::string lowercase(std::string_view text);
// The same into `out`, replacing what it held.
void lowercase_into(std::string_view text, std::string& out);

// The lower-case mapping of one code point without context: one code point,
// or two for U+0130. A capital sigma maps to U+03C3 here.
struct LowerMapping {
    char32_t first = 0;
    char32_t second = 0;  // 0 when the mapping is one code point
};
LowerMapping lower_mapping(char32_t c);

}  // namespace zarn::markdown
