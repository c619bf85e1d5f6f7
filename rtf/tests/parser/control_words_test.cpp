/*
 * Checks what single control words do to the text, runs, paragraphs and table rows that the parser
 * builds. Most tests wrap a few words in a minimal document, parse it and compare one property of
 * the result, table by table of cases. Character properties are read from the run, paragraph
 * properties from the paragraph, and merge marks and edges from the table row.
 */
#include "rtf/tests/parse_helpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zarn::rtf {
namespace control_words_test {

using testing::paragraph_texts;
using testing::parse;
using testing::table_texts;

// The only run of the only paragraph.
RtfRun single_run(const std::string& input) {
    RtfDocument document = parse(input);
    // Any other shape is reported with the text that was found, and an empty run is returned, so
    // that the index below cannot go out of range and the remaining cases still run.
    if (document.paragraphs.size() != 1 || document.paragraphs[0].runs.size() != 1) {
        ADD_FAILURE() << "expected one run, got " << testing::paragraph_texts(document);
        return {};
    }
    return document.paragraphs[0].runs[0];
}

TEST(RtfControlWords, CharacterFlags) {
    struct Case {
        std::string words;
        RtfRunFlags flags;
    };
    auto flags = [](bool b, bool i, bool u, bool s, bool sup, bool sub) {
        // The last flag is hidden. It stays false for the whole table and has a check of its own
        // after the loop.
        return RtfRunFlags{b, i, u, s, sup, sub, false};
    };
    // A toggle is on with no parameter or with a nonzero one, so \b, \b1 and \b5 agree, and 0
    // switches it off. \super and \sub exclude each other and the later one wins. \plain clears
    // them together, and \B is an unknown word that changes nothing.
    const Case cases[] = {
        {"\\b", flags(true, false, false, false, false, false)},
        {"\\b1", flags(true, false, false, false, false, false)},
        {"\\b5", flags(true, false, false, false, false, false)},
        {"\\b\\b0", flags(false, false, false, false, false, false)},
        {"\\i\\ul", flags(false, true, true, false, false, false)},
        {"\\ul\\ul0", flags(false, false, false, false, false, false)},
        {"\\ul\\ulnone", flags(false, false, false, false, false, false)},
        {"\\strike", flags(false, false, false, true, false, false)},
        {"\\striked1", flags(false, false, false, true, false, false)},
        {"\\super", flags(false, false, false, false, true, false)},
        {"\\super\\sub", flags(false, false, false, false, false, true)},
        {"\\sub\\nosupersub", flags(false, false, false, false, false, false)},
        {"\\b\\i\\ul\\strike\\super\\plain", flags(false, false, false, false, false, false)},
        {"\\B", flags(false, false, false, false, false, false)},  // names are case-sensitive
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        // The space ends the last control word and is consumed with it; without it the x would be
        // read as part of the word's name.
        EXPECT_EQ(single_run("{\\rtf1 " + c.words + " x}").flags, c.flags);
    }
    EXPECT_TRUE(single_run("{\\rtf1 \\v x}").flags.hidden);
}

TEST(RtfControlWords, FontSizes) {
    struct Case {
        std::string words;
        double points;
    };
    // Sizes are half points, so \fs21 is 10.5. Zero and negative values pass through without
    // clamping: \fs-4 gives -2. Without a parameter the size stays at the default of 12, to which
    // \plain also returns.
    const Case cases[] = {
        {"", 12.0}, {"\\fs0", 0.0}, {"\\fs-4", -2.0}, {"\\fs", 12.0}, {"\\fs21", 10.5}, {"\\fs40\\plain", 12.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(single_run("{\\rtf1 " + c.words + " x}").font_size, c.points);
    }
}

TEST(RtfControlWords, Colours) {
    // The semicolon right after \colortbl closes an empty entry 0, the automatic colour, so red is
    // \cf1 and green is \cf2.
    const std::string table = "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}";
    struct Case {
        std::string words;
        std::optional<core::Color> color;
        std::optional<core::Color> background;
    };
    // An index without a colour, be it 0, past the end or negative, gives no colour rather than an
    // error. Highlights come from a fixed palette numbered 1 to 16, not from the colour table. A
    // valid highlight wins over \cb even when \cb comes later, and \highlight0 lets the \cb colour
    // through again.
    const Case cases[] = {
        {"\\cf1", core::Color{255, 0, 0}, std::nullopt},
        {"\\cf0", std::nullopt, std::nullopt},
        {"\\cf3", std::nullopt, std::nullopt},
        {"\\cf-1", std::nullopt, std::nullopt},
        {"\\cb2", std::nullopt, core::Color{0, 128, 0}},
        {"\\highlight3\\cb2", std::nullopt, core::Color{0, 255, 255}},
        {"\\highlight0\\cb2", std::nullopt, core::Color{0, 128, 0}},
        {"\\highlight16", std::nullopt, core::Color{192, 192, 192}},
        {"\\highlight17", std::nullopt, std::nullopt},
        {"\\cf1\\highlight7\\plain", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        RtfRun run = single_run("{\\rtf1 " + table + c.words + " x}");
        EXPECT_EQ(run.color, c.color);
        EXPECT_EQ(run.background, c.background);
    }
}

TEST(RtfControlWords, ParagraphProperties) {
    // Distances are in twips, 20 to a point, so \sb240 is 12 points, \ri720 is 36, and the
    // negative \li-20 is kept as -1. The second paragraph repeats \sb without a number to show
    // that the 12 points stay.
    RtfDocument document = parse("{\\rtf1 \\qc\\sb240\\sa120\\li-20\\ri720 a\\par\\sb b\\par\\pard c\\par\\qj\\qr d}");
    ASSERT_EQ(document.paragraphs.size(), 4u);
    const RtfParagraph& first = document.paragraphs[0];
    EXPECT_EQ(first.alignment, RtfAlignment::Center);
    EXPECT_EQ(first.space_before, 12.0);
    EXPECT_EQ(first.space_after, 6.0);
    EXPECT_EQ(first.left_indent, -1.0);
    EXPECT_EQ(first.right_indent, 36.0);
    // Paragraph properties carry over to the next paragraph; a word without
    // its parameter changes nothing.
    EXPECT_EQ(document.paragraphs[1].alignment, RtfAlignment::Center);
    EXPECT_EQ(document.paragraphs[1].space_before, 12.0);
    const RtfParagraph& reset = document.paragraphs[2];
    EXPECT_EQ(reset.alignment, RtfAlignment::None);
    // \pard clears the alignment and the four distances together, so nothing from the first two
    // paragraphs reaches the third.
    EXPECT_FALSE(reset.space_before || reset.space_after || reset.left_indent || reset.right_indent);
    // Of two alignment words the later one counts: \qr replaces \qj.
    EXPECT_EQ(document.paragraphs[3].alignment, RtfAlignment::Right);
}

TEST(RtfControlWords, TextProducingWords) {
    struct Case {
        std::string input;
        std::string paragraphs;
    };
    // \line stays inside its paragraph as a newline, while \page and \sect end the paragraph,
    // shown here as "|". The space after a word is its delimiter, so \rquote and \ldblquote print
    // with nothing between them.
    const Case cases[] = {
        {"{\\rtf1 a\\line b\\tab c}", "a\nb\tc"},
        {"{\\rtf1 a\\page b\\sect c}", "a|b|c"},
        {"{\\rtf1 \\emdash\\endash\\emspace\\enspace\\bullet}", "\u2014\u2013\u2003\u2002\u2022"},
        {"{\\rtf1 \\lquote x\\rquote \\ldblquote y\\rdblquote}", "\u2018x\u2019\u201Cy\u201D"},
        {"{\\rtf1 \\PAR x}", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(paragraph_texts(parse(c.input)), c.paragraphs);
    }
}

TEST(RtfControlWords, IgnorableDestinationFlag) {
    struct Case {
        std::string name;
        std::string input;
        std::string paragraphs;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"known word after star acts as usual", "{\\rtf1 {\\*\\b x}}", "x", {}},
        {"long unknown name warns with 32 letters",
         "{\\rtf1 {\\*\\abcdefghijklmnopqrstuvwxyzabcdefghijklmn more}x}",
         "x",
         {"skipping unknown \\* destination: \\abcdefghijklmnopqrstuvwxyzabcdef"}},
        {"words accepted without effect", "{\\rtf1 {\\*\\froman\\fi-20\\cellx5 y}}", "y", {}},
        {"ansicpg out of range is ignored", "{\\rtf1 \\ansicpg0\\ansicpg70000\\'cf}", "\u00CF", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RtfDocument document = parse(c.input);
        EXPECT_EQ(paragraph_texts(document), c.paragraphs);
        EXPECT_EQ(document.warnings, c.warnings);
    }
}

// \pard between the cells must not clear the row's definitions, since the marks are needed only
// when the cells are assembled into the row.
TEST(RtfControlWords, HorizontalMerges) {
    // Merge marks belong to the cell definitions of \trowd, one per \cellx.
    RtfDocument document = parse(
        "{\\rtf1 \\trowd\\clmgf\\cellx100\\clmrg\\cellx200\\cellx300"
        "\\pard\\intbl a\\cell\\pard\\intbl b\\cell\\pard\\intbl c\\cell\\row}");
    ASSERT_EQ(document.tables.size(), 1u);
    ASSERT_EQ(document.tables[0].rows.size(), 1u);
    EXPECT_EQ(document.tables[0].rows[0].merges,
              (std::vector<RtfMerge>{RtfMerge::First, RtfMerge::Continue, RtfMerge::None}));

    // A mark given inside the cell content applies to the cell it ends.
    document = parse("{\\rtf1 \\trowd a\\cell\\clmrg b\\cell\\row}");
    ASSERT_EQ(document.tables.size(), 1u);
    // This row has no \cellx at all, yet it still gets one merge mark for each of its two cells.
    EXPECT_EQ(document.tables[0].rows[0].merges, (std::vector<RtfMerge>{RtfMerge::None, RtfMerge::Continue}));
}

TEST(RtfControlWords, CellDefinitionsKeepEdgesAndVerticalMerges) {
    RtfDocument document = parse("{\\rtf1 \\trowd\\clvmgf\\cellx100\\clvmrg\\cellx250\\cellx300 a\\cell b\\cell\\row}");
    ASSERT_EQ(document.tables.size(), 1u);
    const RtfRow& row = document.tables[0].rows[0];
    // Edges are kept as the right-hand positions the words give, not as widths. The row defines
    // three cells but fills two, and the third definition is still kept, without a warning.
    EXPECT_EQ(row.edges, (std::vector<std::int32_t>{100, 250, 300}));
    EXPECT_EQ(row.vertical, (std::vector<core::VerticalMerge>{core::VerticalMerge::Start,
                                                              core::VerticalMerge::Continue,
                                                              core::VerticalMerge::None}));
    EXPECT_TRUE(document.warnings.empty());
}

}  // namespace control_words_test
}  // namespace zarn::rtf
