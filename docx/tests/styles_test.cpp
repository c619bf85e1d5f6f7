/*
 * Checks how a styles part becomes a DocxStyleMap keyed by style id, and how heading level, bold,
 * italic and hidden are then worked out along the chain of based-on styles. Tests of the parser
 * wrap w:style elements in a part, parse it with a recording sink and compare the result as a
 * one-line description. Tests of the lookups build their maps with the same parser, so they rest
 * on the parsing tests. parse_docx_styles reports a malformed part as an error, while
 * docx_styles_from_part turns that error into a warning and an empty map.
 */
#include "docx/src/styles.h"

#include "core/src/format.h"
#include "docx/tests/wordml_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zarn::docx {
namespace styles_test {

using testing::part_bytes;
using testing::wordml_part;

// The part uses the transitional namespace unless the caller passes another, as the strict row
// does.
std::string styles_part(std::string_view body, std::string_view ns = testing::transitional_ns) {
    return wordml_part("styles", body, ns);
}

// The styles of a part that must parse, with the warnings it gave.
struct Parsed {
    DocxStyleMap styles;
    std::vector<core::Warning> warnings;
};

// A failed parse is reported here and gives an empty Parsed, so the caller goes on with no styles.
// ASSERT is not possible because the function returns a value.
Parsed parse_ok(const std::string& xml) {
    testing::RecordingSink sink;
    auto parsed = parse_docx_styles(part_bytes(xml), sink);
    EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error().text());
    if (!parsed.ok())
        return {};
    // The warnings are copied out because the sink ends with this function.
    return {std::move(parsed).value(), sink.warnings};
}

// The quotes keep an empty string apart from an unset one: a font written as "" shows as '' and no
// font as -.
std::string describe(const std::optional<std::string>& text) { return text ? "'" + *text + "'" : "-"; }
// Three states, because a toggle written as off must not look like one that was never written: off
// overrides an inherited on.
std::string describe(const std::optional<bool>& flag) { return flag ? (*flag ? "on" : "off") : "-"; }

// Every field of a style on one line, so a table row states all of them.
std::string describe(const DocxStyle& style) {
    // Numbers appear without trailing zeros, so 24 half points read as size=12 and 23 as
    // size=11.5. The outline level is widened to unsigned so that it prints as a number even if
    // its type is a character type. A change to this layout changes the expected text of the rows
    // in two tables.
    return core::format("{} {} name={} based={} font={} size={} outline={} b={} i={}", style.style_id,
                        style.style_type, describe(style.name), describe(style.based_on), describe(style.font_name),
                        style.font_size ? core::format("{}", *style.font_size) : "-",
                        style.outline_level ? core::format("{}", unsigned(*style.outline_level)) : "-",
                        describe(style.bold), describe(style.italic));
}

