/*
 * Checks the groups that describe a document rather than hold its body text: character sets, the
 * font and colour tables, the information group and fields. Tables are read first and used later
 * by number, so the tests define an entry and then look at the runs that refer to it with \f or
 * \cf. Field instructions are tried twice, directly through hyperlink_target and then through a
 * whole document, where the target must reach the runs of the field's result.
 */
#include "rtf/src/parser/parser_state.h"
#include "rtf/tests/parse_helpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zarn::rtf {
namespace destinations_test {

using testing::paragraph_texts;
using testing::parse;

TEST(RtfCodePages, DocumentAndFontCharacterSets) {
    struct Case {
        std::string name;
        std::string input;
        std::string paragraphs;
        std::vector<std::string> warnings = {};
    };
    // Bytes written as \' are held back and decoded together, because one character may take two
    // of them: 93 FA is one character in code page 932. The {} after \'96 ends such a sequence, so
    // the lone lead byte becomes U+FFFD and the x survives. A font's character set overrides the
    // document's code page, except for set 1 or a missing set, which keep it. Held bytes that
    // start with EF BB BF are read as UTF-8 whatever the code page, and the mark itself is
    // dropped.
    const Case cases[] = {
        {"windows-1252 by default", "{\\rtf1 \\'cf\\'80}", "\u00CF\u20AC"},
        {"ansicpg1251", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}", "\u041F\u0440\u0438"},
        {"ansicpg1250", "{\\rtf1\\ansi\\ansicpg1250 Za\\'bf\\'f3\\'b3\\'e6}", "Za\u017C\u00F3\u0142\u0107"},
        {"ansicpg932 pairs of bytes", "{\\rtf1\\ansi\\ansicpg932 \\'93\\'fa\\'96\\'7b}", "\u65E5\u672C"},
        {"shift_jis trail byte written as text", "{\\rtf1\\ansicpg932 \\'93\\'fa\\'96{}x}", "\u65E5\uFFFDx"},
        {"ansicpg437 falls back", "{\\rtf1\\ansicpg437 \\'cf}", "\u00CF",
         {"\\ansicpg437 not available, using Windows-1252 approximation"}},
        {"ansicpg850 falls back", "{\\rtf1\\ansicpg850 x}", "x",
         {"\\ansicpg850 not available, using Windows-1252 approximation"}},
        {"unknown ansicpg is windows-1252", "{\\rtf1\\ansicpg1200 \\'cf}", "\u00CF"},
        {"ansicpg65001", "{\\rtf1\\ansicpg65001 \\'d0\\'9f}", "\u041F"},
        {"mac roman", "{\\rtf1\\mac \\'8e}", "\u00E9"},
        {"font character set", "{\\rtf1{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fcharset204 Times;}}\\f1 \\'cf\\f0 \\'cf}",
         "\u041F\u00CF"},
        {"font of a closed group takes its code page along",
         "{\\rtf1{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset204 B;}}\\f0 {\\f1 \\'cf}\\'cf}", "\u041F\u00CF"},
        {"undefined font keeps the document code page", "{\\rtf1\\ansicpg1251{\\fonttbl{\\f0 A;}}\\f7 \\'cf}",
         "\u041F"},
        {"default character set keeps the document code page",
         "{\\rtf1\\ansicpg1251{\\fonttbl{\\f0\\fcharset1 A;}}\\f0 \\'cf}", "\u041F"},
        {"font without character set keeps the document code page",
         "{\\rtf1\\ansicpg1251{\\fonttbl{\\f0\\fnil Arial;}}\\f0 \\'cf}", "\u041F"},
        {"ansi character set is windows-1252", "{\\rtf1\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 A;}}\\f0 \\'cf}",
         "\u00CF"},
        {"plain selects the default font", "{\\rtf1\\deff1{\\fonttbl{\\f1\\fcharset238 A;}}\\plain \\'b3}", "\u0142"},
        {"byte-order mark in pending bytes", "{\\rtf1 \\'ef\\'bb\\'bf\\'d0\\'9f}", "\u041F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RtfDocument document = parse(c.input);
        EXPECT_EQ(paragraph_texts(document), c.paragraphs);
        // Code pages 437 and 850 are replaced by Windows-1252 with a warning, whereas 1200 is
        // replaced silently, so the warnings are compared in each case, including the cases that
        // expect none.
        EXPECT_EQ(document.warnings, c.warnings);
    }
}

TEST(RtfFontTable, NamesAndNumbers) {
    // Font 3 is defined twice and the later name wins, with its outer spaces trimmed. In
    // "Semi;colon;" just the last semicolon ends the entry. The alternative name nested in \falt
    // must not leak into the name of font 0.
    RtfDocument document = parse(
        "{\\rtf1{\\fonttbl{\\f0\\froman Times New Roman{\\*\\falt Times};}{\\f3 First;}{\\f3  Second ;}"
        "{\\f4 Semi;colon;}}\\f0 a\\f3 b\\f4 c\\f9 d}");
    ASSERT_EQ(document.paragraphs.size(), 1u);
    const auto& runs = document.paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 4u);
    ASSERT_TRUE(runs[0].font_name);
    EXPECT_EQ(*runs[0].font_name, "Times New Roman");
    ASSERT_TRUE(runs[1].font_name);
    EXPECT_EQ(*runs[1].font_name, "Second");
    ASSERT_TRUE(runs[2].font_name);
    EXPECT_EQ(*runs[2].font_name, "Semi;colon");
    // \f9 is not in the table, so the run has no font name instead of keeping the one before it.
    EXPECT_FALSE(runs[3].font_name);
    // The name is one shared string, not a copy per run.
    document = parse("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 a{\\b b}}");
    ASSERT_EQ(document.paragraphs[0].runs.size(), 2u);
    EXPECT_EQ(document.paragraphs[0].runs[0].font_name, document.paragraphs[0].runs[1].font_name);
}

TEST(RtfColorTable, Entries) {
    struct Case {
        std::string name;
        std::string table;
        std::vector<std::optional<core::Color>> colors;  // at \cf1, \cf2, \cf3
        std::vector<std::string> warnings = {};
    };
    // An incomplete entry warns but still takes up its number, so the colour after it stays at
    // \cf3. The empty first entry gives no warning. Components are capped at 255, as \blue300
    // shows, and the end of the group closes an entry that lacks its semicolon.
    const Case cases[] = {
        {"usual table", "{\\colortbl;\\red255\\green0\\blue0;}", {core::Color{255, 0, 0}, std::nullopt, std::nullopt}},
        {"incomplete entry",
         "{\\colortbl;\\red255\\green0\\blue0;\\red10;\\red1\\green2\\blue3;}",
         {core::Color{255, 0, 0}, std::nullopt, core::Color{1, 2, 3}},
         {"incomplete color table entry, treating as auto"}},
        {"last entry without semicolon", "{\\colortbl;\\red1\\green2\\blue300}", {core::Color{1, 2, 255}}},
        {"components outside the table are ignored", "\\red9{\\colortbl;\\red1\\green2\\blue3;}",
         {core::Color{1, 2, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One paragraph for each of \cf1 to \cf3 lets the index of a paragraph pick the expected
        // colour. A shorter colour list checks just the first paragraphs.
        RtfDocument document = parse("{\\rtf1 " + c.table + "{\\cf1 a}\\par{\\cf2 b}\\par{\\cf3 c}}");
        ASSERT_EQ(document.paragraphs.size(), 3u);
        for (std::size_t i = 0; i < c.colors.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(document.paragraphs[i].runs[0].color, c.colors[i]);
        }
        EXPECT_EQ(document.warnings, c.warnings);
    }
}

TEST(RtfColorTable, EntriesBeyondTheLimitWarn) {
    std::string input = "{\\rtf1 {\\colortbl";
    // No empty entry comes first here, so the 10,000 entries that are kept are numbered 0 to 9999,
    // and \cf9999 below names the last of them.
    for (int i = 0; i < 10'002; ++i)
        input += "\\red1\\green2\\blue3;";
    input += "}\\cf9999 x}";
    RtfDocument document = parse(input);
    // Two entries too many, and the components of the last one are still
    // marked as seen when the table closes.
    EXPECT_EQ(document.warnings, (std::vector<std::string>(3, "color table exceeded 10000 entries, ignoring excess")));
    ASSERT_EQ(document.paragraphs.size(), 1u);
    EXPECT_EQ(document.paragraphs[0].runs[0].color, (core::Color{1, 2, 3}));
}

TEST(RtfInformation, TitleAuthorSubject) {
    RtfDocument document =
        parse("{\\rtf1{\\info{\\title Report}{\\author Ann}{\\subject  spaced }{\\title}{\\operator X}}body}");
    // The empty \title later in the group does not erase the title already read.
    EXPECT_EQ(document.title, "Report");
    EXPECT_EQ(document.author, "Ann");
    // One space after \subject is the delimiter; the second one and the trailing space belong to
    // the value and are not trimmed.
    EXPECT_EQ(document.subject, " spaced ");
    EXPECT_EQ(paragraph_texts(document), "body");

    // Information texts go through the same byte decoding as body text, so C9 and E9 become
    // accented letters.
    document = parse("{\\rtf1{\\info{\\title \\'c9t\\'e9}}}");
    EXPECT_EQ(document.title, "\u00C9t\u00E9");
    EXPECT_FALSE(document.author);
}

TEST(RtfInformation, TimesAsLocalIsoDates) {
    struct Case {
        const char* name;
        std::string_view info;
        std::optional<std::string> created;
        std::optional<std::string> revised;
    };
    // The date is built from the year downwards and stops at the first part that is missing or out
    // of range. 30 February therefore leaves "2024-02", and the valid hour and minute after it are
    // dropped too. Year 0 gives no date at all, while a minute of 0 is a real value, as in
    // "14:00". The order of the words in the source does not matter.
    const Case cases[] = {
        {"minutes as Word writes them", "{\\creatim\\yr2024\\mo1\\dy31\\hr9\\min5}{\\revtim\\yr2024\\mo2\\dy3\\hr14\\min0}",
         "2024-01-31T09:05", "2024-02-03T14:00"},
        {"seconds", "{\\creatim\\yr1999\\mo12\\dy31\\hr23\\min59\\sec58}", "1999-12-31T23:59:58", std::nullopt},
        {"words in any order, the date only", "{\\revtim\\dy7\\mo3\\yr2021}", std::nullopt, "2021-03-07"},
        {"a part out of range cuts the date before it", "{\\creatim\\yr2024\\mo2\\dy30\\hr9\\min5}", "2024-02",
         std::nullopt},
        {"no year, or the zero year of an unset time", "{\\creatim\\mo1\\dy2}{\\revtim\\yr0\\mo0\\dy0}", std::nullopt,
         std::nullopt},
        {"the print and backup times are not read", "{\\printim\\yr2024\\mo1\\dy1}{\\buptim\\yr2024}", std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The \yr1999 after the information group must change neither date and add no text to the
        // body.
        RtfDocument document = parse("{\\rtf1{\\info" + std::string(c.info) + "}\\yr1999 body}");
        EXPECT_EQ(document.creation_date, c.created);
        EXPECT_EQ(document.modification_date, c.revised);
        EXPECT_EQ(paragraph_texts(document), "body");
    }
}

TEST(RtfInformation, FurtherTextsUnderThePackageKeys) {
    RtfDocument document = parse(
        "{\\rtf1{\\info{\\keywords sales, 2024}{\\operator Grace}{\\doccomm first}{\\doccomm About \\'e9t\\'e9}"
        "{\\company Ignored}{\\keywords}}body}");
    // \operator and \doccomm are stored as lastModifiedBy and description. A second \doccomm
    // replaces the first, but the empty \keywords leaves the earlier value alone, and \company is
    // not kept. The comparison includes the order of the pairs.
    EXPECT_EQ(document.properties, (std::vector<std::pair<std::string, std::string>>{
                                       {"keywords", "sales, 2024"},
                                       {"lastModifiedBy", "Grace"},
                                       {"description", "About \u00E9t\u00E9"},
                                   }));
    EXPECT_EQ(paragraph_texts(document), "body");
}

TEST(RtfFields, HyperlinkTargets) {
    struct Case {
        std::string instruction;
        std::string target;
    };
    // The target may be quoted or bare; a bare one ends at the next space and an unclosed quote
    // runs to the end. \l gives a place within the document, joined to the file name with "#". The
    // argument of \o has to be skipped along with the switch, or "tip" would be taken for the
    // target. The field name is case-sensitive, and an empty result means no link.
    const Case cases[] = {
        {"HYPERLINK \"https://example.org/a\"", "https://example.org/a"},
        {" HYPERLINK \"https://example.org/a\" \\o \"tip\" ", "https://example.org/a"},
        {"HYPERLINK https://example.org/b more", "https://example.org/b"},
        {"HYPERLINK \"https://example.org/unclosed", "https://example.org/unclosed"},
        {"HYPERLINK \\l \"Section2\"", "#Section2"},
        {"HYPERLINK \"doc.rtf\" \\l \"part\"", "doc.rtf#part"},
        {"HYPERLINK \\o \"tip\" \"https://example.org/c\"", "https://example.org/c"},
        {"HYPERLINK", ""},
        {"hyperlink \"https://example.org\"", ""},
        {"PAGE", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instruction);
        EXPECT_EQ(hyperlink_target(c.instruction), c.target);
    }
}

TEST(RtfFields, RunsOfTheResultCarryTheLink) {
    RtfDocument document = parse(
        "{\\rtf1 a{\\field{\\*\\fldinst{HYPERLINK \"https://example.org/x\" \\o \"tip\"}}"
        "{\\fldrslt{\\ul link}{\\b  text}}}b{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}}");
    ASSERT_EQ(document.paragraphs.size(), 1u);
    const auto& runs = document.paragraphs[0].runs;
    // The four runs are "a", "link", " text" and "b3". The result of the PAGE field carries no
    // link and has the same formatting as the b before it, so both end up in one run.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(testing::run_texts(runs), "alink textb3");
    EXPECT_FALSE(runs[0].hyperlink);
    ASSERT_TRUE(runs[1].hyperlink);
    EXPECT_EQ(*runs[1].hyperlink, "https://example.org/x");
    // One URL shared by every run of the field's result.
    EXPECT_EQ(runs[1].hyperlink, runs[2].hyperlink);
    EXPECT_FALSE(runs[3].hyperlink);

    // An oversized instruction is dropped whole and makes no link.
    std::string big = "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"" + std::string(70'000, 'x') +
                      "\"}{\\fldrslt r}}}";
    document = parse(big);
    ASSERT_EQ(document.paragraphs.size(), 1u);
    // The result text r still becomes a run, just without a link, although its 70,000-character
    // instruction was thrown away.
    EXPECT_FALSE(document.paragraphs[0].runs[0].hyperlink);
}

}  // namespace destinations_test
}  // namespace zarn::rtf
