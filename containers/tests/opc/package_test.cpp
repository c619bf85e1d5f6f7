/*
 * Builds small ZIP archives in memory and opens them as OPC packages. opc_open reads the content
 * types and the relationships parts up front; the tests then follow relationships to part names
 * with resolve_part_target and fetch the bytes with read_part. Names are looked up without regard
 * to leading slashes or, failing an exact match, letter case. Failures are compared as full text,
 * so the order of the context lines is part of what is checked.
 */
#include "containers/src/opc/package.h"

#include "containers/src/opc/part_name.h"
#include "containers/src/opc/rel_type.h"
#include "containers/tests/zip/zip_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zarn::containers {
namespace package_test {

using testing::build_zip;
using testing::Bytes;
using testing::deflated_entry;
using testing::stored_entry;
using testing::TestEntry;

// Shared by the packages that need valid content types. The defaults cover rels and xml but not
// png, and the packages holding an image still open.
constexpr std::string_view content_types =
    R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";

// Wraps relationship elements in the root element and its namespace; an empty body gives a
// well-formed part with no relationships.
std::string rels(std::string_view body) {
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           std::string(body) + "</Relationships>";
}

const std::string office_document =
    std::string(transitional_relationships_namespace) + "officeDocument";
const std::string image_type = std::string(transitional_relationships_namespace) + "image";

// A small word-processing package: content types, package relationships,
// the main part with its own relationships part, an image.
std::vector<TestEntry> docx_entries() {
    // The order of these entries matters to the core properties test, which replaces the package
    // relationships by index 1. Stored and deflated entries are mixed so that both ways of
    // unpacking are used. The image is four bytes long, a size the decompression total test relies
    // on.
    std::string document = "<w:document xmlns:w=\"urn:w\"><w:body/></w:document>";
    return {
        stored_entry("[Content_Types].xml", content_types),
        stored_entry("_rels/.rels", rels("<Relationship Id=\"rId1\" Type=\"" + office_document +
                                         "\" Target=\"word/document.xml\"/>")),
        deflated_entry("word/document.xml", testing::to_bytes(document)),
        stored_entry("word/_rels/document.xml.rels",
                     rels("<Relationship Id=\"rId5\" Type=\"" + image_type + "\" Target=\"media/image1.png\"/>"
                          "<Relationship Id=\"rId6\" Type=\"" + image_type +
                          "\" Target=\"http://example.test/a.png\" TargetMode=\"External\"/>")),
        stored_entry("word/media/image1.png", "\x89PNG"),
    };
}

// Copies by iterator range, so zero bytes and bytes above 0x7F are kept and binary parts can be
// compared as strings.
std::string as_text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(OpcOpen, ReadsContentTypesAndEveryRelationshipsPart) {
    Bytes bytes = build_zip(docx_entries());
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    auto opened = opc_open(bytes, sink);
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    const OpcPackage& package = opened.value();

    EXPECT_EQ(package.content_types.defaults.at("xml"), "application/xml");
    EXPECT_EQ(package.content_types.overrides.count("/word/document.xml"), 1u);
    ASSERT_EQ(package.root_relationships.size(), 1u);
    EXPECT_EQ(package.root_relationships[0],
              (Relationship{"rId1", office_document, "word/document.xml", false}));
    // Only the relationships of word/document.xml are counted here; those of the package itself
    // are held in root_relationships.
    EXPECT_EQ(package.rels_by_part.size(), 1u);

    // The reader's road from the package relationships to an image.
    auto main = relationships_by_type(package.root_relationships, office_document);
    ASSERT_EQ(main.size(), 1u);
    // The package is the source of its own relationships, so "/" stands for it and the relative
    // target resolves from the root.
    std::string main_part = resolve_part_target("/", main[0]->target);
    EXPECT_EQ(main_part, "/word/document.xml");
    auto document = read_part(package, main_part);
    ASSERT_TRUE(document.ok()) << document.error().text();
    EXPECT_EQ(as_text(document.value()), "<w:document xmlns:w=\"urn:w\"><w:body/></w:document>");

    // The three spellings share one lookup key, since leading slashes and case are dropped. The
    // external link stays in the list, marked as such, and it is for the caller to check the flag
    // before resolving a target.
    for (std::string_view name : {"/word/document.xml", "word/document.xml", "/WORD/Document.XML"}) {
        SCOPED_TRACE(name);
        auto links = part_relationships(package, name);
        ASSERT_EQ(links.size(), 2u);
        EXPECT_EQ(links[0], (Relationship{"rId5", image_type, "media/image1.png", false}));
        EXPECT_TRUE(links[1].external);
    }
    auto links = part_relationships(package, main_part);
    ASSERT_FALSE(links.empty());
    EXPECT_EQ(resolve_part_target(main_part, links[0].target), "/word/media/image1.png");
    // A part without a relationships part gives an empty list, not an error, so callers can loop
    // over the result directly.
    EXPECT_TRUE(part_relationships(package, "word/media/image1.png").empty());
    EXPECT_TRUE(sink->warnings_snapshot().empty());
}

TEST(OpcOpen, ContentTypesAndRootRelationshipsInAnyLetterCase) {
    struct Case {
        std::string name;
        std::vector<TestEntry> entries;
        std::size_t root_relationships;
        std::size_t parts_with_relationships;
    };
    const std::string root = rels("<Relationship Id=\"r\" Type=\"t\" Target=\"a.xml\"/>");
    // The two counts tell where a relationships part was filed: the first is the package's own
    // list, the second the number of source parts with an entry. "_rels/a.xml.rels" lies in the
    // same folder as the package relationships, yet its name makes it belong to a.xml, so it
    // counts as 0 and 1.
    const Case cases[] = {
        {"content types in other case", {stored_entry("[content_types].XML", content_types)}, 0, 0},
        {"no package relationships", {stored_entry("[Content_Types].xml", content_types),
                                      stored_entry("a.xml", "<a/>")}, 0, 0},
        {"package relationships in other case",
         {stored_entry("[Content_Types].xml", content_types), stored_entry("_RELS/.RELS", root)}, 1, 0},
        // _rels/.rels is the package's, never a part's under the empty key.
        {"package relationships are not a part's",
         {stored_entry("[Content_Types].xml", content_types), stored_entry("_rels/.rels", root)}, 1, 0},
        {"a relationships part of a root-level part",
         {stored_entry("[Content_Types].xml", content_types), stored_entry("_rels/a.xml.rels", root)}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = build_zip(c.entries);
        auto opened = opc_open(bytes, nullptr);
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        EXPECT_EQ(opened.value().root_relationships.size(), c.root_relationships);
        EXPECT_EQ(opened.value().rels_by_part.size(), c.parts_with_relationships);
    }
}

TEST(OpcOpen, FailuresCarryTheStepThatFailed) {
    TestEntry unsupported = stored_entry("[Content_Types].xml", content_types);
    // Changes the method number to one the reader does not support, so the entry is found but
    // unpacking it fails.
    unsupported.method = 12;
    TestEntry bad_part_rels = stored_entry("word/_rels/document.xml.rels", "<Relationships><Relationship Id=");
    TestEntry bad_root_rels = stored_entry("_rels/.rels", "<Relationships>\xC3</Relationships>");
    struct Case {
        std::string name;
        Bytes bytes;
        std::string error;
    };
    // Context lines run from the innermost step outwards. The offsets can be counted from the
    // inputs: "<Types>" is 7 bytes and "<Default Extension=" 19, so the missing value is noticed
    // at 26, the end of the input. "<Relationships>" is 15 bytes, which puts the bad byte at index
    // 15, and 17 more for "<Relationship Id=" give 32.
    const Case cases[] = {
        {"not a ZIP archive", testing::to_bytes("not a zip at all, just text"),
         "ZIP error: could not find end of central directory signature\n"
         "  while scanning for end of central directory\n  while opening ZIP archive"},
        {"no content types", build_zip({stored_entry("word/document.xml", "<a/>")}),
         "OPC error: missing [Content_Types].xml"},
        {"unreadable content types", build_zip({unsupported}),
         "ZIP error: unsupported compression method 12\n  while reading ZIP entry '[Content_Types].xml'\n"
         "  while reading [Content_Types].xml"},
        {"malformed content types", build_zip({stored_entry("[Content_Types].xml", "<Types><Default Extension=")}),
         "XML error: at offset 26: expected attribute value\n  while parsing <Default>\n"
         "  while parsing [Content_Types].xml"},
        {"malformed package relationships",
         build_zip({stored_entry("[Content_Types].xml", content_types), bad_root_rels}),
         "XML error: invalid UTF-8: invalid utf-8 sequence of 1 bytes from index 15\n  while parsing _rels/.rels"},
        {"malformed part relationships fail the whole package",
         build_zip({stored_entry("[Content_Types].xml", content_types), bad_part_rels}),
         "XML error: at offset 32: expected attribute value\n  while parsing <Relationship>\n"
         "  while parsing word/_rels/document.xml.rels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto opened = opc_open(c.bytes, nullptr);
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error().text(), c.error);
    }
}

TEST(OpcOpen, RelationshipWarningsGoToTheSink) {
    std::vector<TestEntry> entries = docx_entries();
    // The first relationship has no Id and is dropped with a warning, while its neighbour is kept.
    // A relationship that lacks an attribute is thus milder than malformed XML, which fails the
    // open. The other entries give no warnings, so the single one must come from here.
    entries.push_back(stored_entry("word/_rels/styles.xml.rels",
                                   rels("<Relationship Type=\"t\" Target=\"x\"/><Relationship Id=\"ok\" "
                                        "Type=\"t\" Target=\"y\"/>")));
    Bytes bytes = build_zip(entries);
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    auto opened = opc_open(bytes, sink);
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    auto warnings = sink->take_warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(core::warning_kind_name(warnings[0].kind), "OpcMalformedRelationship");
    EXPECT_EQ(part_relationships(opened.value(), "word/styles.xml").size(), 1u);
}

// Both entry names lower-case to the key "word/document.xml". The later part replaces the earlier
// as a whole: one link is left, and the two lists are not merged.
TEST(OpcOpen, LaterRelationshipsPartOfTheSameSourceWins) {
    Bytes bytes = build_zip({
        stored_entry("[Content_Types].xml", content_types),
        stored_entry("word/_rels/document.xml.rels", rels("<Relationship Id=\"old\" Type=\"t\" Target=\"a\"/>")),
        stored_entry("Word/_rels/Document.xml.rels", rels("<Relationship Id=\"new\" Type=\"t\" Target=\"b\"/>")),
    });
    auto opened = opc_open(bytes, nullptr);
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    auto links = part_relationships(opened.value(), "word/document.xml");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].id, "new");
}