TEST(ParseDocxStyles, ReadsTheFieldsOfOneStyle) {
    struct Case {
        const char* name;
        const char* style;  // one w:style element with id "S"
        const char* expected;
    };
    // Later elements override earlier ones if their value can be read: sizes 20, 24 and x give 12,
    // and outline levels 1, 256 and -1 leave 1. A leading plus is accepted, so +2 is 2. Properties
    // count by where they stand: run properties inside w:rPr, the outline level inside w:pPr, and
    // nothing inside w:tblStylePr, not even a w:name. The font is picked by attribute, in the
    // order ascii, hAnsi, cs, eastAsia, whatever order they are written in. A missing w:type gives
    // paragraph.
    const Case cases[] = {
        {"no children", R"(<w:style w:styleId="S"/>)", "S paragraph name=- based=- font=- size=- outline=- b=- i=-"},
        {"type, name and based-on as written",
         R"(<w:style w:type="character" w:styleId="S"><w:name w:val="Strong Emphasis"/><w:basedOn w:val="Base"/></w:style>)",
         "S character name='Strong Emphasis' based='Base' font=- size=- outline=- b=- i=-"},
        {"name and based-on without a value",
         R"(<w:style w:styleId="S"><w:name/><w:basedOn/></w:style>)",
         "S paragraph name=- based=- font=- size=- outline=- b=- i=-"},
        {"font size in half-points",
         R"(<w:style w:styleId="S"><w:rPr><w:sz w:val="23"/></w:rPr></w:style>)",
         "S paragraph name=- based=- font=- size=11.5 outline=- b=- i=-"},
        {"an unreadable font size is left out",
         R"(<w:style w:styleId="S"><w:rPr><w:sz w:val="12pt"/></w:rPr></w:style>)",
         "S paragraph name=- based=- font=- size=- outline=- b=- i=-"},
        {"a later size overrides, an unreadable one keeps the earlier",
         R"(<w:style w:styleId="S"><w:rPr><w:sz w:val="20"/><w:sz w:val="24"/><w:sz w:val="x"/></w:rPr></w:style>)",
         "S paragraph name=- based=- font=- size=12 outline=- b=- i=-"},
        {"run properties outside w:rPr are not the style's",
         R"(<w:style w:styleId="S"><w:sz w:val="24"/><w:b/><w:pPr><w:i/></w:pPr><w:rFonts w:ascii="A"/></w:style>)",
         "S paragraph name=- based=- font=- size=- outline=- b=- i=-"},
        {"toggles: no value is on, off is on, 0 and false are off",
         R"(<w:style w:styleId="S"><w:rPr><w:b w:val="off"/><w:i w:val="0"/></w:rPr></w:style>)",
         "S paragraph name=- based=- font=- size=- outline=- b=on i=off"},
        {"toggles without a value",
         R"(<w:style w:styleId="S"><w:rPr><w:b/><w:i w:val="false"/><w:i/></w:rPr></w:style>)",
         "S paragraph name=- based=- font=- size=- outline=- b=on i=on"},
        {"the ascii font comes first",
         R"(<w:style w:styleId="S"><w:rPr><w:rFonts w:eastAsia="E" w:cs="C" w:hAnsi="H" w:ascii="A"/></w:rPr></w:style>)",
         "S paragraph name=- based=- font='A' size=- outline=- b=- i=-"},
        {"then hAnsi, cs and eastAsia",
         R"(<w:style w:styleId="S"><w:rPr><w:rFonts w:eastAsia="E" w:cs="C"/></w:rPr></w:style>)",
         "S paragraph name=- based=- font='C' size=- outline=- b=- i=-"},
        {"an empty font name counts as written",
         R"(<w:style w:styleId="S"><w:rPr><w:rFonts w:ascii="" w:hAnsi="H"/></w:rPr></w:style>)",
         "S paragraph name=- based=- font='' size=- outline=- b=- i=-"},
        {"theme fonts alone leave the font unset",
         R"(<w:style w:styleId="S"><w:rPr><w:rFonts w:asciiTheme="minorHAnsi"/></w:rPr></w:style>)",
         "S paragraph name=- based=- font=- size=- outline=- b=- i=-"},
        {"outline level inside w:pPr",
         R"(<w:style w:styleId="S"><w:pPr><w:outlineLvl w:val="+2"/></w:pPr></w:style>)",
         "S paragraph name=- based=- font=- size=- outline=2 b=- i=-"},
        {"an outline level past 255 or negative is left out",
         R"(<w:style w:styleId="S"><w:pPr><w:outlineLvl w:val="1"/><w:outlineLvl w:val="256"/><w:outlineLvl w:val="-1"/></w:pPr></w:style>)",
         "S paragraph name=- based=- font=- size=- outline=1 b=- i=-"},
        {"an outline level outside w:pPr is not the style's",
         R"(<w:style w:styleId="S"><w:outlineLvl w:val="1"/><w:rPr><w:outlineLvl w:val="2"/></w:rPr></w:style>)",
         "S paragraph name=- based=- font=- size=- outline=- b=- i=-"},
        {"properties after w:rPr closes are outside it",
         R"(<w:style w:styleId="S"><w:rPr><w:i/></w:rPr><w:b/><w:pPr/><w:outlineLvl w:val="3"/></w:style>)",
         "S paragraph name=- based=- font=- size=- outline=- b=- i=on"},
        {"a table style's conditional formatting is not the style's",
         R"(<w:style w:type="table" w:styleId="S"><w:tblStylePr w:type="firstRow"><w:rPr><w:b/><w:sz w:val="30"/></w:rPr>)"
         R"(<w:name w:val="inner"/></w:tblStylePr><w:rPr><w:i/></w:rPr><w:tblStylePr w:type="band1Vert"/></w:style>)",
         "S table name=- based=- font=- size=- outline=- b=- i=on"},
        {"elements of another namespace are not properties",
         R"(<w:style w:styleId="S" xmlns:o="urn:other"><o:name w:val="N"/><w:rPr><o:b/></w:rPr><o:rPr><w:i/></o:rPr></w:style>)",
         "S paragraph name=- based=- font=- size=- outline=- b=- i=-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed parsed = parse_ok(styles_part(c.style));
        ASSERT_EQ(parsed.styles.size(), 1u);
        auto found = parsed.styles.find(std::string_view("S"));
        // Stops the test before the iterator is dereferenced.
        ASSERT_NE(found, parsed.styles.end());
        EXPECT_EQ(describe(found->second), c.expected);
        // A value that can't be read is left out without a warning, and the rows with such values
        // check that here.
        EXPECT_TRUE(parsed.warnings.empty());
    }
}

TEST(ParseDocxStyles, WhichStylesAreKept) {
    struct Case {
        const char* name;
        std::string xml;
        const char* expected;  // describe() of each kept style, sorted by id, joined by " | "
    };
    // A style without an id passes nothing on, so B does not get the name X or Y. A second
    // definition replaces the first as a whole: A ends as a table without the name "first". In the
    // row of exact ids the space belongs to the id, so "a " prints as a, two spaces and paragraph,
    // and it sorts before "a paragraph" because a space sorts before p. Elements are matched by
    // namespace, whichever prefix is bound to it.
    const Case cases[] = {
        {"a style without an id, or with an empty one, is dropped and its name does not leak",
         styles_part(R"(<w:style><w:name w:val="X"/></w:style><w:style w:styleId=""><w:name w:val="Y"/></w:style>)"
                     R"(<w:style w:styleId="B"/>)"),
         "B paragraph name=- based=- font=- size=- outline=- b=- i=-"},
        {"the second definition of an id replaces the first",
         styles_part(R"(<w:style w:styleId="A"><w:name w:val="first"/></w:style>)"
                     R"(<w:style w:styleId="A" w:type="table"/>)"),
         "A table name=- based=- font=- size=- outline=- b=- i=-"},
        {"ids are compared exactly",
         styles_part(R"(<w:style w:styleId="a"/><w:style w:styleId="A"/><w:style w:styleId="a "/>)"),
         "A paragraph name=- based=- font=- size=- outline=- b=- i=- | a  paragraph name=- based=- font=- size=- "
         "outline=- b=- i=- | a paragraph name=- based=- font=- size=- outline=- b=- i=-"},
        {"styles at any depth count",
         styles_part(R"(<w:latentStyles><w:lsdException w:name="x"/></w:latentStyles>)"
                     R"(<w:wrapper><w:style w:styleId="Deep"/></w:wrapper>)"),
         "Deep paragraph name=- based=- font=- size=- outline=- b=- i=-"},
        {"the strict namespace",
         styles_part(R"(<w:style w:styleId="S"><w:name w:val="heading 1"/></w:style>)", testing::strict_ns),
         "S paragraph name='heading 1' based=- font=- size=- outline=- b=- i=-"},
        {"any prefix, or none, bound to the namespace",
         R"(<styles xmlns="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
         R"(<style styleId="D"><rPr><b/></rPr></style>)"
         R"(<x:style xmlns:x="http://purl.oclc.org/ooxml/wordprocessingml/main" x:styleId="X"/></styles>)",
         "D paragraph name=- based=- font=- size=- outline=- b=on i=- | X paragraph name=- based=- font=- size=- "
         "outline=- b=- i=-"},
        {"a w:style of another namespace is no style",
         R"(<w:styles xmlns:w="urn:not-wordml"><w:style w:styleId="S"/></w:styles>)", ""},
        {"a part without styles", styles_part(""), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed parsed = parse_ok(c.xml);
        std::vector<std::string> lines;
        for (const auto& [id, style] : parsed.styles) {
            // The key and the id inside the style must agree, or a based-on id would lead to a
            // style that calls itself something else.
            EXPECT_EQ(id, style.style_id);
            lines.push_back(describe(style));
        }
        // Sorting makes the joined text independent of the order in which the map is walked.
        std::sort(lines.begin(), lines.end());
        std::string joined;
        for (const auto& line : lines)
            joined += (joined.empty() ? "" : " | ") + line;
        EXPECT_EQ(joined, c.expected);
        EXPECT_TRUE(parsed.warnings.empty());
    }
}

TEST(ParseDocxStyles, StylesPastTheLimitAreDroppedWithOneWarningEach) {
    struct Case {
        std::size_t distinct;  // styles "s0", "s1", ...
        bool repeat_first;     // "s0" once more before the last one: it counts once
        std::size_t warnings;
    };
    // The first row fills the map exactly: 50000 ids in 50001 elements, and no warning. The second
    // has two ids too many, s50000 and s50001, and each gives a warning of its own.
    const Case cases[] = {{max_styles, true, 0}, {max_styles + 2, false, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distinct);
        std::string body;
        for (std::size_t i = 0; i < c.distinct; ++i) {
            // The repeat comes when 49999 ids are stored, just before the last one. If it took a
            // place of its own, s49999 would no longer fit, and the row would show a warning and a
            // missing style.
            if (c.repeat_first && i + 1 == c.distinct)
                body += R"(<w:style w:styleId="s0"><w:name w:val="again"/></w:style>)";
            body += core::format(R"(<w:style w:styleId="s{}"><w:name w:val="n{}"/></w:style>)", i, i);
        }
        Parsed parsed = parse_ok(styles_part(body));
        EXPECT_EQ(parsed.styles.size(), max_styles);
        ASSERT_EQ(parsed.warnings.size(), c.warnings);
        for (const auto& warning : parsed.warnings) {
            EXPECT_EQ(warning.kind.custom_name, "DocxMaxStyles");
            EXPECT_EQ(warning.message, "style definition limit (50000) exceeded, truncating");
        }
        auto first = parsed.styles.find(std::string_view("s0"));
        ASSERT_NE(first, parsed.styles.end());
        // A known id is still replaced when the map is nearly full, so s0 carries the name of its
        // second definition. Without a repeat it keeps n0.
        EXPECT_EQ(first->second.name, c.repeat_first ? "again" : "n0");
        // The styles kept are the first 50000 in document order: s49999 is in and s50000 is out.
        auto last_kept = parsed.styles.find(core::format("s{}", max_styles - 1));
        ASSERT_NE(last_kept, parsed.styles.end());
        EXPECT_EQ(last_kept->second.name, core::format("n{}", max_styles - 1));
        EXPECT_EQ(parsed.styles.count(core::format("s{}", max_styles)), 0u);
    }
}

TEST(ParseDocxStyles, MalformedPartsFailWithWhereTheyFailed) {
    struct Case {
        const char* name;
        std::string xml;
        const char* context;  // the outermost context of the error text
    };
    // The outermost context tells which stage failed. Bytes that aren't UTF-8 stop the parser
    // before it starts, a bad attribute outside a style fails in the part, and an unclosed quote
    // in w:name fails in the style. A style past the limit is skipped instead of parsed, so the
    // same unclosed quote is then reported by the skipping.
    const Case cases[] = {
        {"not UTF-8", "<w:styles>\xff</w:styles>", "initializing XML parser for styles.xml: "},
        {"between styles", styles_part(R"(<w:style w:styleId="A"/><w:docDefaults a=></w:docDefaults>)"),
         "parsing styles.xml: "},
        {"inside a style", styles_part(R"(<w:style w:styleId="A"><w:name w:val="x></w:style>)"),
         "parsing w:style: "},
        {"inside a style past the limit", "", "skipping element subtree: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string xml = c.xml;
        // An empty `xml` stands for the large part, which is built here and not in the table.
        if (xml.empty()) {
            std::string body;
            // These styles fill the limit, so the one with the id "last" is the first to be
            // skipped.
            for (std::size_t i = 0; i < max_styles; ++i)
                body += core::format(R"(<w:style w:styleId="s{}"/>)", i);
            xml = styles_part(body + R"(<w:style w:styleId="last"><w:name w:val="x></w:style>)");
        }
        testing::RecordingSink sink;
        auto parsed = parse_docx_styles(part_bytes(xml), sink);
        // Styles read before the bad spot do not turn the failure into a partial result.
        ASSERT_FALSE(parsed.ok());
        // rfind with position 0 can match at the start alone, which makes this a prefix test.
        EXPECT_EQ(parsed.error().text().rfind(c.context, 0), 0u) << parsed.error().text();
    }
}

TEST(DocxStylesFromPart, AMissingPartIsSilentAndABrokenOneAWarning) {
    // The three calls below share this sink, so the warning counts add up: 0, then 1, then still
    // 1.
    testing::RecordingSink sink;
    // Empty bytes stand for a part the document doesn't have.
    EXPECT_TRUE(docx_styles_from_part({}, sink).empty());
    EXPECT_TRUE(sink.warnings.empty());

    // Style A is complete and B is cut by an unclosed quote, so a partial result would show as a
    // map of one style.
    std::string broken = styles_part(R"(<w:style w:styleId="A"/><w:style w:styleId="B"><w:name w:val="x></w:style>)");
    DocxStyleMap styles = docx_styles_from_part(part_bytes(broken), sink);
    EXPECT_TRUE(styles.empty());
    auto warnings = sink.warnings;
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].kind.custom_name, "DocxStylesParseError");
    // The message holds the chain of contexts from the part through w:style down to the XML error.
    // The detail after that is left open.
    EXPECT_EQ(warnings[0].message.rfind("error parsing styles.xml: parsing w:style: XML error: ", 0), 0u)
        << warnings[0].message;

    std::string good = styles_part(R"(<w:style w:styleId="A"/>)");
    EXPECT_EQ(docx_styles_from_part(part_bytes(good), sink).size(), 1u);
    EXPECT_EQ(sink.warnings.size(), 1u);
}

// A map from styles written inline.
DocxStyleMap styles_of(std::string_view body) { return parse_ok(styles_part(body)).styles; }

TEST(DocxStyleHeadingLevel, OutlineLevelThenAncestorsThenName) {
    // OwnOutline has three candidates: its outline level 2 gives 3, its name would give 1 and its
    // base O4 would give 5. AncestorWins has a heading name for 2 but a base that gives 1. OwnName
    // has a base without a level, and Orphan a base that isn't in the map, so both come down to
    // their own name. The literal of Nbsp is split so that the two bytes of U+00A0 can be written
    // as escapes, which a raw string would not process.
    DocxStyleMap styles = styles_of(
        R"(<w:style w:styleId="O0"><w:pPr><w:outlineLvl w:val="0"/></w:pPr></w:style>)"
        R"(<w:style w:styleId="O2"><w:pPr><w:outlineLvl w:val="2"/></w:pPr></w:style>)"
        R"(<w:style w:styleId="O4"><w:pPr><w:outlineLvl w:val="4"/></w:pPr></w:style>)"
        R"(<w:style w:styleId="O5"><w:pPr><w:outlineLvl w:val="5"/></w:pPr></w:style>)"
        R"(<w:style w:styleId="O9"><w:pPr><w:outlineLvl w:val="9"/></w:pPr></w:style>)"
        R"(<w:style w:styleId="O255"><w:pPr><w:outlineLvl w:val="255"/></w:pPr></w:style>)"
        R"(<w:style w:styleId="OwnOutline"><w:name w:val="heading 1"/><w:basedOn w:val="O4"/>)"
        R"(<w:pPr><w:outlineLvl w:val="2"/></w:pPr></w:style>)"
        R"(<w:style w:styleId="N3"><w:name w:val="heading 3"/></w:style>)"
        R"(<w:style w:styleId="Cap3"><w:name w:val="Heading 3"/></w:style>)"
        R"(<w:style w:styleId="Up3"><w:name w:val="HEADING3"/></w:style>)"
        R"(<w:style w:styleId="Spaced"><w:name w:val="heading  +4 "/></w:style>)"
        R"(<w:style w:styleId="Nbsp"><w:name w:val="heading 5)" "\xc2\xa0" R"("/></w:style>)"
        R"(<w:style w:styleId="N7"><w:name w:val="heading 7"/></w:style>)"
        R"(<w:style w:styleId="N0"><w:name w:val="heading 0"/></w:style>)"
        R"(<w:style w:styleId="Bare"><w:name w:val="heading"/></w:style>)"
        R"(<w:style w:styleId="Char"><w:name w:val="Heading 1 Char"/></w:style>)"
        R"(<w:style w:styleId="Title"><w:name w:val="Title"/></w:style>)"
        R"(<w:style w:styleId="Prefixed"><w:name w:val="subheading 2"/></w:style>)"
        R"(<w:style w:styleId="AncestorWins"><w:name w:val="heading 2"/><w:basedOn w:val="O0"/></w:style>)"
        R"(<w:style w:styleId="AncestorName"><w:name w:val="Body"/><w:basedOn w:val="N3"/></w:style>)"
        R"(<w:style w:styleId="OwnName"><w:name w:val="heading 2"/><w:basedOn w:val="Title"/></w:style>)"
        R"(<w:style w:styleId="Orphan"><w:name w:val="heading 4"/><w:basedOn w:val="Missing"/></w:style>)"
        R"(<w:style w:styleId="Plain"/>)");
    struct Case {
        const char* id;
        std::optional<std::uint8_t> level;
    };
    // Outline levels count from 0 and the result from 1, so 0 gives 1 and 5 gives 6, while 9 and
    // 255 give no heading. Names are matched whole and without regard to case: extra spaces and a
    // plus sign pass, but 0, 7, "heading" without a number, "Heading 1 Char" and "subheading 2" do
    // not. Ids are matched exactly, so n3 does not find N3.
    const Case cases[] = {
        {"O0", 1},          {"O2", 3},         {"O4", 5},           {"O5", 6},
        {"O9", std::nullopt}, {"O255", std::nullopt},       {"OwnOutline", 3},   {"N3", 3},
        {"Cap3", 3},        {"Up3", 3},        {"Spaced", 4},       {"Nbsp", 5},
        {"N7", std::nullopt}, {"N0", std::nullopt}, {"Bare", std::nullopt}, {"Char", std::nullopt},
        {"Title", std::nullopt}, {"Prefixed", std::nullopt}, {"AncestorWins", 1}, {"AncestorName", 3},
        {"OwnName", 2},     {"Orphan", 4},     {"Plain", std::nullopt}, {"Missing", std::nullopt},
        {"n3", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The last argument is the number of styles already walked, so a fresh lookup starts at 0.
        EXPECT_EQ(docx_style_heading_level(styles, c.id, 0), c.level);
    }
    // An id that isn't in the map gives no level, and an empty map is just one more such case.
    EXPECT_EQ(docx_style_heading_level(DocxStyleMap{}, "O0", 0), std::nullopt);
}

// Styles c0 based on c1 ... based on c{count - 1}; the last one carries `tail`
// (its pPr and rPr children).
DocxStyleMap chain_of(std::size_t count, std::string_view tail) {
    // `count` must be at least 1, since `count - 1` names the last style and would wrap around at
    // 0. For 3 the styles are c0 based on c1, c1 based on c2, and c2 with the tail.
    std::string body;
    // The condition leaves out the last style, which is added below without a base.
    for (std::size_t i = 0; i + 1 < count; ++i)
        body += core::format(R"(<w:style w:styleId="c{}"><w:basedOn w:val="c{}"/></w:style>)", i, i + 1);
    body += core::format(R"(<w:style w:styleId="c{}">{}</w:style>)", count - 1, tail);
    return styles_of(body);
}

TEST(DocxStyleInheritance, ChainsEndAfterTenStylesAndCyclesEnd) {
    // c0 reaches c9 (nine ancestors) but not c10.
    DocxStyleMap eleven = chain_of(11, R"(<w:name w:val="heading 2"/><w:pPr><w:outlineLvl w:val="0"/></w:pPr>)"
                                       R"(<w:rPr><w:b/><w:i w:val="0"/></w:rPr>)");
    // The same outline level and toggles, one step nearer: counted from c0, c9 is the tenth style
    // and so the last one looked at.
    DocxStyleMap ten = chain_of(10, R"(<w:pPr><w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:b/><w:i w:val="0"/></w:rPr>)");
    // No style in these loops sets anything, so a lookup finds no answer to stop at. Without a
    // bound on the walk it would not return.
    DocxStyleMap cycle = styles_of(R"(<w:style w:styleId="A"><w:basedOn w:val="B"/></w:style>)"
                                   R"(<w:style w:styleId="B"><w:basedOn w:val="A"/></w:style>)"
                                   R"(<w:style w:styleId="Self"><w:basedOn w:val="Self"/></w:style>)");
    struct Case {
        const char* name;
        // A pointer, because the rows share three maps.
        const DocxStyleMap* styles;
        const char* id;
        std::optional<std::uint8_t> level;
        std::optional<bool> bold;
        std::optional<bool> italic;
    };
    // Counting starts with the style asked for: from c0 the tenth is c9, from c1 it is c10. That
    // is why c1 of eleven finds the tail that c0 misses. c10 has the name "heading 2" and outline
    // level 0, so a result of 1 shows that the outline level came first.
    const Case cases[] = {
        {"ten styles reach the last", &ten, "c0", 1, true, false},
        {"eleven styles do not", &eleven, "c0", std::nullopt, std::nullopt, std::nullopt},
        {"the second of eleven does", &eleven, "c1", 1, true, false},
        {"the last itself, whose outline level beats its name", &eleven, "c10", 1, true, false},
        {"a cycle of two", &cycle, "A", std::nullopt, std::nullopt, std::nullopt},
        {"a style based on itself", &cycle, "Self", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(docx_style_heading_level(*c.styles, c.id, 0), c.level);
        // Bold and italic stop at the same tenth style as the heading level, so one chain length
        // serves all three checks.
        EXPECT_EQ(docx_style_bold(*c.styles, c.id), c.bold);
        EXPECT_EQ(docx_style_italic(*c.styles, c.id), c.italic);
    }
    // The depth a caller passes counts toward the same ten styles.
    EXPECT_EQ(docx_style_heading_level(ten, "c9", 9), 1);
    // After 9 styles c9 is the tenth and is still read. After 10 it is not, although it has an
    // outline level of its own.
    EXPECT_EQ(docx_style_heading_level(ten, "c9", 10), std::nullopt);
}

TEST(DocxStyleInheritance, TheNearestSettingWins) {
    // Bold sets three toggles and NotBold turns one of them off, so the chain from Inherits
    // through NotBold to Bold has one setting that is overridden and two that pass through.
    DocxStyleMap styles = styles_of(
        R"(<w:style w:styleId="Bold"><w:rPr><w:b/><w:i/><w:vanish/></w:rPr></w:style>)"
        R"(<w:style w:styleId="NotBold"><w:basedOn w:val="Bold"/><w:rPr><w:b w:val="false"/></w:rPr></w:style>)"
        R"(<w:style w:styleId="Inherits"><w:basedOn w:val="NotBold"/></w:style>)"
        R"(<w:style w:styleId="Unset"/>)"
        R"(<w:style w:styleId="Dangling"><w:basedOn w:val="Missing"/></w:style>)");
    struct Case {
        const char* id;
        std::optional<bool> bold;
        std::optional<bool> italic;  // and hidden (w:vanish), which Bold also sets
    };
    // Each toggle is looked up on its own. For Inherits, bold stops at the false of NotBold and
    // does not get to the true of Bold, while italic is unset in NotBold and goes on to Bold.
    // nullopt means that no style on the chain says anything, which is not the same as false.
    const Case cases[] = {
        {"Bold", true, true},
        {"NotBold", false, true},
        {"Inherits", false, true},
        {"Unset", std::nullopt, std::nullopt},
        {"Dangling", std::nullopt, std::nullopt},
        {"Missing", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(docx_style_bold(styles, c.id), c.bold);
        EXPECT_EQ(docx_style_italic(styles, c.id), c.italic);
        // Bold sets w:vanish next to w:i and the other styles touch neither, so one expected value
        // serves both.
        EXPECT_EQ(docx_style_hidden(styles, c.id), c.italic);
    }
}

// The styles parts that make_parts.sh kept from a document with three
// heading levels and two lists, as pandoc, python-docx and LibreOffice wrote
// it.
TEST(ParseDocxStyles, PartsOfThreeWriters) {
    struct Part {
        const char* file;
        // Size of the parsed map, in which a repeated id counts once.
        std::size_t styles;
    };
    // The order matters: Case::part below is an index into this list and into `maps`.
    const Part parts[] = {{"pandoc-styles.xml", 68}, {"python-docx-styles.xml", 164}, {"libreoffice-styles.xml", 20}};
    std::vector<DocxStyleMap> maps;
    for (const auto& part : parts) {
        SCOPED_TRACE(part.file);
        auto bytes = testing::read_data_file(std::string("styles/") + part.file);
        // An empty file is reported as such here, and not as a part that fails to parse.
        ASSERT_FALSE(bytes.empty());
        testing::RecordingSink sink;
        auto parsed = parse_docx_styles(bytes, sink);
        // ASSERT ends the test on a failed parse, which keeps `maps` in step with `parts`.
        ASSERT_TRUE(parsed.ok()) << parsed.error().text();
        EXPECT_EQ(parsed.value().size(), part.styles);
        EXPECT_TRUE(sink.warnings.empty());
        maps.push_back(std::move(parsed).value());
    }
    // The rows index `maps` without a bounds check, so its size has to be certain first.
    ASSERT_EQ(maps.size(), 3u);
    struct Case {
        std::size_t part;  // index into parts
        const char* id;
        std::optional<std::uint8_t> level;
        std::optional<bool> bold;
        std::optional<bool> italic;
        // The size the style itself states, in points. Unlike the three fields before it, this one
        // is not looked up along the based-on chain.
        std::optional<double> font_size;
    };
    // Keeps the rows short; it converts to an empty optional of each type used in the table.
    const std::nullopt_t none = std::nullopt;
    // Levels end at 6, so Heading7 and Heading9 both give 6. A bold of none means that the whole
    // chain is silent about it, whereas TOCHeading has false because bold is written as off.
    const Case cases[] = {
        {0, "Heading1", 1, true, none, 16.0},
        {0, "Heading3", 3, true, none, 12.0},
        {0, "Heading4", 4, none, true, 12.0},
        {0, "Heading9", 6, none, none, 12.0},
        {0, "Title", none, true, none, 18.0},
        {0, "Subtitle", none, true, none, 15.0},   // bold from Title
        {0, "TOCHeading", none, false, none, none},  // outline level 9 is body text; bold off over Heading1's on
        {0, "Compact", none, none, none, none},
        {1, "Heading1", 1, true, none, 14.0},
        {1, "Heading2", 2, true, none, 13.0},
        {1, "Heading3", 3, true, none, none},
        {1, "Heading7", 6, none, true, none},
        {1, "Heading1Char", none, true, none, 14.0},  // "Heading 1 Char" is no heading name
        {1, "ListBullet", none, none, none, none},
        {1, "LightList-Accent1", none, none, none, none},
        {2, "Heading1", 1, true, none, 24.0},  // by its own name: its base "Heading" has no level
        {2, "Heading2", 2, true, none, 18.0},
        {2, "Heading3", 3, true, none, 14.0},
        {2, "Heading", none, none, none, 14.0},
        {2, "TextBody", none, none, none, none},
    };
    for (const auto& c : cases) {
        // The file is part of the trace because ids such as Heading1 occur in all three parts.
        SCOPED_TRACE(std::string(parts[c.part].file) + " " + c.id);
        const DocxStyleMap& styles = maps[c.part];
        auto found = styles.find(std::string_view(c.id));
        // The lookups below answer an unknown id with nullopt, so without this check a misspelt id
        // in a row of none could pass unnoticed.
        ASSERT_NE(found, styles.end());
        EXPECT_EQ(docx_style_heading_level(styles, c.id, 0), c.level);
        EXPECT_EQ(docx_style_bold(styles, c.id), c.bold);
        EXPECT_EQ(docx_style_italic(styles, c.id), c.italic);
        EXPECT_EQ(found->second.font_size, c.font_size);
    }
}

}  // namespace styles_test
}  // namespace zarn::docx
