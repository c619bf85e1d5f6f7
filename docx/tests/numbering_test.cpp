/*
 * Checks how numbering definitions are parsed and how a list's kind and start number are then
 * looked up. A lookup goes from a numbering instance to its abstract definition and the level in
 * it, with the instance's overrides on top, so most tests parse a part and compare a short text
 * built from both lookups. Other tests look at the parsed levels themselves, at the limits, at the
 * error texts and at parts written by real programs. Unlike the notes parsers, this one returns an
 * error for malformed XML, so parsing must be checked before the result is used.
 */
#include "docx/src/numbering.h"

#include "core/src/format.h"
#include "docx/tests/wordml_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::docx {
namespace numbering_test {

using testing::part_bytes;

std::string numbering_part(std::string_view body, std::string_view ns = testing::transitional_ns) {
    return testing::wordml_part("numbering", body, ns);
}

struct Parsed {
    DocxNumbering numbering;
    std::vector<core::Warning> warnings;
};

// Parses a part that should be well formed. A failure is recorded with its error text and an empty
// result is returned, so that value() is never called on an error; ASSERT_TRUE can't be used
// because it needs a function returning void.
Parsed parse_ok(const std::string& xml) {
    testing::RecordingSink sink;
    auto parsed = parse_docx_numbering(part_bytes(xml), sink);
    EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error().text());
    if (!parsed.ok())
        return {};
    return {std::move(parsed).value(), sink.warnings};
}

// An abstract definition with one level per format, ilvl 0, 1, ...; an
// empty format leaves w:numFmt out.
std::string abstract_num(std::string_view id, std::vector<std::string_view> formats) {
    std::string xml = core::format(R"(<w:abstractNum w:abstractNumId="{}">)", id);
    for (std::size_t i = 0; i < formats.size(); ++i) {
        // The start is always ilvl plus one, so the number in a lookup tells which level answered:
        // level 3 gives "/4". It also differs from the default of 1 on all levels but the first.
        xml += core::format(R"(<w:lvl w:ilvl="{}"><w:start w:val="{}"/>)", i, i + 1);
        if (!formats[i].empty())
            xml += core::format(R"(<w:numFmt w:val="{}"/>)", formats[i]);
        xml += R"(<w:lvlText w:val="%1."/></w:lvl>)";
    }
    return xml + "</w:abstractNum>";
}

// "kind/start" of a lookup: "ordered/1", "unordered/3", "-/1".
std::string lookup(const DocxNumbering& numbering, std::string_view num_id, std::uint8_t level) {
    // The kind is optional, and "-" stands for none. The start always has a value and falls back
    // to 1, so "-/1" means that nothing was found, while "-/9" means a start without a known
    // format.
    auto kind = docx_list_kind(numbering, num_id, level);
    std::string text = !kind ? "-" : *kind == DocxListKind::Ordered ? "ordered" : "unordered";
    return core::format("{}/{}", text, docx_list_start(numbering, num_id, level));
}

