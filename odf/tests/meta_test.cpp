/*
 * Checks how parse_odf_manifest picks a document kind and how parse_odf_meta fills a
 * DocumentMetadata. Each test walks a table of named cases, and SCOPED_TRACE adds the case name to
 * a failure. Manifest XML is put together by `entry` and `manifest_part`; the meta cases go
 * through `parse_meta` and are compared with records made by `metadata_where`. The failure tests
 * call the parsers directly to reach the error's context list. PrintTo stands in zarn::core
 * because GoogleTest finds it by argument-dependent lookup on the record's type.
 */
#include "odf/src/meta.h"

#include "core/src/format.h"
#include "odf/tests/odf_xml.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::core {

// Readable failures: the text fields and properties by name. Static, so that
// other test files may print the record their own way.
static void PrintTo(const DocumentMetadata& metadata, std::ostream* out) {
    // The table holds pointers, so no optional is copied; they stay valid because `metadata`
    // outlives the loop.
    const std::pair<std::string_view, const std::optional<std::string>*> fields[] = {
        {"title", &metadata.title},
        {"author", &metadata.author},
        {"subject", &metadata.subject},
        {"creator", &metadata.creator},
        {"producer", &metadata.producer},
        {"creation_date", &metadata.creation_date},
        {"modification_date", &metadata.modification_date},
    };
    *out << "{ ";
    for (const auto& [name, value] : fields) {
        // `value` points to an optional, so one star reaches the optional and two reach its
        // string. Absent fields are left out, which keeps an absent title distinct from an empty
        // one, printed as title="". PrintToString quotes and escapes the text, so stray spaces and
        // line breaks show up in a failure.
        if (*value)
            *out << name << "=" << ::testing::PrintToString(**value) << " ";
    }
    for (const auto& [key, value] : metadata.properties)
        *out << key << "=" << ::testing::PrintToString(value) << " ";
    *out << "page_count=" << metadata.page_count << " }";
}

}  // namespace zarn::core