TEST(ReadPart, ExactNameFirstThenAnyCase) {
    // The case variant is placed before the exact name on purpose. A lookup that ignored case from
    // the start would return "case variant" for word/document.xml; the exact pass has to come
    // first.
    Bytes bytes = build_zip({
        stored_entry("[Content_Types].xml", content_types),
        stored_entry("Word/Document.xml", "case variant"),
        stored_entry("word/document.xml", "exact"),
        stored_entry("word/Styles.xml", "styles"),
    });
    auto opened = opc_open(bytes, nullptr);
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    struct Case {
        std::string_view name;
        std::string_view content;
    };
    // Leading slashes are removed before the exact comparison, however many there are, so
    // "///Word/Document.xml" is an exact match for the first entry. "/word/styles.xml" has no
    // exact match and falls through to "word/Styles.xml".
    const Case cases[] = {
        {"word/document.xml", "exact"},
        {"/word/document.xml", "exact"},
        {"///Word/Document.xml", "case variant"},
        // No exact match: the first entry equal but for case.
        {"/WORD/DOCUMENT.XML", "case variant"},
        {"/word/styles.xml", "styles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(has_part(opened.value(), c.name));
        auto part = read_part(opened.value(), c.name);
        ASSERT_TRUE(part.ok()) << part.error().text();
        EXPECT_EQ(as_text(part.value()), c.content);
    }
    EXPECT_FALSE(has_part(opened.value(), "/word/missing.xml"));
}

TEST(ReadPart, MissingAndUnreadableParts) {
    TestEntry broken = stored_entry("word/document.xml", "x");
    broken.method = 99;
    Bytes bytes = build_zip({stored_entry("[Content_Types].xml", content_types), broken});
    // Opening succeeds although the main part can't be unpacked, because that part is not read
    // until it is asked for.
    auto opened = opc_open(bytes, nullptr);
    ASSERT_TRUE(opened.ok()) << opened.error().text();

    EXPECT_FALSE(has_part(opened.value(), "/word/missing.xml"));
    auto missing = read_part(opened.value(), "/word/missing.xml");
    ASSERT_FALSE(missing.ok());
    // The error repeats the name as the caller gave it, with its slash. In the unreadable case
    // below, the ZIP line has the entry's own name and the outer line the caller's.
    EXPECT_EQ(missing.error().text(), "OPC error: part not found: /word/missing.xml");

    // A part that is there but cannot be read is held all the same.
    EXPECT_TRUE(has_part(opened.value(), "/word/document.xml"));
    auto unreadable = read_part(opened.value(), "/word/document.xml");
    ASSERT_FALSE(unreadable.ok());
    EXPECT_EQ(unreadable.error().text(),
              "ZIP error: unsupported compression method 99\n  while reading ZIP entry 'word/document.xml'\n"
              "  while reading part /word/document.xml");
}

// An XML part written in UTF-16 comes back as UTF-8; other bytes as stored.
TEST(ReadPart, Utf16XmlPartsComeBackAsUtf8) {
    // Encodes ASCII text as UTF-16 with a byte order mark, pairing each character with a zero
    // byte: "<" becomes 00 3C in big-endian order and 3C 00 in little-endian. It can't encode
    // characters outside ASCII.
    auto utf16 = [](std::string_view ascii, bool big) {
        std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
        for (char c : ascii)
            out += big ? std::string{'\0', c} : std::string{c, '\0'};
        return out;
    };
    const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><w:document xmlns:w=\"urn:w\"/>";
    // The content types and package relationships are UTF-16 as well, one in each byte order, so
    // opc_open must convert the parts it reads for itself. The explicit length of 5 on odd.xml is
    // needed because the literal holds a zero byte that would otherwise end it.
    Bytes bytes = build_zip({
        stored_entry("[Content_Types].xml", utf16(content_types, false)),
        stored_entry("_rels/.rels", utf16(rels("<Relationship Id=\"rId1\" Type=\"" + office_document +
                                               "\" Target=\"word/document.xml\"/>"),
                                          true)),
        deflated_entry("word/document.xml", testing::to_bytes(utf16(document, false))),
        stored_entry("word/big.xml", utf16(document, true)),
        stored_entry("word/media/image1.png", "\x89PNG\xFF\xFE"),
        stored_entry("word/odd.xml", std::string_view("\xFF\xFE<\0a", 5)),
    });
    auto opened = opc_open(bytes, nullptr);
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    ASSERT_EQ(opened.value().root_relationships.size(), 1u);
    EXPECT_EQ(opened.value().root_relationships[0].target, "word/document.xml");
    // The mark is gone after conversion, but the XML declaration is left as it was and still says
    // UTF-16. Callers must therefore treat the returned bytes as UTF-8 whatever the declaration
    // names.
    EXPECT_EQ(as_text(read_part(opened.value(), "/word/document.xml").value()), document);
    EXPECT_EQ(as_text(read_part(opened.value(), "/word/big.xml").value()), document);
    EXPECT_EQ(as_text(read_part(opened.value(), "/word/media/image1.png").value()), "\x89PNG\xFF\xFE");
    EXPECT_EQ(read_part(opened.value(), "/word/odd.xml").error().text(),
              "XML error: invalid UTF-16: odd byte count 5\n  while reading part /word/odd.xml");
}

TEST(ReadPart, EveryReadCountsAgainstThePackageTotal) {
    Bytes bytes = build_zip(docx_entries());
    auto opened = opc_open(bytes, nullptr);
    ASSERT_TRUE(opened.ok());
    // Opening has already unpacked some entries, so the total is taken here as a baseline. The
    // image's 4 bytes are then counted twice, giving 8: a repeated read is charged again, and a
    // stored entry counts though it was not compressed.
    const std::uint64_t after_open = opened.value().archive.total_decompressed();
    ASSERT_TRUE(read_part(opened.value(), "word/media/image1.png").ok());
    ASSERT_TRUE(read_part(opened.value(), "word/media/image1.png").ok());
    EXPECT_EQ(opened.value().archive.total_decompressed(), after_open + 8);
}

// The core properties named from the package relationships: none without
// the relationship, the part's text with it, read_part's error when the
// relationship names no part.
TEST(OpcPackageCoreProperties, ByThePackageRelationship) {
    const std::string core_type = std::string(core_properties_relationship_type);
    const std::string core_xml =
        "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Survey</dc:title></cp:coreProperties>";
    auto package_with = [&](std::string root_rels, bool with_part) {
        std::vector<TestEntry> entries = docx_entries();
        // Replaces the package relationships entry of docx_entries, which sits at index 1. The
        // link to the main document goes with it, and the package still opens.
        entries[1] = stored_entry("_rels/.rels", rels(root_rels));
        if (with_part)
            entries.push_back(stored_entry("docProps/core.xml", core_xml));
        return build_zip(entries);
    };
    const std::string core_rel = "<Relationship Id=\"rId2\" Type=\"" + core_type + "\" Target=\"docProps/core.xml\"/>";
    struct Case {
        const char* name;
        std::string root_rels;
        bool with_part;
        bool ok;
        std::optional<std::string> title;
    };
    // In the first case the part is present but nothing points to it, and the result is a success
    // holding no metadata: the part is not looked for by its usual name. In the last case the
    // relationship exists and its part does not, which is an error and not an empty result.
    const Case cases[] = {
        {"no relationship", "", true, true, std::nullopt},
        {"relationship and part", core_rel, true, true, std::string("Survey")},
        {"relationship without its part", core_rel, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = package_with(c.root_rels, c.with_part);
        auto opened = opc_open(bytes, std::make_shared<core::DiagnosticsCollector>());
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        auto metadata = read_package_core_properties(opened.value());
        ASSERT_EQ(metadata.ok(), c.ok);
        if (!c.ok) {
            EXPECT_NE(metadata.error().text().find("part not found"), std::string::npos) << metadata.error().text();
            // A failed result has no value, so the checks below must be skipped.
            continue;
        }
        EXPECT_EQ(metadata.value().has_value(), c.title.has_value());
        if (c.title) {
            EXPECT_EQ(metadata.value()->title, c.title);
        }
        EXPECT_EQ(first_relationship_of_type(opened.value().root_relationships, core_type) != nullptr,
                  !c.root_rels.empty());
    }
}

}  // namespace package_test
}  // namespace zarn::containers
