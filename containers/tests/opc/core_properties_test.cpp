/*
 * Runs read_core_properties over small core-properties documents and compares the whole metadata
 * record. A body is wrapped by core_xml, parsed, and handed with its Expected values to
 * expect_metadata. Reading returns a record rather than a result, so damaged input shows up as
 * missing fields, and mismatched end tags are heard of through the sink.
 */
#include "containers/src/opc/core_properties.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zarn::containers {
namespace core_properties_test {

std::span<const std::uint8_t> as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Binds the cp, dc, dcterms and xsi prefixes that the bodies use. A case that needs another
// namespace redeclares the prefix on its own element.
constexpr std::string_view open_core =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
    R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" )"
    R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)";

std::string core_xml(std::string_view body) {
    return std::string(open_core) + std::string(body) + "</cp:coreProperties>";
}

// An empty initialiser leaves an optional field unset, so {} in a case means the field must be
// absent, not that it is an empty string.
struct Expected {
    std::optional<std::string> title;
    std::optional<std::string> author;
    std::optional<std::string> subject;
    std::optional<std::string> created;
    std::optional<std::string> modified;
    std::map<std::string, std::string> properties;
};

// Compares the fields the core properties can fill and also those they must leave alone: no
// producer and a page count of 0. The dc:creator text is expected in both author and creator,
// hence one expected value for the two.
void expect_metadata(const core::DocumentMetadata& metadata, const Expected& expected) {
    EXPECT_EQ(metadata.title, expected.title);
    EXPECT_EQ(metadata.author, expected.author);
    EXPECT_EQ(metadata.creator, expected.author);
    EXPECT_EQ(metadata.subject, expected.subject);
    EXPECT_EQ(metadata.creation_date, expected.created);
    EXPECT_EQ(metadata.modification_date, expected.modified);
    const std::map<std::string, std::string> properties(metadata.properties.begin(), metadata.properties.end());
    EXPECT_EQ(properties, expected.properties);
    EXPECT_FALSE(metadata.producer.has_value());
    EXPECT_EQ(metadata.page_count, 0u);
}

TEST(ReadCoreProperties, FieldsByLocalNameAndNamespace) {
    struct Case {
        std::string_view name;
        std::string xml;
        Expected expected;
    };
    // The revision in the first case has no place in the expected record, so a reader that began
    // to store it in the properties map would fail here. A +00:00 offset is rewritten as Z, while
    // a date that does not parse keeps its own text.
    const Case cases[] = {
        {"every field",
         core_xml("<dc:title>Quarterly &amp; annual</dc:title><dc:subject>Sales</dc:subject>"
                  "<dc:creator>Ada Lovelace</dc:creator><cp:keywords>k</cp:keywords>"
                  "<dc:description>About sales</dc:description><cp:lastModifiedBy>Grace</cp:lastModifiedBy>"
                  "<cp:revision>3</cp:revision><dcterms:created xsi:type=\"dcterms:W3CDTF\">2024-01-02T03:04:05Z"
                  "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">2024-02-03T04:05:06Z"
                  "</dcterms:modified>"),
         {"Quarterly & annual", "Ada Lovelace", "Sales", "2024-01-02T03:04:05Z", "2024-02-03T04:05:06Z",
          {{"description", "About sales"}, {"keywords", "k"}, {"lastModifiedBy", "Grace"}}}},
        {"dates in the common ISO 8601 form, a malformed one as written",
         core_xml("<dcterms:created>2024-01-02T03:04:05+00:00</dcterms:created>"
                  "<dcterms:modified>02/03/2024 04:05</dcterms:modified>"),
         {{}, {}, {}, "2024-01-02T03:04:05Z", "02/03/2024 04:05", {}}},
        {"keywords kept as written, only in the core-properties namespace",
         core_xml("<cp:keywords> sales; 2024, Q1 </cp:keywords><dc:keywords>not core</dc:keywords>"),
         {{}, {}, {}, {}, {}, {{"keywords", "sales; 2024, Q1"}}}},
        {"namespace decides, not the prefix",
         core_xml("<dc:title xmlns:dc=\"urn:not-dublin-core\">Wrong</dc:title>"
                  "<e:title xmlns:e=\"http://purl.org/dc/elements/1.1/\">Right</e:title>"
                  "<dc:created>not a term</dc:created><cp:creator>not dc</cp:creator>"),
         {"Right", {}, {}, {}, {}, {}}},
        {"trimmed, blank ignored, last text wins",
         core_xml("<dc:title>  First \n</dc:title><dc:title>\u3000Second\u00A0</dc:title><dc:title>  </dc:title>"
                  "<dc:subject></dc:subject>"),
         {"Second", {}, {}, {}, {}, {}}},
        {"CDATA and text after a child element are ignored",
         core_xml("<dc:title><![CDATA[hidden]]></dc:title><dc:subject>Kept<b/>Lost</dc:subject>"),
         {{}, {}, "Kept", {}, {}, {}}},
        {"malformed XML keeps what came before",
         core_xml("<dc:title>Early</dc:title><dc:subject>Late</dc:subject><dc:creator a=>x</dc:creator>"),
         {"Early", {}, "Late", {}, {}, {}}},
        {"invalid UTF-8 gives the empty record", core_xml("<dc:title>Caf\xE9</dc:title>"), {}},
        {"empty input", "", {}},
    };
    // The three damaged inputs differ. A syntax error ends the reading but keeps the title and
    // subject before it; a bad UTF-8 byte empties the record, even though the title's start tag
    // was fine; empty input gives the empty record too. In the trimming case the blank third title
    // does not erase "Second", and the ideographic and no-break spaces around that word are
    // stripped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_metadata(read_core_properties(as_bytes(c.xml)), c.expected);
    }
}

// A wrong end tag is a warning, not a stop: the title's text is kept and the subject after it is
// still read. Exactly one warning is expected, so the mismatch must not upset the closing tags
// that follow.
TEST(ReadCoreProperties, SinkHearsOfMismatchedEndTags) {
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    std::string xml = core_xml("<dc:title>T</dc:titel><dc:subject>S</dc:subject>");
    core::DocumentMetadata metadata = read_core_properties(as_bytes(xml), sink);
    EXPECT_EQ(metadata.title, "T");
    EXPECT_EQ(metadata.subject, "S");
    auto warnings = sink->take_warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message, "expected </dc:title>, got </dc:titel>");
}

}  // namespace core_properties_test
}  // namespace zarn::containers