namespace zarn::odf {
namespace meta_test {

using core::DocumentMetadata;
using testing::odf_bytes;
using testing::odf_meta_part;

constexpr std::string_view manifest_ns = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";

// `entries` goes into the root as raw markup, which lets a case add unprefixed or malformed
// elements. Only the manifest prefix is bound, so an unprefixed element is in no namespace.
std::string manifest_part(std::string_view entries) {
    return core::format("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<manifest:manifest xmlns:manifest=\"{}\" manifest:version=\"1.2\">{}</manifest:manifest>",
                        manifest_ns, entries);
}

// Both values are inserted without escaping or checking, so a byte such as \xfe reaches the parser
// unchanged.
std::string entry(std::string_view path, std::string_view media_type) {
    return core::format("<manifest:file-entry manifest:full-path=\"{}\" manifest:media-type=\"{}\"/>", path, media_type);
}

constexpr std::string_view odt_type = "application/vnd.oasis.opendocument.text";
constexpr std::string_view ods_type = "application/vnd.oasis.opendocument.spreadsheet";
constexpr std::string_view odp_type = "application/vnd.oasis.opendocument.presentation";

// An entry is the root only when its path is exactly "/", and a later root replaces the earlier
// answer even if it yields no kind: a spreadsheet root followed by "application/x-other" gives
// nullopt. Entries are accepted without the manifest namespace too, as the unprefixed presentation
// entry shows.
TEST(ParseOdfManifest, TheLastRootEntryNamesTheKind) {
    struct Case {
        std::string_view name;
        std::string entries;
        // nullopt means that the manifest was read but names none of the three kinds. That is a
        // result and not an error, since the loop requires ok() for every case.
        std::optional<OdfKind> kind;
    };
    const Case cases[] = {
        {"text", entry("/", odt_type) + entry("content.xml", "text/xml"), OdfKind::Text},
        {"spreadsheet", entry("content.xml", "text/xml") + entry("/", ods_type), OdfKind::Spreadsheet},
        {"presentation", entry("/", odp_type), OdfKind::Presentation},
        {"text template", entry("/", "application/vnd.oasis.opendocument.text-template"), std::nullopt},
        {"later root of another type", entry("/", ods_type) + entry("/", "application/x-other"), std::nullopt},
        {"later root without a type", entry("/", ods_type) + "<manifest:file-entry manifest:full-path=\"/\"/>",
         std::nullopt},
        {"later root decides", entry("/", odt_type) + entry("/", odp_type), OdfKind::Presentation},
        {"other paths change nothing", entry("/", ods_type) + entry("./", odt_type) + entry("", odt_type) +
                                           entry(" /", odt_type) + "<manifest:file-entry manifest:media-type=\"" +
                                           std::string(odt_type) + "\"/>",
         OdfKind::Spreadsheet},
        {"dot-slash is not the root", entry("./", ods_type), std::nullopt},
        {"empty path is not the root", entry("", ods_type), std::nullopt},
        {"media type compared exactly", entry("/", std::string(odt_type) + " "), std::nullopt},
        {"entry in no namespace", "<file-entry full-path=\"/\" media-type=\"" + std::string(odp_type) + "\"/>",
         OdfKind::Presentation},
        {"no entries", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string xml = manifest_part(c.entries);
        auto parsed = parse_odf_manifest(odf_bytes(xml));
        // ASSERT guards the value() call below and leaves the whole test, so the cases after a
        // failed parse do not run.
        ASSERT_TRUE(parsed.ok()) << parsed.error().text();
        EXPECT_EQ(parsed.value(), c.kind);
    }
}

TEST(ParseOdfManifest, XmlFailuresCarryTheirContext) {
    struct Case {
        std::string_view name;
        std::string xml;
        std::string_view context;
    };
    // The two cases fail at different stages. \xfe cannot occur in UTF-8, so the reader is never
    // set up; the unquoted value in `<a b=c/>` is found only while reading, and the good root
    // entry before it does not save the result.
    const Case cases[] = {
        {"invalid UTF-8", manifest_part(entry("/", "\xfe")), "initializing XML parser for manifest.xml"},
        {"malformed", manifest_part(entry("/", odt_type) + "<a b=c/>"), "parsing manifest.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parse_odf_manifest(odf_bytes(c.xml));
        ASSERT_FALSE(parsed.ok());
        // The whole list is compared, so a second context entry would fail the test as well as a
        // wrong one.
        EXPECT_EQ(parsed.error().context(), std::vector<std::string>{std::string(c.context)});
    }
}

// A default record changed by `set`.
template <class Set>
DocumentMetadata metadata_where(Set set) {
    // Starting from the defaults lets a case name only the fields it expects to be set.
    DocumentMetadata metadata;
    set(metadata);
    return metadata;
}

// Reports a failed parse itself, so callers need no check of their own. The default record
// returned then can still equal the expected one in cases that expect `{}`, which leaves this
// EXPECT as the only sign of the failure.
DocumentMetadata parse_meta(const std::string& xml) {
    auto parsed = parse_odf_meta(odf_bytes(xml));
    EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error().text());
    return parsed.ok() ? std::move(parsed).value() : DocumentMetadata{};
}

// An expected `{}` means that nothing was taken from the XML. Unlike manifest entries, these
// children must be in the right namespace and directly under office:meta. Trimming removes outer
// whitespace only, so a line break inside a title survives. A subject joins its own text around a
// child element: "Budget " and "plan" give "Budget plan", without the span's "draft".
TEST(ParseOdfMeta, DirectChildrenOfMetaFillTheRecord) {
    struct Case {
        std::string_view name;
        std::string xml;
        DocumentMetadata expected;
    };
    const Case cases[] = {
        {"every field",
         odf_meta_part("<meta:generator>Writer</meta:generator><dc:title>Report</dc:title>"
                       "<dc:subject>Budget</dc:subject><dc:creator>Ann</dc:creator>"
                       "<meta:initial-creator>Bob</meta:initial-creator><dc:description>d</dc:description>"
                       "<dc:language>en</dc:language><meta:creation-date>2024-01-02T03:04:05</meta:creation-date>"
                       "<dc:date>2024-02-03T04:05:06.7</dc:date><meta:document-statistic meta:page-count=\"3\"/>"),
         metadata_where([](DocumentMetadata& m) {
             // The generator, description, language and page count in the XML have no counterpart
             // here: the record is expected to keep its defaults for them.
             m.title = "Report";
             m.author = "Bob";
             m.subject = "Budget";
             m.creator = "Bob";
             // dc:creator goes to this property because an initial creator is present and takes
             // both `author` and `creator`.
             m.properties["lastModifiedBy"] = "Ann";
             m.creation_date = "2024-01-02T03:04:05";
             // The fraction of a second is kept, and a date without a zone gets none added.
             m.modification_date = "2024-02-03T04:05:06.7";
         })},
        {"dates with a zone in the common form",
         odf_meta_part("<meta:creation-date>2024-01-02T03:04:05+00:00</meta:creation-date>"
                       "<dc:date>2024-02-03T04:05:06-0500</dc:date>"),
         metadata_where([](DocumentMetadata& m) {
             // A zero offset is rewritten as Z, while -0500 below only gains its colon.
             m.creation_date = "2024-01-02T03:04:05Z";
             m.modification_date = "2024-02-03T04:05:06-05:00";
         })},
        {"title on two lines is trimmed", odf_meta_part("<dc:title>\n    Annual report\n    2024\n  </dc:title>"),
         metadata_where([](DocumentMetadata& m) { m.title = "Annual report\n    2024"; })},
        {"blank title stays absent", odf_meta_part("<dc:title>  \n </dc:title>"), {}},
        {"second title wins", odf_meta_part("<dc:title>First</dc:title><dc:title>Second</dc:title>"),
         metadata_where([](DocumentMetadata& m) { m.title = "Second"; })},
        {"blank second title keeps the first", odf_meta_part("<dc:title>First</dc:title><dc:title> </dc:title>"),
         metadata_where([](DocumentMetadata& m) { m.title = "First"; })},
        {"the initial creator is the author",
         odf_meta_part("<meta:initial-creator>Bob</meta:initial-creator>"), metadata_where([](DocumentMetadata& m) {
             // With no dc:creator there is no last editor, so `properties` stays empty.
             m.author = "Bob";
             m.creator = "Bob";
         })},
        {"the creator beside an initial creator is the last editor",
         odf_meta_part("<dc:creator>Ann</dc:creator><meta:initial-creator>Bob</meta:initial-creator>"),
         metadata_where([](DocumentMetadata& m) {
             // Ann comes first in the XML, yet Bob fills both fields, so the first name read does
             // not settle the author.
             m.author = "Bob";
             m.creator = "Bob";
             m.properties["lastModifiedBy"] = "Ann";
         })},
        {"the creator alone is also the author", odf_meta_part("<dc:creator>Ann</dc:creator>"),
         metadata_where([](DocumentMetadata& m) {
             // Without an initial creator the one name fills all three places.
             m.author = "Ann";
             m.creator = "Ann";
             m.properties["lastModifiedBy"] = "Ann";
         })},
        {"text and CDATA join", odf_meta_part("<dc:title>A &amp; <![CDATA[<B>]]></dc:title>"), metadata_where([](DocumentMetadata& m) { m.title = "A & <B>"; })},
        {"subject keeps only its direct text",
         odf_meta_part("<dc:subject>Budget <text:span>draft</text:span>plan</dc:subject>"), metadata_where([](DocumentMetadata& m) { m.subject = "Budget plan"; })},
        {"subject of only a span stays absent", odf_meta_part("<dc:subject><text:span>draft</text:span></dc:subject>"),
         {}},
        {"deeper elements are not children",
         odf_meta_part("<meta:user-defined meta:name=\"t\"><dc:title>Deep</dc:title></meta:user-defined>"), {}},
        {"children without the namespace",
         odf_meta_part("<title>Plain</title><x:title xmlns:x=\"urn:other\">Other</x:title>"), {}},
        {"outside office:meta",
         core::format("<office:document-meta xmlns:office=\"{}\" xmlns:dc=\"{}\"><dc:title>Early</dc:title>"
                      "<office:meta/><dc:creator>Late</dc:creator></office:document-meta>",
                      office_ns, dc_ns),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_meta(c.xml), c.expected);
    }
}

TEST(ParseOdfMeta, KeywordsJoinInOrderUpToTheLimit) {
    struct Case {
        std::string_view name;
        // Number of generated keywords, k0 up to k(count - 1).
        int count;
        std::string_view extra;  // written after the numbered keywords
        std::optional<std::string> keywords;
    };
    // The expected text for the limit case, "k0, k1, ..., k999". The separator goes before each
    // item but the first, so none trails at the end; of 1,200 keywords, k1000 to k1199 must be
    // missing.
    std::string thousand;
    for (int i = 0; i < 1000; ++i)
        thousand.append(i == 0 ? "" : ", ").append(core::format("k{}", i));
    const Case cases[] = {
        {"none", 0, "", std::nullopt},
        {"blank ones skipped", 2, "<meta:keyword> </meta:keyword><meta:keyword> last </meta:keyword>",
         "k0, k1, last"},
        {"1,200 keep the first 1,000", 1200, "", thousand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string children;
        for (int i = 0; i < c.count; ++i)
            children.append(core::format("<meta:keyword>k{}</meta:keyword>", i));
        // In the second case this adds a blank keyword and " last " after k0 and k1. The blank one
        // leaves no empty item between separators and the other is trimmed, giving "k0, k1, last".
        children.append(c.extra);
        const DocumentMetadata metadata = parse_meta(odf_meta_part(children));
        const auto found = metadata.properties.find("keywords");
        // A missing key is turned into nullopt, so the case without keywords also shows that no
        // empty "keywords" entry is stored.
        EXPECT_EQ(found == metadata.properties.end() ? std::nullopt : std::optional<std::string>(found->second),
                  c.keywords);
        // Rules out other properties: the map holds the joined keywords alone, or nothing.
        EXPECT_EQ(metadata.properties.size(), c.keywords ? 1u : 0u);
    }
}

TEST(ParseOdfMeta, XmlFailuresCarryTheirContext) {
    struct Case {
        std::string_view name;
        std::string xml;
        std::string_view context;
    };
    // \xc3 opens a two-byte UTF-8 sequence, but "<" follows it, so setup fails before any element
    // is read. In the second case a complete title precedes the unquoted attribute, and the parse
    // must fail instead of returning the part of the record already read.
    const Case cases[] = {
        {"invalid UTF-8", odf_meta_part("<dc:title>\xc3</dc:title>"), "initializing XML parser for meta.xml"},
        {"malformed", odf_meta_part("<dc:title>Kept?</dc:title><dc:subject a=b>"), "parsing meta.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parse_odf_meta(odf_bytes(c.xml));
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error().context(), std::vector<std::string>{std::string(c.context)});
    }
}

}  // namespace meta_test
}  // namespace zarn::odf
