/*
 * Trims white space by narrowing a view, so the result points into the caller's text and nothing
 * is copied. Both directions look ASCII up in a table, decode other code points, and stop at the
 * first one that is not white space.
 */
#include "markdown/src/text/white_space.h"

#include "core/src/unicode.h"

namespace zarn::markdown {

std::string_view trim_start(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        unsigned char byte = static_cast<unsigned char>(text[start]);
        if (byte < 0x80) {
            if (!is_ascii_white_space(char(byte)))
                break;
            ++start;
            continue;
        }
        // Decoding advances a copy, so a code point that is not white space stays in the result.
        std::size_t next = start;
        if (!core::is_white_space(core::next_code_point(text, next)))
            break;
        start = next;
    }
    return text.substr(start);
}

std::string_view trim_end(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0) {
        unsigned char byte = static_cast<unsigned char>(text[end - 1]);
        if (byte < 0x80) {
            if (!is_ascii_white_space(char(byte)))
                break;
            --end;
            continue;
        }
        // Step back to the lead byte of the last code point (at most three
        // continuation bytes) and decode it.
        std::size_t lead = end - 1;
        while (lead > 0 && end - lead < 4 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80)
            --lead;
        std::size_t probe = lead;
        char32_t c = core::next_code_point(text, probe);
        // If decoding does not end exactly at `end`, the tail is not one whole code point and is
        // kept as text.
        if (probe != end || !core::is_white_space(c))
            break;
        end = lead;
    }
    return text.substr(0, end);
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

}  // namespace zarn::markdown
