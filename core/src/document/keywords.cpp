/*
 * Turns short texts from source formats into colours, alignments and section roles. The three
 * colour parsers differ only in what they strip and check first; all end in parse_rgb_pairs, which
 * rejects the whole colour if one pair fails. Keywords are matched by exact comparison.
 */
#include "core/src/document/keywords.h"

#include "core/src/hex.h"

#include <cstdint>
#include <string>

namespace zarn::core {

namespace {

// One colour component from two characters. Some writers emit "+F" for a
// single digit; it reads as that digit.
std::optional<std::uint8_t> parse_pair(char first, char second) {
    // The second character must be a digit in both forms, so it is checked before the first: "+F"
    // gives 15 and "1F" gives 1 * 16 + 15 = 31.
    int low = hex_digit_value(second);
    if (low < 0)
        return std::nullopt;
    if (first == '+')
        return std::uint8_t(low);
    int high = hex_digit_value(first);
    if (high < 0)
        return std::nullopt;
    return std::uint8_t(high * 16 + low);
}

bool all_ascii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Reads six characters without a length check, so callers must pass at least that many.
std::optional<Color> parse_rgb_pairs(std::string_view six) {
    auto r = parse_pair(six[0], six[1]);
    auto g = parse_pair(six[2], six[3]);
    auto b = parse_pair(six[4], six[5]);
    if (!r || !g || !b)
        return std::nullopt;
    return Color{*r, *g, *b};
}

bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::optional<Color> parse_hex_color(std::string_view text) {
    if (text.size() != 6 || !all_ascii(text))
        return std::nullopt;
    return parse_rgb_pairs(text);
}

std::optional<Color> parse_hash_color(std::string_view text) {
    // Only the outside is trimmed: "# FF0000" still fails, because seven characters remain after
    // the '#'.
    while (!text.empty() && is_white_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_white_space(text.back()))
        text.remove_suffix(1);
    if (text.empty() || text.front() != '#')
        return std::nullopt;
    return parse_hex_color(text.substr(1));
}

std::optional<Color> parse_argb_color(std::string_view text) {
    if (text.size() != 8 || !all_ascii(text))
        return std::nullopt;
    // Dropping the first two of eight characters leaves the six that parse_rgb_pairs needs;
    // "80FF0000" reads as red 255, green 0, blue 0.
    return parse_rgb_pairs(text.substr(2));
}

std::optional<Alignment> parse_alignment(std::string_view keyword) {
    if (keyword == "l" || keyword == "left" || keyword == "start")
        return Alignment::Left;
    if (keyword == "ctr" || keyword == "center")
        return Alignment::Center;
    if (keyword == "r" || keyword == "right" || keyword == "end")
        return Alignment::Right;
    if (keyword == "just" || keyword == "both" || keyword == "justify")
        return Alignment::Justify;
    return std::nullopt;
}

SectionRole section_role_from_name(std::string_view name) {
    if (name == "headers-footers")
        return {SectionRoleKind::HeadersFooters, {}};
    if (name == "footnotes")
        return {SectionRoleKind::Footnotes, {}};
    if (name == "endnotes")
        return {SectionRoleKind::Endnotes, {}};
    if (name == "notes")
        return {SectionRoleKind::Notes, {}};
    if (name == "blockquote")
        return {SectionRoleKind::Blockquote, {}};
    // An unknown name is kept in the role, copied into a string of its own because the view does
    // not own its text.
    return SectionRole::named(std::string(name));
}

}  // namespace zarn::core