TEST(DocxListKind, FormatsAndOverridesDecideKindAndStart) {
    // Instance 1 uses definition 10 unchanged, and 2 uses the irregular definition 20. Instance 3
    // overrides levels of 10, once inside w:lvl and otherwise directly. Instances 4 and 5 lead to
    // no definition, 6 overrides one level twice, 7 repeats w:abstractNumId without a value, and
    // the last has no id at all.
    std::string xml = numbering_part(
        abstract_num("10", {"bullet", "decimal", "lowerRoman", "none", "", "Bullet", "chicago"}) +
        R"(<w:abstractNum w:abstractNumId="20"><w:lvl w:ilvl="0"><w:start w:val="0"/><w:numFmt/></w:lvl>)"
        R"(<w:lvl w:ilvl="1"><w:numFmt w:val="bullet"/><w:start w:val="+7"/><w:start w:val="x"/></w:lvl>)"
        R"(<w:lvl w:ilvl="1"><w:numFmt w:val="decimal"/><w:start w:val="3"/></w:lvl>)"
        R"(<w:lvl w:ilvl="2"><w:pPr><w:numFmt w:val="bullet"/></w:pPr></w:lvl></w:abstractNum>)"
        R"(<w:num w:numId="1"><w:abstractNumId w:val="10"/></w:num>)"
        R"(<w:num w:numId="2"><w:abstractNumId w:val="20"/></w:num>)"
        R"(<w:num w:numId="3"><w:abstractNumId w:val="10"/>)"
        R"(<w:lvlOverride w:ilvl="1"><w:lvl w:ilvl="1"><w:numFmt w:val="bullet"/></w:lvl></w:lvlOverride>)"
        R"(<w:lvlOverride w:ilvl="2"><w:startOverride w:val="5"/></w:lvlOverride>)"
        R"(<w:lvlOverride w:ilvl="0"><w:startOverride w:val="4"/><w:numFmt w:val="decimal"/></w:lvlOverride>)"
        R"(<w:lvlOverride w:ilvl="8"><w:startOverride w:val="9"/></w:lvlOverride></w:num>)"
        R"(<w:num w:numId="4"><w:abstractNumId w:val="99"/></w:num>)"
        R"(<w:num w:numId="5"/>)"
        R"(<w:num w:numId="6"><w:abstractNumId w:val="10"/>)"
        R"(<w:lvlOverride w:ilvl="0"><w:startOverride w:val="2"/></w:lvlOverride>)"
        R"(<w:lvlOverride w:ilvl="0"><w:startOverride w:val="6"/></w:lvlOverride></w:num>)"
        R"(<w:num w:numId="7"><w:abstractNumId w:val="10"/><w:abstractNumId/></w:num>)"
        R"(<w:num><w:abstractNumId w:val="10"/></w:num>)");
    Parsed parsed = parse_ok(xml);
    EXPECT_TRUE(parsed.warnings.empty());
    struct Case {
        const char* name;
        const char* num_id;
        std::uint8_t level;
        const char* expected;
    };
    // Two traces. Instance 2, level 1: the first w:lvl reads "+7" as 7, the unreadable "x" leaves
    // it alone, and the second w:lvl with the same ilvl is ignored, giving "unordered/7". Instance
    // 3, level 1: the override brings only a bullet format, so the start 2 still comes from
    // definition 10, giving "unordered/2". Format and start are thus overridden separately. Only
    // "bullet" and "none" count as unordered; "Bullet" in another case is ordered like any unknown
    // format.
    const Case cases[] = {
        {"bullet", "1", 0, "unordered/1"},
        {"decimal", "1", 1, "ordered/2"},
        {"lowerRoman", "1", 2, "ordered/3"},
        {"none", "1", 3, "unordered/4"},
        {"no w:numFmt is decimal", "1", 4, "ordered/5"},
        {"formats compare exactly", "1", 5, "ordered/6"},
        {"any other format", "1", 6, "ordered/7"},
        {"a level the definition lacks", "1", 7, "-/1"},
        {"w:numFmt without a value keeps decimal; start 0 stays 0", "2", 0, "ordered/0"},
        {"two levels with one ilvl: the first counts", "2", 1, "unordered/7"},
        {"properties at any depth inside the level", "2", 2, "unordered/1"},
        {"an override's format wins", "3", 1, "unordered/2"},
        {"an override with only a start", "3", 2, "ordered/5"},
        {"an override's format and start", "3", 0, "ordered/4"},
        {"an override for a level the definition lacks gives its start only", "3", 8, "-/9"},
        {"a level without override", "3", 3, "unordered/4"},
        {"an undefined abstract definition", "4", 0, "-/1"},
        {"an instance without abstract id", "5", 0, "-/1"},
        {"a later override of a level replaces the earlier", "6", 0, "unordered/6"},
        {"w:abstractNumId without a value keeps the earlier", "7", 0, "unordered/1"},
        {"an undefined instance", "8", 0, "-/1"},
        {"ids compare exactly", "01", 0, "-/1"},
        {"an instance without w:numId is not kept", "", 0, "-/1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lookup(parsed.numbering, c.num_id, c.level), c.expected);
    }
    // Instances 1 to 7 are kept, among them those whose definition is undefined or not named; the
    // one without w:numId is not.
    EXPECT_EQ(parsed.numbering.nums.size(), 7u);
    EXPECT_EQ(lookup(DocxNumbering{}, "1", 0), "-/1");
}

TEST(ParseDocxNumbering, LevelsKeptAndDropped) {
    struct Case {
        const char* name;
        std::string levels;  // the contents of w:abstractNum "A"
        const char* kept;    // ilvl:num_fmt:start:lvl_text of each level kept
    };
    std::string twelve;
    for (int i = 0; i < 12; ++i)
        twelve += core::format(R"(<w:lvl w:ilvl="{}"/>)", i);
    // A level is kept if its ilvl can be read and is below nine. The value 300, a missing or empty
    // one and "-1" drop the level, while "+2" reads as 2. An empty w:lvlText is kept as an empty
    // string, shown as '', unlike an absent one, shown as "-". The largest start that fits is 2^64
    // - 1, or 18446744073709551615; one more doesn't fit and leaves the default 1.
    const Case cases[] = {
        {"twelve levels keep the first nine", twelve,
         "0:decimal:1:- 1:decimal:1:- 2:decimal:1:- 3:decimal:1:- 4:decimal:1:- 5:decimal:1:- 6:decimal:1:- "
         "7:decimal:1:- 8:decimal:1:-"},
        {"unreadable ilvl values are dropped and do not count",
         R"(<w:lvl w:ilvl="300"><w:numFmt w:val="bullet"/></w:lvl><w:lvl><w:start w:val="4"/></w:lvl>)"
         R"(<w:lvl w:ilvl=""/><w:lvl w:ilvl="-1"/><w:lvl w:ilvl="+2"><w:lvlText w:val=""/></w:lvl>)",
         "2:decimal:1:''"},
        {"a level nested in a dropped one is a level",
         R"(<w:lvl w:ilvl="x"><w:lvl w:ilvl="3"><w:start w:val="18446744073709551615"/></w:lvl></w:lvl>)",
         "3:decimal:18446744073709551615:-"},
        {"a start past 64 bits keeps the default",
         R"x(<w:lvl w:ilvl="0"><w:start w:val="18446744073709551616"/><w:lvlText w:val="%1)"/></w:lvl>)x",
         "0:decimal:1:'%1)'"},
        {"levels in another namespace are not levels",
         R"(<o:lvl xmlns:o="urn:other" w:ilvl="0"/><w:lvl w:ilvl="1"><o:numFmt xmlns:o="urn:other" w:val="bullet"/></w:lvl>)",
         "1:decimal:1:-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed parsed = parse_ok(numbering_part(R"(<w:abstractNum w:abstractNumId="A">)" + c.levels + "</w:abstractNum>"));
        EXPECT_TRUE(parsed.warnings.empty());
        auto found = parsed.numbering.abstract_nums.find(std::string_view("A"));
        // Asserted, because the iterator is dereferenced just below.
        ASSERT_NE(found, parsed.numbering.abstract_nums.end());
        EXPECT_EQ(found->second.abstract_num_id, "A");
        std::string kept;
        // Converting ilvl to unsigned makes it print as a decimal number.
        for (const DocxLevel& level : found->second.levels)
            kept += core::format("{}{}:{}:{}:{}", kept.empty() ? "" : " ", unsigned(level.ilvl), level.num_fmt,
                                 level.start, level.lvl_text ? "'" + *level.lvl_text + "'" : "-");
        EXPECT_EQ(kept, c.kept);
    }
}

TEST(ParseDocxNumbering, DefinitionsByNamespaceAtAnyDepth) {
    struct Case {
        const char* name;
        std::string xml;
        const char* expected;  // lookup of num "1", level 0
    };
    // Elements are recognised by namespace, so the strict URI and an unprefixed default namespace
    // work, and the prefix w bound to another URI does not. When ids repeat, the later one wins
    // for both kinds: instance 1 first names the undefined 9 and then 0, and definition 0 turns
    // from bullet to decimal, giving "ordered/1". A missing abstract id and an empty one differ:
    // the former drops the definition, the latter can be looked up by "".
    const Case cases[] = {
        {"strict namespace",
         numbering_part(abstract_num("0", {"bullet"}) + R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)",
                        testing::strict_ns),
         "unordered/1"},
        {"default namespace, no prefix",
         R"(<numbering xmlns="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
         R"(<abstractNum abstractNumId="0"><lvl ilvl="0"><numFmt val="upperLetter"/><start val="3"/></lvl></abstractNum>)"
         R"(<num numId="1"><abstractNumId val="0"/></num></numbering>)",
         "ordered/3"},
        {"definitions wrapped in other elements",
         numbering_part("<w:x><w:y>" + abstract_num("0", {"bullet"}) +
                        R"(</w:y><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num></w:x>)"),
         "unordered/1"},
        {"a later definition with the same id replaces the earlier",
         numbering_part(abstract_num("0", {"bullet"}) + abstract_num("0", {"decimal"}) +
                        R"(<w:num w:numId="1"><w:abstractNumId w:val="9"/></w:num>)"
                        R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)"),
         "ordered/1"},
        {"elements of another namespace are not definitions",
         R"(<w:numbering xmlns:w="urn:other"><w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"/></w:abstractNum>)"
         R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num></w:numbering>)",
         "-/1"},
        {"an abstract definition without id is not kept, its levels are no one's",
         numbering_part(R"(<w:abstractNum><w:lvl w:ilvl="0"><w:numFmt w:val="bullet"/></w:lvl></w:abstractNum>)"
                        R"(<w:num w:numId="1"><w:abstractNumId w:val=""/></w:num>)"),
         "-/1"},
        {"an empty abstract id is an id",
         numbering_part(abstract_num("", {"bullet"}) + R"(<w:num w:numId="1"><w:abstractNumId w:val=""/></w:num>)"),
         "unordered/1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed parsed = parse_ok(c.xml);
        EXPECT_EQ(lookup(parsed.numbering, "1", 0), c.expected);
        EXPECT_TRUE(parsed.warnings.empty());
    }
}

