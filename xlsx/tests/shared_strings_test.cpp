/*
 * Feeds shared strings XML to xlsx_read_shared_strings and checks the table it returns: one entry
 * per si element, plain or made of formatted runs. describe() flattens an entry to a short string,
 * so a table case can state text and formatting in one line. The tests also pin the limits on
 * bytes, runs and entries, and which of them warn. The position of an entry is its identity, so
 * limits empty entries but do not remove them. Last come the plain texts, which are views into the
 * table and depend on it staying alive.
 */
#include "xlsx/src/shared_strings.h"

#include "xlsx/tests/xlsx_builder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::xlsx {
namespace shared_strings_test {

using testing::sst_xml;
using testing::to_bytes;
using testing::warning_texts;

// A plain entry as its text; a rich one as "[text flags...]" per run.
std::string describe(const SharedString& entry) {
    // An entry is either plain or rich. Once this test fails it must be rich, which is why the
    // pointer in the loop below is used without a check.
    if (const auto* plain = std::get_if<PlainString>(&entry))
        return std::string(plain->text);
    std::ostringstream out;
    // Attributes are written in a fixed order and left out when they are not set, so a bold run
    // "y" reads "[y b]" and a run without properties "[y]".
    for (const RichRun& run : std::get_if<RichString>(&entry)->runs) {
        out << '[' << run.text;
        if (run.bold)
            out << " b";
        if (run.italic)
            out << " i";
        if (run.underline)
            out << " u";
        if (run.strike)
            out << " s";
        // Size, font and colour are optional values: a property that was absent prints nothing,
        // which keeps it apart from one set to zero or to an empty name.
        if (run.font_size)
            out << " sz=" << *run.font_size;
        if (run.font_name)
            out << " font=" << *run.font_name;
        // The casts make the stream write numbers; a channel of a character-sized type would be
        // printed as a character.
        if (run.color)
            out << " rgb=" << int(run.color->r) << ',' << int(run.color->g) << ',' << int(run.color->b);
        out << ']';
    }
    return out.str();
}

std::vector<std::string> describe_all(const XlsxSharedStrings& table) {
    std::vector<std::string> texts;
    for (const SharedString& entry : table.strings)
        texts.push_back(describe(entry));
    return texts;
}

// Reads XML that is expected to be valid. It returns a value, and gtest's ASSERT macros need a
// void function, so a failure is recorded with EXPECT and an empty table goes back to the caller.
XlsxSharedStrings read_ok(std::string_view xml, core::DiagnosticsCollector& sink) {
    auto table = xlsx_read_shared_strings(to_bytes(xml), sink);
    EXPECT_TRUE(table.ok()) << (table.ok() ? "" : table.error().text());
    return table.ok() ? std::move(table).value() : XlsxSharedStrings{};
}

TEST(XlsxSharedStrings, EntriesFromSiElements) {
    struct Case {
        const char* name;
        std::string xml;
        std::vector<std::string> entries;
    };
    // The first run makes an entry rich, and text directly under si is then dropped: "lost"
    // disappears and [x][y b] is left. Phonetic runs add nothing, not even through a run inside
    // them. Elements are matched by local name, so a foreign namespace is accepted. An entry
    // counts once its si is closed, so input that ends too early loses the open entry without an
    // error.
    const Case cases[] = {
        {"empty part", sst_xml(""), {}},
        {"texts of one si are joined", sst_xml("<si><t>a</t><t>b</t></si><si><t>c</t></si>"), {"ab", "c"}},
        {"empty si", sst_xml("<si/><si><t/></si>"), {"", ""}},
        {"white space kept", sst_xml("<si><t xml:space=\"preserve\"> a\n</t></si>"), {" a\n"}},
        {"entities and CDATA", sst_xml("<si><t>a&amp;b<![CDATA[<c>]]></t></si>"), {"a&b<c>"}},
        {"text outside t", sst_xml("<si>stray<t>a</t>more</si>"), {"a"}},
        {"t outside si", sst_xml("<t>x</t><si><t>a</t></si><t>y</t>"), {"a"}},
        {"runs make a rich string; direct t is dropped",
         sst_xml("<si><t>lost</t><r><t>x</t></r><r><rPr><b/></rPr><t>y</t></r></si>"), {"[x][y b]"}},
        {"properties do not carry to the next run",
         sst_xml("<si><r><rPr><i/><sz val=\"9\"/></rPr><t>x</t></r><r><t>y</t></r></si>"), {"[x i sz=9][y]"}},
        {"run with several t", sst_xml("<si><r><t>a</t><t>b</t></r></si>"), {"[ab]"}},
        {"phonetic run after a run", sst_xml("<si><r><t>x</t></r><rPh sb=\"0\" eb=\"1\"><t>y</t></rPh></si>"),
         {"[x]"}},
        {"phonetic text of a plain string", sst_xml("<si><t>a</t><rPh><t>p</t></rPh><t>b</t></si>"), {"ab"}},
        {"run inside a phonetic run", sst_xml("<si><t>a</t><rPh><r><t>p</t></r></rPh></si>"), {"a"}},
        {"local names whatever the prefix",
         "<x:sst xmlns:x=\"urn:any\"><x:si><x:r><x:rPr><x:b/></x:rPr><x:t>p</x:t></x:r></x:si></x:sst>", {"[p b]"}},
        {"unclosed si at the end is dropped", "<sst><si><t>a</t></si><si><t>b</t>", {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new collector per case, so the check for no warnings concerns this case alone.
        core::DiagnosticsCollector sink;
        EXPECT_EQ(describe_all(read_ok(c.xml, sink)), c.entries);
        EXPECT_TRUE(warning_texts(sink).empty());
    }
}

// Puts one set of properties on a run with the text "a" and compares the result, so each line
// shows what a property, or a pair of them, does.
TEST(XlsxSharedStrings, RunProperties) {
    struct Case {
        const char* properties;
        const char* run;
    };
    // A flag without a value is on, "0" and "false" switch it off, and "FALSE" leaves it on
    // because case matters. When a property is repeated the later one wins, as in <b/><b
    // val="0"/>. A size without a value keeps the earlier 10, while an unreadable one clears it. A
    // colour needs eight hex digits, of which the first two are ignored: 00123abc gives 0x12,
    // 0x3a, 0xbc, that is 18, 58, 188. Six digits give no colour.
    const Case cases[] = {
        {"<b/>", "[a b]"},
        {"<b val=\"1\"/>", "[a b]"},
        {"<b val=\"0\"/>", "[a]"},
        {"<b val=\"false\"/>", "[a]"},
        {"<b val=\"FALSE\"/>", "[a b]"},
        {"<i val=\"true\"/><strike/>", "[a i s]"},
        {"<strike val=\"0\"/><i val=\"0\"/>", "[a]"},
        {"<u/>", "[a u]"},
        {"<u val=\"double\"/>", "[a u]"},
        {"<u val=\"none\"/>", "[a]"},
        {"<b/><b val=\"0\"/>", "[a]"},
        {"<sz val=\"11.5\"/>", "[a sz=11.5]"},
        {"<sz val=\"big\"/>", "[a]"},
        {"<sz val=\"10\"/><sz/>", "[a sz=10]"},
        {"<sz val=\"10\"/><sz val=\"x\"/>", "[a]"},
        {"<rFont val=\"Arial\"/>", "[a font=Arial]"},
        {"<name val=\"Calibri\"/>", "[a font=Calibri]"},
        {"<rFont val=\"Arial\"/><rFont/>", "[a font=Arial]"},
        {"<color rgb=\"FFFF0000\"/>", "[a rgb=255,0,0]"},
        {"<color rgb=\"00123abc\"/>", "[a rgb=18,58,188]"},
        {"<color rgb=\"FF0000\"/>", "[a]"},
        {"<color indexed=\"10\"/><color auto=\"1\"/>", "[a]"},
        {"<vertAlign val=\"superscript\"/><family val=\"2\"/>", "[a]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.properties);
        core::DiagnosticsCollector sink;
        // The std::string around the first literal is needed, because two C strings cannot be
        // joined with +.
        auto table = read_ok(sst_xml(std::string("<si><r><rPr>") + c.properties + "</rPr><t>a</t></r></si>"), sink);
        EXPECT_EQ(describe_all(table), std::vector<std::string>{c.run});
        EXPECT_TRUE(warning_texts(sink).empty());
    }
}

TEST(XlsxSharedStrings, PropertiesOutsideRunPropertiesAreIgnored) {
    core::DiagnosticsCollector sink;
    // The first run has its <b/> directly under r, and the second has its <i/> after the
    // properties were closed. Neither stands inside rPr, so neither takes effect.
    auto table = read_ok(sst_xml("<si><r><b/><t>a</t></r><r><rPr/><i/><t>b</t></r></si>"), sink);
    EXPECT_EQ(describe_all(table), std::vector<std::string>{"[a][b]"});
}

TEST(XlsxSharedStrings, ThemeColourWarnedOncePerPart) {
    core::DiagnosticsCollector sink;
    const std::string theme_run = "<r><rPr><color theme=\"1\"/></rPr><t>t</t></r>";
    // Three runs have a theme colour alone and get none. The last has both kinds, and its direct
    // value wins: 0,255,0.
    auto table = read_ok(sst_xml("<si>" + theme_run + theme_run + "</si><si>" + theme_run +
                                 "<r><rPr><color rgb=\"FF00FF00\" theme=\"1\"/></rPr><t>g</t></r></si>"),
                         sink);
    EXPECT_EQ(describe_all(table), (std::vector<std::string>{"[t][t]", "[t][g rgb=0,255,0]"}));
    // Several runs in two strings lead to one warning without a repeat count, so it is raised once
    // for the part and not merely folded by the collector.
    EXPECT_EQ(warning_texts(sink), std::vector<std::string>{"XlsxThemeColor: theme-based colors in shared strings "
                                                            "are not resolved; direct RGB colors are extracted"});
}

TEST(XlsxSharedStrings, TextPiecesBeyondTheByteLimitAreDropped) {
    const std::string truncated = "XlsxStringTruncated: shared string exceeds 1048576 bytes, truncating";
    // The limit is 1,048,576 bytes. One string is a byte longer and one fits exactly; two of the
    // 600,000-byte halves make 1,200,000 and pass it together.
    const std::string over(1'048'577, 'a');
    const std::string at(1'048'576, 'b');
    const std::string half(600'000, 'c');
    struct Case {
        const char* name;
        std::string xml;
        std::vector<std::size_t> sizes;  // plain text, or each run's text
        std::vector<std::string> warnings;
    };
    // A piece that does not fit is dropped whole, not cut: the string that is one byte too long
    // leaves size 0. Dropping does not close the entry either, so after the second half is refused
    // the "d" still fits, giving 600,001. The last case has one warning per string, and the
    // collector folds the two equal texts into one with a count.
    const Case cases[] = {
        {"one piece over the limit", "<si><t>" + over + "</t></si>", {0}, {truncated}},
        {"one piece at the limit", "<si><t>" + at + "</t></si>", {at.size()}, {}},
        {"the second t would pass it", "<si><t>" + half + "</t><t>" + half + "</t><t>d</t></si>",
         {half.size() + 1}, {truncated}},
        {"each run has its own limit, one warning per string",
         "<si><r><t>" + half + "</t><t>" + half + "</t></r><r><t>" + half + "</t><t>" + half + "</t></r></si>",
         {half.size(), half.size()}, {truncated}},
        {"every string is reported", "<si><t>" + over + "</t></si><si><t>" + over + "</t></si>", {0, 0},
         {truncated + " (repeated 2 times)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::DiagnosticsCollector sink;
        auto table = read_ok(sst_xml(c.xml), sink);
        // Plain entries and runs go into one flat list, so a string with two runs adds two sizes.
        std::vector<std::size_t> sizes;
        for (const SharedString& entry : table.strings) {
            if (const auto* plain = std::get_if<PlainString>(&entry))
                sizes.push_back(plain->text.size());
            else
                for (const RichRun& run : std::get_if<RichString>(&entry)->runs)
                    sizes.push_back(run.text.size());
        }
        EXPECT_EQ(sizes, c.sizes);
        EXPECT_EQ(warning_texts(sink), c.warnings);
    }
}

TEST(XlsxSharedStrings, RunsBeyondTheLimitAreDroppedSilently) {
    std::string runs;
    // Each run holds its own number, 0 to 10000, so the text of the last kept run tells where the
    // cut was made.
    for (int i = 0; i < 10'001; ++i)
        runs += "<r><t>" + std::to_string(i) + "</t></r>";
    core::DiagnosticsCollector sink;
    auto table = read_ok(sst_xml("<si>" + runs + "</si><si><r><t>next</t></r></si>"), sink);
    ASSERT_EQ(table.strings.size(), 2u);
    const auto& kept = std::get_if<RichString>(&table.strings[0])->runs;
    ASSERT_EQ(kept.size(), 10'000u);
    // Of 10,001 runs the first 10,000 stay, numbers 0 to 9999. The surplus is dropped at the end
    // and not at the start.
    EXPECT_EQ(kept.back().text, "9999");
    // The run count starts again with each string, so the entry after the overfull one is
    // complete.
    EXPECT_EQ(describe(table.strings[1]), "[next]");
    EXPECT_TRUE(warning_texts(sink).empty());
}

TEST(XlsxSharedStrings, EntriesBeyondTheLimitStayEmpty) {
    std::string items;
    // 999,999 items of five characters take 4,999,995, and the three entries added at the end fit
    // into the rest, so the string is allocated once.
    items.reserve(5'000'100);
    for (int i = 0; i < 999'999; ++i)
        items += "<si/>";
    // Indexes 999,999 (the last real entry), 1,000,000 and 1,000,001.
    items += "<si><t>x</t></si><si><t>y</t></si><si><r><t>z</t></r></si>";
    core::DiagnosticsCollector sink;
    auto table = read_ok(sst_xml(items), sink);
    // The table keeps its full length of 1,000,002. Entries are addressed by position, so dropping
    // the surplus would leave a valid index pointing past the end.
    ASSERT_EQ(table.strings.size(), 1'000'002u);
    EXPECT_EQ(describe(table.strings[999'999]), "x");
    EXPECT_TRUE(std::holds_alternative<PlainString>(table.strings[1'000'000]));
    // This entry was written as a run, but beyond the limit it becomes an empty plain string like
    // its neighbour.
    EXPECT_TRUE(std::holds_alternative<PlainString>(table.strings[1'000'001]));
    EXPECT_EQ(describe(table.strings[1'000'000]), "");
    EXPECT_EQ(describe(table.strings[1'000'001]), "");
    // Two entries were emptied, and the limit is reported once for the part.
    EXPECT_EQ(warning_texts(sink),
              std::vector<std::string>{"XlsxSharedStringLimit: shared strings table exceeds safety limit of 1000000; "
                                       "excess entries replaced with empty strings"});
}

TEST(XlsxSharedStrings, UnreadableXmlFailsWithItsStep) {
    struct Case {
        std::string xml;
        std::string prefix;
    };
    // Bad encoding fails while the reader is being created, broken syntax while it is reading: an
    // attribute without a value, and a closing tag cut off in the middle. An element that is
    // merely left open at the end is no error, as the entry tests show.
    const Case cases[] = {
        {"<sst><si><t>\xff</t></si></sst>", "creating XML reader for shared strings: XML error: "},
        {"<sst><si><t a></t></si></sst>", "reading shared strings XML: XML error: "},
        {"<sst><si><t>a</t></si", "reading shared strings XML: XML error: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        core::DiagnosticsCollector sink;
        auto table = xlsx_read_shared_strings(to_bytes(c.xml), sink);
        ASSERT_FALSE(table.ok());
        // Only the beginning is compared, since what follows is the XML library's own description.
        EXPECT_TRUE(table.error().text().starts_with(c.prefix)) << table.error().text();
    }
}

TEST(XlsxSharedStringTexts, PlainTextOfEveryEntry) {
    core::DiagnosticsCollector sink;
    // One entry of each shape: plain, two runs, one run, runs without text, and empty. Each must
    // yield exactly one text, or the indexes of texts and entries would drift apart.
    auto table = read_ok(sst_xml("<si><t>plain</t></si>"
                                 "<si><r><t>ri</t></r><r><rPr><b/></rPr><t>ch</t></r></si>"
                                 "<si><r><t>one</t></r></si>"
                                 "<si><r/><r/></si>"
                                 "<si/>"),
                         sink);
    // The views are taken after the move and point into this table, so it must stay alive and
    // unchanged while they are read.
    XlsxSharedStrings moved = std::move(table);
    const std::vector<std::string_view> texts = xlsx_shared_string_texts(moved);
    // "ri" and "ch" belong to different runs, yet "rich" is a single view, so the joined text must
    // lie in one piece in memory that outlives the call.
    EXPECT_EQ(texts, (std::vector<std::string_view>{"plain", "rich", "one", "", ""}));
    // A plain entry's text is shared, not copied.
    EXPECT_EQ(texts[0].data(), std::get_if<PlainString>(&moved.strings[0])->text.data());
}

}  // namespace shared_strings_test
}  // namespace zarn::xlsx
