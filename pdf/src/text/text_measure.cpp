#include "pdf/src/text/text_measure.h"

#include "core/src/unicode.h"

#include <cstdint>
#include <cstring>

namespace zarn::pdf {

std::size_t count_characters(std::string_view text) {
    std::size_t position = 0;
    // ASCII runs are the common case: eight bytes at a time while none has
    // its top bit set, then byte by byte, decoding only bytes past ASCII.
    while (text.size() - position >= 8) {
        std::uint64_t eight;
        std::memcpy(&eight, text.data() + position, 8);
        if ((eight & 0x8080808080808080u) != 0)
            break;
        position += 8;
    }
    std::size_t count = position;
    while (position < text.size()) {
        if (static_cast<unsigned char>(text[position]) < 0x80) {
            ++position;
        } else {
            core::next_code_point(text, position);
        }
        ++count;
    }
    return count;
}

std::size_t count_words(std::string_view text) {
    std::size_t count = 0;
    bool in_word = false;
    std::size_t position = 0;
    while (position < text.size()) {
        auto byte = static_cast<unsigned char>(text[position]);
        // ASCII needs no decoding; its white space is tab to carriage
        // return and the space.
        bool space = byte < 0x80 ? (++position, byte == 0x20 || (byte >= 0x09 && byte <= 0x0d))
                                 : core::is_white_space(core::next_code_point(text, position));
        if (!space && !in_word)
            ++count;
        in_word = !space;
    }
    return count;
}

std::optional<char32_t> first_character(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    std::size_t position = 0;
    return core::next_code_point(text, position);
}

std::optional<char32_t> last_character(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    // A character is at most four bytes: decode from each of the last four
    // starts and keep the one that ends exactly at the end of the text, so
    // the answer is what a forward walk would give for the last character.
    std::size_t earliest = text.size() >= 4 ? text.size() - 4 : 0;
    for (std::size_t start = earliest; start < text.size(); ++start) {
        auto byte = static_cast<unsigned char>(text[start]);
        if ((byte & 0xC0) == 0x80)
            continue;
        std::size_t position = start;
        char32_t c = core::next_code_point(text, position);
        if (position == text.size())
            return c;
    }
    // Only continuation bytes at the end: each is an ill-formed byte.
    return U'\uFFFD';
}

}  // namespace zarn::pdf