// Each definition past the limit is dropped and reported by itself: two surplus instances give two
// warnings. Exactly the limit gives none. This is unlike notes and comments, where parsing stops
// with one warning.
TEST(ParseDocxNumbering, DefinitionsPastTheLimitsAreDroppedWithOneWarningEach) {
    struct Case {
        const char* element;  // "num" or "abstractNum"
        std::size_t count;
        std::size_t warnings;
        const char* kind;
        const char* message;
    };
    const Case cases[] = {
        {"num", max_nums, 0, "", ""},
        {"num", max_nums + 2, 2, "DocxMaxNums", "numbering definition limit (10000) exceeded"},
        {"abstractNum", max_abstract_nums + 1, 1, "DocxMaxAbstractNums", "abstract numbering limit (10000) exceeded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(core::format("{} {}", c.element, c.count));
        bool nums = std::string_view(c.element) == "num";
        // Each abstract definition holds a w:num "inner-N": the part's walk
        // would find it in a dropped definition that was not skipped whole.
        std::string body;
        for (std::size_t i = 0; i < c.count; ++i) {
            std::string inner = core::format(R"(<w:num w:numId="inner-{}"/>)", i);
            body += nums ? core::format(R"(<w:num w:numId="{}"><w:abstractNumId w:val="A"/></w:num>)", i)
                         : core::format(R"(<w:abstractNum w:abstractNumId="{}">{}</w:abstractNum>)", i, inner);
        }
        // The definition that the instances name comes after them all, so the link has to be
        // resolved at lookup and not while an instance is read. It also shows that parsing goes on
        // after instances have been dropped.
        if (nums)
            body += R"(<w:abstractNum w:abstractNumId="A"><w:lvl w:ilvl="0"><w:numFmt w:val="bullet"/></w:lvl></w:abstractNum>)";
        Parsed parsed = parse_ok(numbering_part(body));
        ASSERT_EQ(parsed.warnings.size(), c.warnings);
        for (const auto& warning : parsed.warnings) {
            EXPECT_EQ(warning.kind.custom_name, c.kind);
            EXPECT_EQ(warning.message, c.message);
        }
        if (nums) {
            EXPECT_EQ(parsed.numbering.nums.size(), max_nums);
            // Ids count from 0, so the last one kept is max_nums - 1 and the first one dropped is
            // max_nums. Checking both ends shows that the earlier definitions are the ones that
            // stay.
            EXPECT_EQ(lookup(parsed.numbering, "0", 0), "unordered/1");
            EXPECT_EQ(lookup(parsed.numbering, core::format("{}", max_nums - 1), 0), "unordered/1");
            EXPECT_EQ(parsed.numbering.nums.count(core::format("{}", max_nums)), 0u);
        } else {
            EXPECT_EQ(parsed.numbering.abstract_nums.size(), max_abstract_nums);
            EXPECT_EQ(parsed.numbering.abstract_nums.count(core::format("{}", max_abstract_nums)), 0u);
            // No inner instance may appear, neither from the dropped definition nor from those
            // that were kept.
            EXPECT_EQ(parsed.numbering.nums.size(), 0u);
        }
    }
}

TEST(ParseDocxNumbering, MalformedPartsFailWithWhereTheyFailed) {
    struct Case {
        const char* name;
        std::string xml;
        const char* context;  // the outermost context of the error text
    };
    // Each input breaks at an attribute without a value, except the first, where a lone lead byte
    // makes the text invalid UTF-8. Some inputs are left unclosed, which doesn't matter since the
    // error comes first. The innermost element being parsed gives the context: a failure in w:lvl
    // starts with "parsing w:lvl: " even though w:abstractNum surrounds it.
    const Case cases[] = {
        {"not UTF-8", "<w:numbering>\xc3</w:numbering>", "initializing XML parser for numbering.xml: "},
        {"between definitions", numbering_part("<w:x a=/>"), "parsing numbering.xml: "},
        {"inside w:abstractNum", numbering_part(R"(<w:abstractNum w:abstractNumId="0"><w:x a=/></w:abstractNum>)"),
         "parsing w:abstractNum: "},
        {"inside w:lvl", numbering_part(R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:x a=/>)"),
         "parsing w:lvl: "},
        {"inside w:num", numbering_part(R"(<w:num w:numId="0"><w:x a=/></w:num>)"), "parsing w:num: "},
        {"inside w:lvlOverride", numbering_part(R"(<w:num w:numId="0"><w:lvlOverride w:ilvl="0"><w:x a=/>)"),
         "parsing w:lvlOverride: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::RecordingSink sink;
        auto parsed = parse_docx_numbering(part_bytes(c.xml), sink);
        ASSERT_FALSE(parsed.ok());
        // rfind with position 0 can match only at the very start, so this tests for a prefix and
        // leaves the parser's own message after it open.
        EXPECT_EQ(parsed.error().text().rfind(c.context, 0), 0u) << parsed.error().text();
    }
}

// The numbering parts that make_parts.sh kept. Its document has a bulleted
// list and a list numbered from 3: pandoc numbers them 1001 and 1002,
// LibreOffice 1 and 2; python-docx links its list styles to numbering 1
// (List Bullet) and 5 (List Number) instead.
TEST(ParseDocxNumbering, PartsOfThreeWriters) {
    struct Case {
        const char* file;
        std::size_t abstract_nums;
        std::size_t nums;
        std::vector<std::pair<const char*, const char*>> lookups;  // num id at level 0, kind/start
    };
    // The lists numbered from 3 show as "ordered/3". The python-docx part has nine instances and
    // no number 10, so that lookup gives "-/1".
    const Case cases[] = {
        {"pandoc-numbering.xml", 3, 3, {{"1001", "unordered/1"}, {"1002", "ordered/3"}, {"1000", "unordered/1"}}},
        {"libreoffice-numbering.xml", 3, 3, {{"1", "unordered/1"}, {"2", "ordered/3"}, {"3", "unordered/1"}}},
        {"python-docx-numbering.xml", 9, 9, {{"1", "unordered/1"}, {"5", "ordered/1"}, {"10", "-/1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto bytes = testing::read_data_file(std::string("styles/") + c.file);
        // An empty result would mean that the data file was not read; stopping here keeps that
        // apart from a parsing failure.
        ASSERT_FALSE(bytes.empty());
        testing::RecordingSink sink;
        auto parsed = parse_docx_numbering(bytes, sink);
        ASSERT_TRUE(parsed.ok()) << parsed.error().text();
        EXPECT_TRUE(sink.warnings.empty());
        EXPECT_EQ(parsed.value().abstract_nums.size(), c.abstract_nums);
        EXPECT_EQ(parsed.value().nums.size(), c.nums);
        for (const auto& [num_id, expected] : c.lookups)
            EXPECT_EQ(lookup(parsed.value(), num_id, 0), expected) << num_id;
    }
}

}  // namespace numbering_test
}  // namespace zarn::docx
