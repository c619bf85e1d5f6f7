#include "containers/src/xml/entities.h"

#include "core/src/hex.h"
#include "core/src/unicode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

namespace zarn::containers {

namespace {

// The code point of a numeric reference body ("#65", "#x41", "#+65"), or
// nothing when the body is not one or names a character XML forbids.
std::optional<std::uint32_t> numeric_reference(std::string_view body) {
    if (body.size() < 2 || body[0] != '#')
        return std::nullopt;
    std::size_t i = 1;
    std::uint32_t base = 10;
    if (body[i] == 'x' || body[i] == 'X') {
        base = 16;
        ++i;
    }
    if (i < body.size() && body[i] == '+')
        ++i;
    if (i == body.size())
        return std::nullopt;
    std::uint64_t value = 0;
    for (; i < body.size(); ++i) {
        int digit = core::hex_digit_value(body[i]);
        if (digit < 0 || std::uint32_t(digit) >= base)
            return std::nullopt;
        value = value * base + std::uint64_t(digit);
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    bool allowed = value == 9 || value == 10 || value == 13 || value >= 32;
    if (!allowed || !core::is_scalar_value(std::uint32_t(value)))
        return std::nullopt;
    return std::uint32_t(value);
}

// Appends the replacement of one reference body; false when it has none.
bool append_reference(std::string& out, std::string_view body) {
    if (body == "lt")
        out += '<';
    else if (body == "gt")
        out += '>';
    else if (body == "amp")
        out += '&';
    else if (body == "quot")
        out += '"';
    else if (body == "apos")
        out += '\'';
    else if (auto cp = numeric_reference(body))
        core::append_utf8(out, char32_t(*cp));
    else
        return false;
    return true;
}

}  // namespace

void append_decoded_entities(std::string_view text, std::string& out) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* amp = static_cast<const char*>(std::memchr(p, '&', std::size_t(end - p)));
        if (!amp) {
            out.append(p, end);
            return;
        }
        out.append(p, amp);
        const char* body = amp + 1;
        std::size_t window = std::min<std::size_t>(xml_max_reference_body + 1, std::size_t(end - body));
        const char* semicolon = static_cast<const char*>(std::memchr(body, ';', window));
        if (!semicolon) {
            out += '&';
            p = body;
            continue;
        }
        // An unknown body is kept whole, so the bytes inside it are never
        // decoded either: what is written stays as written.
        if (!append_reference(out, std::string_view(body, std::size_t(semicolon - body))))
            out.append(amp, semicolon + 1);
        p = semicolon + 1;
    }
}

std::string_view decode_entities(std::string_view text, std::string& scratch) {
    if (text.find('&') == std::string_view::npos)
        return text;
    scratch.clear();
    scratch.reserve(text.size());
    append_decoded_entities(text, scratch);
    return scratch;
}

}  // namespace zarn::containers
