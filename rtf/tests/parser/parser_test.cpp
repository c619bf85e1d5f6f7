/*
 * Feeds short RTF strings to the parser and compares the resulting document with the expected
 * paragraphs, tables, runs, title and warnings. Most tests list their inputs as BodyCase tables
 * and pass them to check, which flattens the document to strings; formatting flags, the nesting
 * limit and the warning cap are asserted on the document directly. The last two tests go through
 * rtf_open instead, which hands warnings to a diagnostics sink and refuses unreadable input with
 * an error.
 */
#include "rtf/src/parser/parser.h"

#include "rtf/tests/parse_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::rtf {
namespace parser_test {

using testing::order_of;
using testing::paragraph_texts;
using testing::parse;
using testing::table_texts;

// One input and the flattened text it must give: paragraphs joined with "|", cells with ",", rows
// with "/" and tables with " + ". The defaults are expectations too: a case that names no tables
// or warnings demands that there are none.
struct BodyCase {
    std::string name;
    std::string input;
    std::string paragraphs;
    std::string tables = "";
    std::vector<std::string> warnings = {};
    std::string order = "";  // checked when not empty
};

// Uses EXPECT throughout, so one mismatch does not hide the others. The trace names the case,
// since the failing line is the same for all of them.
void check(const BodyCase& c) {
    SCOPED_TRACE(c.name);
    RtfDocument document = parse(c.input);
    EXPECT_EQ(paragraph_texts(document), c.paragraphs);
    EXPECT_EQ(table_texts(document), c.tables);
    EXPECT_EQ(document.warnings, c.warnings);
    if (!c.order.empty()) {
        EXPECT_EQ(order_of(document), c.order);
    }
}

TEST(RtfParser, GroupsAndParagraphs) {
    // The space that ends a control word is not text. So \bin2 takes "xy" as its data and leaves
    // "b", giving "ab". In the huge count, the data would start at offset 19, where only "bc}" is
    // left; the count is then dropped with a warning and those bytes are read normally, so the
    // brace still closes the document.
    const BodyCase cases[] = {
        {"one word", "{\\rtf1 Hello}", "Hello"},
        {"text after the last paragraph mark", "{\\rtf1 a\\par b}", "a|b"},
        {"empty paragraphs are not recorded", "{\\rtf1 \\par\\par}", ""},
        {"unclosed group", "{\\rtf1 abc", "abc", "", {"1 unclosed group(s) at end of document"}},
        {"two unclosed groups", "{\\rtf1 {a", "a", "", {"2 unclosed group(s) at end of document"}},
        {"extra closing brace", "{\\rtf1 a}}b", "ab"},
        {"escaped braces and backslash", "{\\rtf1 \\{x\\}\\\\}", "{x}\\"},
        {"special symbols", "{\\rtf1 a\\~b\\_c\\-d\\:e}", "a\u00A0b\u2011cde"},
        {"backslash before a line end ends the paragraph", "{\\rtf1 a\\\nb}", "a|b"},
        {"line ends are not text", "{\\rtf1 a\r\nb}", "ab"},
        {"unknown ignorable destination", "{\\rtf1 {\\*\\generator X;}T}", "T", "",
         {"skipping unknown \\* destination: \\generator"}},
        {"unknown word without star is ignored", "{\\rtf1 {\\xyzzy X}T}", "XT"},
        {"destinations kept out of the body",
         "{\\rtf1 {\\header H}{\\footer F}{\\footnote N}{\\stylesheet{\\s1 S;}}B}", "B"},
        {"nested groups in a note", "{\\rtf1 {\\footnote {a}{{b}}}c}", "c"},
        {"information text directly in info is ignored", "{\\rtf1 {\\info junk}x}", "x"},
        {"binary data is not text", "{\\rtf1 a\\bin2 xyb}", "ab"},
        {"huge binary count reads the data as text",
         "{\\rtf1 a\\bin999999 bc}",
         "abc",
         "",
         {"lexer error at offset 19: parse error at offset 8: expected 999999 bytes of binary data, found only 3 "
          "bytes remaining"}},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(RtfParser, GroupsNestedPastTheLimitAreSkipped) {
    // The outer group plus 300 more go past the nesting limit, so "deep" must be lost. The braces
    // of skipped groups still have to be counted: after 300 closings the parser is back in the
    // outer group, where " after" is body text again.
    std::string input = "{\\rtf1 before";
    for (int i = 0; i < 300; ++i)
        input += "{";
    input += "deep";
    for (int i = 0; i < 300; ++i)
        input += "}";
    input += " after}";
    RtfDocument document = parse(input);
    EXPECT_EQ(paragraph_texts(document), "before after");
    // Skipping for depth is silent, unlike an unclosed group or an unknown \* destination.
    EXPECT_TRUE(document.warnings.empty());

    // Formatting set in a group at the limit still comes back when the
    // skipped groups close.
    std::string bold = "{\\rtf1";
    // With the outer group these make 256 open groups, and \b is set in the innermost. The two
    // groups around x lie deeper and their text is dropped, yet closing them must lead back to the
    // bold state for y. The 255 closings then restore the plain state for z.
    for (int i = 0; i < 255; ++i)
        bold += "{";
    bold += "\\b {{x}}y";
    for (int i = 0; i < 255; ++i)
        bold += "}";
    bold += "z}";
    document = parse(bold);
    // ASSERT, not EXPECT, guards the sizes: the lines below index into the lists and would read
    // past the end of shorter ones.
    ASSERT_EQ(document.paragraphs.size(), 1u);
    const auto& runs = document.paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "y");
    EXPECT_TRUE(runs[0].flags.bold);
    EXPECT_EQ(runs[1].text, "z");
    EXPECT_FALSE(runs[1].flags.bold);
}

TEST(RtfParser, RunsFollowTheGroupState) {
    RtfDocument document = parse("{\\rtf1 a{\\b b}c\\par}");
    ASSERT_EQ(document.paragraphs.size(), 1u);
    const auto& runs = document.paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "a");
    EXPECT_EQ(runs[1].text, "b");
    EXPECT_TRUE(runs[1].flags.bold);
    EXPECT_EQ(runs[2].text, "c");
    EXPECT_FALSE(runs[2].flags.bold);
    // No font size word was given, so this is the default size.
    EXPECT_EQ(runs[0].font_size, 12.0);

    // Groups that change nothing do not split the text into runs.
    document = parse("{\\rtf1 {a}{b}{\\b0 c}}");
    ASSERT_EQ(document.paragraphs.size(), 1u);
    // \b0 turns off what is already off, so c has the same formatting as a and b and joins their
    // run.
    EXPECT_EQ(document.paragraphs[0].runs.size(), 1u);
}

TEST(RtfParser, UnicodeAndFallbackSkipping) {
    const BodyCase cases[] = {
        {"no fallback", "{\\rtf1 \\uc0\\u8364 x}", "\u20ACx"},
        {"default fallback of one", "{\\rtf1 \\u8364?x}", "\u20ACx"},
        {"fallback of two bytes", "{\\rtf1 \\uc2\\u8364 abc}", "\u20ACc"},
        {"hex escapes count as fallback", "{\\rtf1 \\u252\\'fcx}", "\u00FCx"},
        {"negative value", "{\\rtf1 \\uc0\\u-4064}", "\uF020"},
        {"fallback ends with the group", "{\\rtf1 {\\uc3\\u8364}abc}", "\u20ACabc"},
        {"a control word counts as one fallback item", "{\\rtf1 \\u8364\\b x}", "\u20ACx"},
        {"fallback count clamped to 1024", "{\\rtf1 \\uc5000\\u8364 " + std::string(1030, 'a') + "}",
         "\u20AC" + std::string(6, 'a')},
        {"lone surrogate appends nothing but skips", "{\\rtf1 \\u55357?x}", "x"},
        {"surrogate pair", "{\\rtf1 \\u-10179?\\u-8704?}", "\U0001F600"},
        {"low surrogate alone", "{\\rtf1 \\u-8704?x}", "x"},
        {"above the Unicode range", "{\\rtf1 \\uc0\\u2000000 x}", "x"},
        {"u without parameter", "{\\rtf1 \\u x}", "x"},
        {"in the title", "{\\rtf1 {\\info{\\title A\\u8364?}}b}", "b"},
    };
    for (const auto& c : cases)
        check(c);
    // check looks only at the body, so the title is compared here. It shows that the fallback is
    // skipped inside \title as well: "?" is gone and B stays.
    RtfDocument document = parse("{\\rtf1 {\\info{\\title A\\u8364?B}}b}");
    EXPECT_EQ(document.title, "A\u20ACB");
}

TEST(RtfParser, Tables) {
    // The last field gives the order of blocks, T for a table and P for a paragraph, because
    // paragraphs and tables are kept in separate lists. Only \row completes a row: cells without
    // it at the end of the document are lost, while text pending when \row comes becomes a last
    // cell.
    const BodyCase cases[] = {
        {"one row", "{\\rtf1 \\trowd\\cellx100\\cellx200 A\\cell B\\cell\\row\\pard after\\par}", "after", "A,B", {},
         "TP"},
        // Real writers start each cell paragraph with \pard\intbl; the row
        // still ends only at \row.
        {"pard inside the row",
         "{\\rtf1 \\trowd\\cellx100\\cellx200\\pard\\intbl A\\cell\\pard\\intbl B\\cell\\row\\pard\\par}", "", "A,B",
         {}, "T"},
        {"two rows", "{\\rtf1 \\trowd A\\cell B\\cell\\row\\trowd C\\cell D\\cell\\row\\pard x\\par}", "x",
         "A,B/C,D"},
        {"row definition repeated before row",
         "{\\rtf1 \\trowd\\cellx100\\cellx200\\pard\\intbl A\\cell B\\cell"
         "\\pard\\intbl{\\trowd\\cellx100\\cellx200\\row}\\pard x\\par}",
         "x", "A,B"},
        {"paragraphs inside a cell",
         "{\\rtf1 \\trowd{\\pard\\intbl A\\par}{\\pard\\intbl B\\par}\\cell{\\pard\\intbl C\\par}\\cell\\intbl\\row}",
         "", "A\nB,C"},
        {"line break inside a cell", "{\\rtf1 \\trowd A\\line B\\cell\\row}", "", "A\nB"},
        {"cell runs after the last cell become one more cell", "{\\rtf1 \\trowd A\\cell B\\row}", "", "A,B"},
        {"row without row mark at the end is lost", "{\\rtf1 \\trowd A\\cell\\row\\trowd B\\cell}", "", "A"},
        {"cell without a row", "{\\rtf1 A\\cell\\row x\\par}", "x", "A", {}, "TP"},
        {"paragraph between two tables", "{\\rtf1 \\trowd A\\cell\\row\\pard mid\\par\\trowd B\\cell\\row\\pard\\par}",
         "mid", "A + B", {}, "TPT"},
        {"text after the last row without a paragraph mark", "{\\rtf1 \\trowd A\\cell\\row\\pard tail}", "tail", "A",
         {}, "TP"},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(RtfParser, CharacterSetWordsKeepPendingText) {
    // Text read before a character set word must be decoded with the old set. With \ansicpg1251
    // the same byte cf gives U+00CF before the word and U+041F after it; decoding both late would
    // turn the first into a Cyrillic letter too.
    const BodyCase cases[] = {
        {"ansi after text", "{\\rtf1 ab\\ansi cd}", "abcd"},
        {"mac decodes what follows", "{\\rtf1 \\'e9\\mac \\'8e}", "\u00E9\u00E9"},
        {"pc", "{\\rtf1 \\'e9\\pc \\'e9}", "\u00E9\u00E9"},
        {"ansicpg after text", "{\\rtf1 \\'cf\\ansicpg1251 \\'cf}", "\u00CF\u041F"},
        {"pca warns", "{\\rtf1 \\pca \\'e9}", "\u00E9", "",
         {"\\pca encoding (CP-850) not available, using Windows-1252 approximation"}},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(RtfParser, WarningsAreCapped) {
    // Each of the 1200 groups would give one warning. The list stops at 1000 entries: 999 real
    // warnings, then the notice that the rest were suppressed.
    std::string input = "{\\rtf1 ";
    for (int i = 0; i < 1200; ++i)
        input += "{\\*\\unknownword}";
    input += "}";
    RtfDocument document = parse(input);
    ASSERT_EQ(document.warnings.size(), 1000u);
    EXPECT_EQ(document.warnings[998], "skipping unknown \\* destination: \\unknownword");
    EXPECT_EQ(document.warnings[999], "further warnings suppressed");
}

TEST(RtfParser, OpenReportsWarningsToTheSink) {
    // The outer group is left open on purpose, so that one warning arises in the middle of the
    // input and another at its end. The "a" is needed, since a cut document without text would not
    // open.
    core::DiagnosticsCollector sink;
    auto opened = rtf_open(testing::bytes_of("{\\rtf1 {\\*\\x}a"), sink);
    ASSERT_TRUE(opened.ok());
    std::vector<core::Warning> warnings = sink.take_warnings();
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], core::new_warning("RtfParse", "skipping unknown \\* destination: \\x"));
    EXPECT_EQ(warnings[1], core::new_warning("RtfParse", "1 unclosed group(s) at end of document"));
    // Passing warnings to the sink does not empty the document's own list.
    EXPECT_EQ(opened.value().warnings.size(), 2u);
}

// What is no RTF, or an RTF cut short before its first text, fails; a
// complete document may still be empty, and a cut one keeps what it read.
TEST(RtfParser, OpenRefusesWhatHoldsNoReadableDocument) {
    struct Case {
        const char* name;
        std::string input;
        std::string error;  // empty: opens
    };
    // An open group alone is not an error, and neither is missing text; the two together are. So
    // "{\rtf1}" opens because it is closed, and "{\rtf1 abc" because text was read. The font table
    // case has two groups open, as only the \f0 group was closed, and the font name does not count
    // as text.
    const Case cases[] = {
        {"empty file", "", "parsing RTF document: empty file, not an RTF document"},
        {"white space only", " \r\n", "parsing RTF document: not an RTF document: it does not begin with {\\rtf"},
        {"plain text", "hello", "parsing RTF document: not an RTF document: it does not begin with {\\rtf"},
        {"header alone", "{\\rtf", "parsing RTF document: RTF document cut short: it ends with 1 group(s) open and no text read"},
        {"cut in the font table", "{\\rtf1{\\fonttbl{\\f0 Arial;}",
         "parsing RTF document: RTF document cut short: it ends with 2 group(s) open and no text read"},
        {"complete empty document", "{\\rtf1}", ""},
        {"paragraph marks only", "{\\rtf1 \\par\\par}", ""},
        {"cut after text", "{\\rtf1 abc", ""},
        {"leading white space and byte-order mark", "\xEF\xBB\xBF\r\n{\\rtf1 a}", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::DiagnosticsCollector sink;
        auto opened = rtf_open(testing::bytes_of(c.input), sink);
        if (c.error.empty()) {
            // The streamed message is evaluated only when the expectation fails, so error() is not
            // called on a result that opened.
            EXPECT_TRUE(opened.ok()) << opened.error().text();
            continue;
        }
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error().text(), c.error);
        EXPECT_EQ(opened.error().error_kind(), core::ErrorKind::Malformed);
        // A refused file reports through its error alone: even the inputs with open groups leave
        // no unclosed group warning in the sink.
        EXPECT_TRUE(sink.take_warnings().empty());
    }
}

}  // namespace parser_test
}  // namespace zarn::rtf
