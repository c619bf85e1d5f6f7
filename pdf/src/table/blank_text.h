// Whether a text is blank (white space only, or empty): asked of every span
// and cell many times over while tables are detected, fitted, split and
// grown, so the common answer for a word, a first byte that is an ASCII
// letter, digit or mark, is given inline without trimming.
#pragma once

#include "core/src/unicode.h"

#include <string_view>

namespace zarn::pdf {

inline bool is_blank_text(std::string_view text) {
    if (!text.empty()) {
        const auto first = static_cast<unsigned char>(text.front());
        if (first < 0x80 && first != 0x20 && !(first >= 0x09 && first <= 0x0d))
            return false;
    }
    return core::trim_white_space(text).empty();
}

}  // namespace zarn::pdf
