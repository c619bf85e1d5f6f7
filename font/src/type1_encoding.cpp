/*
 * Extracts code and glyph name pairs from the encoding array in a Type 1 program's clear text, by
 * matching token patterns instead of executing PostScript. The bytes are first cut down to the
 * clear part, then searched for the encoding key, and Tokens splits what follows it. A sliding
 * window of the last three tokens recognises each complete entry when its "put" arrives. Tokens
 * are views into the caller's bytes; only accepted names are copied into the result.
 */
#include "font/src/type1_encoding.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace zarn::font {

namespace {

// The clear text of a Type 1 program: the first segment of a PFB file, or
// everything before "eexec".
std::string_view clear_text(std::span<const std::uint8_t> program) {
    std::string_view bytes(reinterpret_cast<const char*>(program.data()), program.size());
    // The cast matters where char is signed, since the byte 0x80 would then compare as a negative
    // number.
    if (bytes.size() >= 6 && std::uint8_t(bytes[0]) == 0x80 && bytes[1] == 1) {
        // The segment length is stored low byte first: 34 12 00 00 in hex is 0x1234, or 4660
        // bytes. A length beyond the end of the data is cut to what is there.
        std::size_t length = std::size_t(std::uint8_t(bytes[2])) | std::size_t(std::uint8_t(bytes[3])) << 8 |
                             std::size_t(std::uint8_t(bytes[4])) << 16 | std::size_t(std::uint8_t(bytes[5])) << 24;
        return bytes.substr(6, std::min(length, bytes.size() - 6));
    }
    std::size_t eexec = bytes.find("eexec");
    return eexec == std::string_view::npos ? bytes : bytes.substr(0, eexec);
}

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0'; }

bool is_delimiter(char c) {
    return is_white(c) || c == '/' || c == '[' || c == ']' || c == '{' || c == '}' || c == '(' || c == ')' ||
           c == '<' || c == '>' || c == '%';
}

// Walks the tokens of PostScript clear text: names keep their "/", other
// tokens are runs up to a delimiter; comments are skipped.
class Tokens {
public:
    explicit Tokens(std::string_view text) : m_text(text) {}

    // Returns an empty view at the end of the text and nowhere else, so callers can use emptiness
    // as the stop signal. "dup 65/A put" yields "dup", "65", "/A" and "put", as the slash ends the
    // number without a space.
    std::string_view next() {
        while (m_at < m_text.size()) {
            char c = m_text[m_at];
            if (is_white(c)) {
                ++m_at;
            } else if (c == '%') {
                while (m_at < m_text.size() && m_text[m_at] != '\n' && m_text[m_at] != '\r')
                    ++m_at;
            } else {
                break;
            }
        }
        if (m_at >= m_text.size())
            return {};
        // Stepping past the first character before testing it guarantees progress, even on a lone
        // delimiter.
        std::size_t start = m_at++;
        if (is_delimiter(m_text[start]) && m_text[start] != '/')
            return m_text.substr(start, 1);
        while (m_at < m_text.size() && !is_delimiter(m_text[m_at]))
            ++m_at;
        return m_text.substr(start, m_at - start);
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

// Reads a plain decimal code from 0 to 255. The limit of three characters keeps the sum at 999 or
// less, so it cannot overflow; signs and radix forms such as "8#101" are refused.
std::optional<unsigned> small_integer(std::string_view token) {
    if (token.empty() || token.size() > 3)
        return std::nullopt;
    unsigned value = 0;
    for (char c : token) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + unsigned(c - '0');
    }
    return value <= 255 ? std::optional<unsigned>(value) : std::nullopt;
}

}  // namespace

std::optional<std::vector<CodeGlyphName>> type1_program_encoding(std::span<const std::uint8_t> program) {
    const std::string_view text = clear_text(program);
    std::size_t at = text.find("/Encoding");
    // "/Encoding" also begins longer names such as /EncodingVector.
    while (at != std::string_view::npos && at + 9 < text.size() && !is_delimiter(text[at + 9]))
        at = text.find("/Encoding", at + 9);
    if (at == std::string_view::npos)
        return std::nullopt;
    Tokens tokens(text.substr(at + 9));
    std::string_view first = tokens.next();
    if (first == "StandardEncoding")
        return std::nullopt;

    // "dup CODE /NAME put" until the array is defined; a run of 256 entries
    // and some slack bounds the walk.
    std::vector<CodeGlyphName> pairs;
    // The three tokens before the current one, oldest first; they start empty, so a "put" too
    // early in the text matches nothing.
    std::string_view previous[3];
    // An entry takes five tokens, so 256 entries need 1280 of the 2112 allowed.
    std::size_t budget = 8 * 256 + 64;
    for (std::string_view token = first; !token.empty() && budget > 0; token = tokens.next(), --budget) {
        // Either word ends the array only after a pair has been found; before that it is passed
        // over and the walk goes on.
        if (token == "def" || token == "readonly")
            if (!pairs.empty())
                break;
        // A loop that fills the array with /.notdef also contains "put", but without "dup" three
        // tokens earlier it adds no pair. The size test rejects a bare slash.
        if (token == "put" && previous[0] == "dup" && previous[2].size() > 1 && previous[2][0] == '/') {
            if (auto code = small_integer(previous[1]))
                pairs.push_back({std::uint8_t(*code), std::string(previous[2].substr(1))});
        }
        previous[0] = previous[1];
        previous[1] = previous[2];
        previous[2] = token;
    }
    // An array without a usable entry is reported like a missing one, so a returned list is never
    // empty.
    if (pairs.empty())
        return std::nullopt;
    return pairs;
}

}  // namespace zarn::font
