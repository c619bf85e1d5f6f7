/*
 * Feeds relationships XML to the parser and checks both the list it returns and the warnings it
 * leaves in the sink. A malformed element costs only itself and a warning, and a part with too
 * many elements is cut at a cap. Broken XML, by contrast, fails the whole parse with the reader's
 * own message. The helpers wrap a body in the root element, view it as bytes and turn warnings
 * into comparable pairs.
 */
#include "containers/src/opc/relationship.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zarn::containers {
namespace relationship_test {

// The span borrows the text, so the string behind it must live until parsing is done; callers keep
// it in a local variable.
std::span<const std::uint8_t> as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The body goes in as it stands, without escaping, so it must already be XML.
std::string rels(std::string_view body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           std::string(body) + "</Relationships>";
}

struct Seen {
    std::string kind;
    std::string message;
    bool operator==(const Seen&) const = default;
};

// Turns the sink's warnings into pairs and checks on the way what they have in common: no offset
// and the level Warning. The tables therefore list only kind and message.
std::vector<Seen> seen(core::DiagnosticsCollector& sink) {
    std::vector<Seen> out;
    for (const core::Warning& warning : sink.take_warnings()) {
        EXPECT_FALSE(warning.offset.has_value());
        EXPECT_EQ(warning.level, core::WarningLevel::Warning);
        out.push_back({std::string(core::warning_kind_name(warning.kind)), warning.message});
    }
    return out;
}

TEST(ParseRelationships, KeepsWellFormedAndDropsMalformedOnes) {
    struct Case {
        std::string_view name;
        std::string body;
        std::vector<Relationship> relationships;
        // Equal messages are folded into one: the two elements without a usable Id give a single
        // entry with "(repeated 2 times)". Those for x and y name their Id, so they stay separate,
        // and five dropped elements lead to four warnings.
        std::vector<Seen> warnings;
    };
    const std::string type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
    const Case cases[] = {
        {"document order, duplicate ids kept",
         R"(<Relationship Id="rId2" Type="t2" Target="b.xml"/><Relationship Id="rId1" Type=")" + type +
             R"(" Target="media/image1.png"/><Relationship Id="rId2" Type="t3" Target="c.xml"/>)",
         {{"rId2", "t2", "b.xml", false}, {"rId1", type, "media/image1.png", false}, {"rId2", "t3", "c.xml", false}},
         {}},
        {"target mode external in any case, anything else internal",
         R"(<Relationship Id="a" Type="t" Target="http://x.test/" TargetMode="External"/>)"
         R"(<Relationship Id="b" Type="t" Target="y" TargetMode="EXTERNAL"/>)"
         R"(<Relationship Id="c" Type="t" Target="z" TargetMode="Externally"/>)"
         R"(<Relationship Id="d" Type="t" Target="w" TargetMode="Internal"/>)",
         {{"a", "t", "http://x.test/", true}, {"b", "t", "y", true}, {"c", "t", "z", false}, {"d", "t", "w", false}},
         {}},
        {"an empty target is kept; values decoded and normalised",
         "<Relationship Id=\"e\" Type=\"t\" Target=\"\"/>"
         "<Relationship Id=\"f\" Type=\"t\" Target=\"a&amp;b\tc.xml\"/>",
         {{"e", "t", "", false}, {"f", "t", "a&b c.xml", false}},
         {}},
        {"missing or empty Id, Type, missing Target",
         R"(<Relationship Type="t" Target="a"/><Relationship Id="" Type="t" Target="a"/>)"
         R"(<Relationship Id="x" Target="a"/><Relationship Id="y" Type="" Target="a"/>)"
         R"(<Relationship Id="z" Type="t"/><Relationship Id="ok" Type="t" Target="a"/>)",
         {{"ok", "t", "a", false}},
         {{"OpcMalformedRelationship", "Relationship element missing or empty Id attribute (repeated 2 times)"},
          {"OpcMalformedRelationship", "Relationship x missing or empty Type attribute"},
          {"OpcMalformedRelationship", "Relationship y missing or empty Type attribute"},
          {"OpcMalformedRelationship", "Relationship z missing Target attribute"}}},
        {"matched by local name at any depth and prefix; other elements ignored",
         R"(<p:Relationship xmlns:p="urn:other" Id="p1" Type="t" Target="a"/><wrap><Relationship Id="w1")"
         R"( Type="t" Target="b"></Relationship></wrap><Relationships2 Id="no" Type="t" Target="c"/>)",
         {{"p1", "t", "a", false}, {"w1", "t", "b", false}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own sink, or warnings from an earlier case would show up in the next
        // comparison.
        core::DiagnosticsCollector sink;
        std::string xml = rels(c.body);
        auto parsed = parse_relationships(as_bytes(xml), sink);
        ASSERT_TRUE(parsed.ok()) << parsed.error().text();
        EXPECT_EQ(parsed.value(), c.relationships);
        EXPECT_EQ(seen(sink), c.warnings);
    }
}

TEST(ParseRelationships, CapsOnePartAtTenThousand) {
    struct Case {
        std::size_t written;
        std::size_t kept;
        std::size_t warnings;
    };
    // The cap is inclusive: 10,000 elements pass without a warning. One more gives one warning,
    // and 500 more still give just one, so the cap is reported once per part.
    const Case cases[] = {{10'000, 10'000, 0}, {10'001, 10'000, 1}, {10'500, 10'000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        std::string body;
        // A malformed relationship past the cap is dropped silently: the cap
        // comes before the attributes are looked at.
        for (std::size_t i = 0; i < c.written; ++i)
            body += i == 10'000 ? "<Relationship/>"
                                : "<Relationship Id=\"r" + std::to_string(i) + "\" Type=\"t\" Target=\"x\"/>";
        core::DiagnosticsCollector sink;
        std::string xml = rels(body);
        auto parsed = parse_relationships(as_bytes(xml), sink);
        ASSERT_TRUE(parsed.ok());
        // Must come before back(), which is not allowed on an empty vector.
        ASSERT_EQ(parsed.value().size(), c.kept);
        // Ids count from r0, so r9999 as the last one shows that the first 10,000 were kept, in
        // order.
        EXPECT_EQ(parsed.value().back().id, "r9999");
        auto warnings = seen(sink);
        ASSERT_EQ(warnings.size(), c.warnings);
        if (c.warnings) {
            EXPECT_EQ(warnings[0], (Seen{"OpcRelationshipLimit",
                                         ".rels parse: 10000 relationship cap hit, further entries ignored"}));
        }
    }
}

TEST(ParseRelationships, ReaderErrorsPassUnchanged) {
    core::DiagnosticsCollector sink;
    // The '<' inside the Target value is the offending byte. Before it stand 15 bytes of root tag,
    // 13 of "<Relationship", 7 for Id, 9 for Type and 9 up to the opening quote, which gives
    // offset 53.
    auto parsed = parse_relationships(as_bytes("<Relationships><Relationship Id='a' Type='t' Target='<'/>"), sink);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().text(),
              "XML error: at offset 53: illegal '<' in attribute value for 'Target'\n"
              "  while parsing <Relationship>");
}

}  // namespace relationship_test
}  // namespace zarn::containers
