// Whether a text is blank (white space only, or empty): asked of every span
// and cell many times over while tables are detected, fitted, split and
// grown. Leading ASCII spaces (line building puts one before a word) are
// stepped over inline and the first other ASCII byte settles it; only text
// that reaches a byte past ASCII is trimmed.
#pragma once

#include "core/src/unicode.h"

#include <cstddef>
#include <string_view>

namespace zarn::pdf {

inline bool is_blank_text(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80)
            return core::trim_white_space(text.substr(i)).empty();
        if (byte != 0x20 && !(byte >= 0x09 && byte <= 0x0d))
            return false;
    }
    return true;
}

}  // namespace zarn::pdf
