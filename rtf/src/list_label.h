// What the written number or bullet of a list paragraph (its \listtext)
// says of its list level: numbered or not, how, and from which number.
#pragma once

#include "core/src/document/list_nesting.h"

#include <string_view>

namespace zarn::rtf {

// The label is read without the punctuation around it ("(3)", "c.", "iv)"):
// digits are a decimal number; "i" or a longer run of roman digits a roman
// numeral; one letter, or one letter repeated, a letter number ("c" 3,
// "bb" 28); each in the case written. The number read is the start.
// Anything else (a bullet, an empty label, a number too large) is an
// unordered level.
core::ListLevelFormat rtf_list_label_format(std::string_view label);

}  // namespace zarn::rtf
