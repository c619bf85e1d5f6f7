#include "pdf/src/content/interpreter/operand.h"

#include <cstring>

namespace zarn::pdf {

std::string unescape_literal_string(std::string_view raw) {
    std::string out;
    const char* p = raw.data();
    const char* end = p + raw.size();
    // Most strings have no escape at all: one copy.
    if (raw.empty() || !std::memchr(p, '\\', raw.size()))
        return std::string(raw);
    out.reserve(raw.size());
    while (p < end) {
        const char* next = static_cast<const char*>(std::memchr(p, '\\', std::size_t(end - p)));
        if (!next) {
            out.append(p, std::size_t(end - p));
            break;
        }
        out.append(p, std::size_t(next - p));
        p = next + 1;
        if (p == end)
            break;  // a backslash as the last byte is dropped
        char e = *p++;
        switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case '\n': break;  // line continuation
        case '\r':
            if (p < end && *p == '\n')
                ++p;
            break;
        default:
            if (e >= '0' && e <= '7') {
                unsigned value = unsigned(e - '0');
                for (int digits = 1; digits < 3 && p < end && *p >= '0' && *p <= '7'; ++digits)
                    value = value * 8 + unsigned(*p++ - '0');
                out += char(value & 0xFF);
            } else {
                out += e;  // \( \) \\ and any other byte stand for themselves
            }
            break;
        }
    }
    return out;
}

// decode_hex_string is the object parser's: content and objects decode hex
// strings alike.

}  // namespace zarn::pdf
