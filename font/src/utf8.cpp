/*
 * Encodes one code point as one to four bytes, the length chosen by the range the value falls in.
 */
#include "font/src/utf8.h"

namespace zarn::font {

void append_utf8(std::string& out, char32_t code_point) {
    std::uint32_t c = code_point;
    if (!is_scalar_value(c)) {
        out += replacement_character;
        return;
    }
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        char bytes[2] = {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        out.append(bytes, 2);
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC: its top 4 bits, then two groups of 6 bits.
        char bytes[3] = {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        out.append(bytes, 3);
    } else {
        char bytes[4] = {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)),
                         char(0x80 | (c & 0x3F))};
        out.append(bytes, 4);
    }
}

}  // namespace zarn::font
