/*
 * Checks the parsers that turn colour texts, alignment keywords and section names into typed
 * values, each from a table of texts and expected results. Colours and alignments answer nullopt
 * for a text they do not know. section_role_from_name has no such answer: it keeps an unknown name
 * inside the role.
 */
#include "core/src/document/keywords.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zarn::core {
namespace keywords_test {

TEST(Keywords, ColourTexts) {
    using Parser = std::optional<Color> (*)(std::string_view);
    struct Case {
        // The three colour parsers share one signature, so a function pointer lets one table cover
        // them all.
        Parser parse;
        std::string text;
        std::optional<Color> expected;
    };
    // Each pair of characters is read as a number of its own, so "+F" gives 15, while "f+8000"
    // starts with the pair "f+" and fails. parse_argb_color skips the first pair without checking
    // it: "zz102030" yields 16, 32, 48. parse_hash_color trims blanks around the text and requires
    // the "#". One literal is written in two parts because the digits after \xa9 would otherwise
    // be read as part of the escape.
    const Case cases[] = {
        {parse_hex_color, "ff8000", Color{255, 128, 0}},
        {parse_hex_color, "A0b0C0", Color{0xa0, 0xb0, 0xc0}},
        {parse_hex_color, "+F+F+F", Color{15, 15, 15}},
        {parse_hex_color, "ff800", std::nullopt},
        {parse_hex_color, "ff80g0", std::nullopt},
        {parse_hex_color, "ff80\xc3\xa9", std::nullopt},  // six bytes, one of them not ASCII
        {parse_hex_color, "#ff8000", std::nullopt},
        {parse_hex_color, "auto", std::nullopt},
        {parse_hex_color, "f+8000", std::nullopt},  // "+" only leads a pair
        {parse_argb_color, "zz102030", Color{16, 32, 48}},
        {parse_argb_color, "FF102030", Color{16, 32, 48}},
        {parse_argb_color, "102030", std::nullopt},
        {parse_argb_color, "\xc3\xa9" "102030", std::nullopt},
        {parse_hash_color, "  #102030\t", Color{16, 32, 48}},
        {parse_hash_color, "102030", std::nullopt},
        {parse_hash_color, "#", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.parse(c.text), c.expected);
    }
}

TEST(Keywords, AlignmentKeywordsAreExact) {
    struct Case {
        std::string keyword;
        std::optional<Alignment> expected;
    };
    // Several spellings lead to one alignment, but case counts: "left" is known and "Left" is not.
    const Case cases[] = {
        {"l", Alignment::Left},        {"left", Alignment::Left},     {"start", Alignment::Left},
        {"ctr", Alignment::Center},    {"center", Alignment::Center}, {"r", Alignment::Right},
        {"right", Alignment::Right},   {"end", Alignment::Right},     {"just", Alignment::Justify},
        {"both", Alignment::Justify},  {"justify", Alignment::Justify}, {"Left", std::nullopt},
        {"centre", std::nullopt},      {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(parse_alignment(c.keyword), c.expected);
    }
}

TEST(Keywords, SectionRolesAreExactAndOtherNamesAreKept) {
    struct Case {
        std::string name;
        SectionRole expected;
    };
    // A known name gives its kind with an empty name field. A different case, or an underscore in
    // place of the hyphen, makes it a named role with the spelling kept, and even the empty name
    // is handled this way.
    const Case cases[] = {
        {"headers-footers", {SectionRoleKind::HeadersFooters, ""}},
        {"footnotes", {SectionRoleKind::Footnotes, ""}},
        {"endnotes", {SectionRoleKind::Endnotes, ""}},
        {"notes", {SectionRoleKind::Notes, ""}},
        {"blockquote", {SectionRoleKind::Blockquote, ""}},
        {"Notes", SectionRole::named("Notes")},
        {"headers_footers", SectionRole::named("headers_footers")},
        {"", SectionRole::named("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(section_role_from_name(c.name), c.expected);
    }
}

}  // namespace keywords_test
}  // namespace zarn::core
