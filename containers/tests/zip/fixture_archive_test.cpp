// Archives from containers/tests/data: OpenDocument packages written by
// LibreOffice, and archives written by python's zipfile and damaged by
// make_fixtures.py.
#include "containers/src/zip/archive.h"

#include "containers/tests/data/fixtures.h"
#include "core/src/format.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zarn::containers {
namespace fixture_archive_test {

using testing::read_fixture;

std::string as_text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Keeps the three parts of one opened fixture together for the length of a test. archive starts
// out holding an error, so ok() is false until open_fixture assigns a real result. The sink is
// shared with zip_open, which lets a test look at warnings raised while opening and, later, while
// reading entries.
struct Opened {
    std::vector<std::uint8_t> bytes;
    std::shared_ptr<core::DiagnosticsCollector> sink = std::make_shared<core::DiagnosticsCollector>();
    ContainerResult<ZipArchive> archive = ContainerError::zip("not opened");
};

// Fills the caller's struct instead of returning one because gtest's ASSERT macros leave the
// function with a plain return, which needs a void function. An empty byte vector counts as a
// fixture that could not be read and is reported by name before zip_open sees it.
void open_fixture(Opened& o, std::string_view name) {
    o.bytes = read_fixture(name);
    ASSERT_FALSE(o.bytes.empty()) << name;
    o.archive = zip_open(o.bytes, o.sink, default_zip_limits);
    ASSERT_TRUE(o.archive.ok()) << o.archive.error().text();
}

std::vector<std::string> names(const ZipArchive& archive) {
    std::vector<std::string> out;
    for (const ZipEntry& entry : archive.entries())
        out.push_back(entry.name);
    return out;
}

// Renders warnings as "kind: message" in the order they were recorded, so a test can compare a
// whole list at once. take_warnings empties the sink, so a second call reports just what was
// recorded since the first.
std::vector<std::string> warning_texts(core::DiagnosticsCollector& sink) {
    std::vector<std::string> out;
    for (const core::Warning& warning : sink.take_warnings())
        out.push_back(std::string(core::warning_kind_name(warning.kind)) + ": " + warning.message);
    return out;
}

// The text of the first dc:title element, found by namespace.
std::string dublin_core_title(std::span<const std::uint8_t> xml) {
    // Pulls events until text turns up inside a title element. A reader that cannot start, a parse
    // error and the end of the document all give an empty string, which the caller sees as a
    // mismatch with the expected title.
    auto reader = xml_reader_new(xml);
    if (!reader.ok())
        return {};
    bool in_title = false;
    for (;;) {
        auto event = next_event(reader.value());
        if (!event.ok() || std::holds_alternative<XmlEof>(event.value().value))
            return {};
        const auto& value = event.value().value;
        // The flag is worked out anew at each start element, so a title in another namespace does
        // not count and any later element switches it off again. Matching on the namespace URI
        // instead of the prefix keeps the lookup independent of how the document spells its
        // prefixes.
        if (const auto* start = std::get_if<XmlStartElement>(&value))
            in_title = start->name == "title" && start->namespace_uri == "http://purl.org/dc/elements/1.1/";
        else if (const auto* text = std::get_if<XmlText>(&value); text && in_title)
            return std::string(text->text);
    }
}

TEST(OpenDocumentPackages, EveryEntryReadsAndEveryXmlEntryParses) {
    struct Case {
        std::string_view file;
        std::string_view mimetype;
    };
    const Case cases[] = {
        {"text.odt", "application/vnd.oasis.opendocument.text"},
        {"sheet.ods", "application/vnd.oasis.opendocument.spreadsheet"},
        {"slides.odp", "application/vnd.oasis.opendocument.presentation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Opened o;
        open_fixture(o, c.file);
        const ZipArchive& archive = o.archive.value();
        // The media type comes first and uncompressed, so it can be sniffed.
        ASSERT_FALSE(archive.entries().empty());
        const ZipEntry& first = archive.entries().front();
        EXPECT_EQ(first.name, "mimetype");
        EXPECT_EQ(first.method, ZipMethod(ZipStored{}));
        auto mimetype = read_entry_text(archive, first);
        ASSERT_TRUE(mimetype.ok()) << mimetype.error().text();
        EXPECT_EQ(mimetype.value(), c.mimetype);

        // Counts the parts that went through the parser. Without the minimum of four below, a name
        // filter that matched nothing would let the loop pass with no XML parsed.
        std::size_t xml_entries = 0;
        for (const ZipEntry& entry : archive.entries()) {
            SCOPED_TRACE(entry.name);
            auto bytes = read_entry(archive, entry);
            ASSERT_TRUE(bytes.ok()) << bytes.error().text();
            // Compares the length of the decompressed bytes with the size the entry declares, for
            // XML and other entries alike.
            EXPECT_EQ(bytes.value().size(), entry.uncompressed_size);
            if (!testing::is_xml_part_name(entry.name))
                continue;
            ++xml_entries;
            auto pulled = testing::pull_xml_to_end(bytes.value());
            ASSERT_TRUE(pulled.ok()) << pulled.error().text();
        }
        EXPECT_GE(xml_entries, 4u);
        for (std::string_view part : {"content.xml", "styles.xml", "meta.xml", "META-INF/manifest.xml"})
            EXPECT_NE(find_entry(archive, part), nullptr) << part;

        auto meta = read_entry(archive, *find_entry(archive, "meta.xml"));
        ASSERT_TRUE(meta.ok());
        EXPECT_EQ(dublin_core_title(meta.value()), testing::fixture_title);
        // Stands after the reads because reading can add warnings too, a CRC mismatch for one. An
        // empty list here covers both the opening and the entries read above.
        EXPECT_TRUE(warning_texts(*o.sink).empty());
    }
}

TEST(FixtureArchives, DuplicateNamesWarnAndTheFirstWins) {
    Opened o;
    open_fixture(o, "duplicates.zip");
    const ZipArchive& archive = o.archive.value();
    // The repeated a.xml stays in the entry list; only lookup by name prefers the first. A.XML
    // differs in case, so it is a name of its own and adds no second warning.
    EXPECT_EQ(names(archive), (std::vector<std::string>{"a.xml", "a.xml", "A.XML"}));
    EXPECT_EQ(warning_texts(*o.sink), (std::vector<std::string>{"ZipDuplicateEntry: duplicate entry name: a.xml"}));
    EXPECT_EQ(as_text(read_entry(archive, *find_entry(archive, "a.xml")).value()), "first");
    EXPECT_EQ(as_text(read_entry(archive, *find_entry(archive, "A.XML")).value()), "upper");
    // "A.xml" equals none of the stored names exactly but matches all three when case is ignored.
    // The expected payload "first" shows that directory order decides.
    EXPECT_EQ(as_text(read_entry(archive, *find_entry_ci(archive, "A.xml")).value()), "first");
}

TEST(FixtureArchives, Cp437NamesWithoutTheUtf8Flag) {
    Opened o;
    open_fixture(o, "cp437.zip");
    const ZipArchive& archive = o.archive.value();
    // With the UTF-8 flag clear, names are decoded from code page 437 and handed out as UTF-8. In
    // that code page byte 0x82 is U+00E9, for example, and 0xD5, 0xE1, 0xE6 are the three
    // characters before the slash. Lookups therefore use the converted name.
    EXPECT_EQ(names(archive), (std::vector<std::string>{"caf\u00E9.txt", "\u2552\u00DF\u00B5/n.txt"}));
    for (const ZipEntry& entry : archive.entries())
        EXPECT_FALSE(entry.utf8_flag);
    EXPECT_EQ(as_text(read_entry(archive, *find_entry(archive, "caf\u00E9.txt")).value()), "caf\u00E9");
}

TEST(FixtureArchives, TraversalNamesBecomeRelativePaths) {
    Opened o;
    open_fixture(o, "traversal.zip");
    const ZipArchive& archive = o.archive.value();
    // For a/../../../z.txt the first ".." cancels "a" and the other two have nothing left to
    // remove, which leaves z.txt. The entries abs/y.txt and dir/w.txt are listed as relative paths
    // as well, but bring no warning.
    EXPECT_EQ(names(archive), (std::vector<std::string>{"x.txt", "abs/y.txt", "z.txt", "dir/w.txt"}));
    EXPECT_EQ(warning_texts(*o.sink),
              (std::vector<std::string>{"ZipSlipPath: path traversal in entry name: ../x.txt",
                                        "ZipSlipPath: path traversal in entry name: a/../../../z.txt"}));
    EXPECT_EQ(as_text(read_entry(archive, *find_entry(archive, "z.txt")).value()), "up three");
    EXPECT_EQ(as_text(read_entry(archive, *find_entry(archive, "dir/w.txt")).value()), "backslash");
}

TEST(FixtureArchives, StoredDeflatedCrcMismatchAndBomb) {
    Opened o;
    open_fixture(o, "methods.zip");
    const ZipArchive& archive = o.archive.value();

    const ZipEntry* stored = find_entry(archive, "stored.txt");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->method, ZipMethod(ZipStored{}));
    EXPECT_EQ(as_text(read_entry(archive, *stored).value()), "stored bytes");

    const ZipEntry* deflated = find_entry(archive, "deflated.txt");
    ASSERT_NE(deflated, nullptr);
    EXPECT_EQ(deflated->method, ZipMethod(ZipDeflate{}));
    // Rebuilds the payload "0 1 2 ... 1999": 10 + 180 + 2,700 + 4,000 digits and 1,999 spaces,
    // 8,889 characters in total. The condition on i keeps a space from leading the text.
    std::string expected;
    for (int i = 0; i < 2000; ++i)
        expected += (i ? " " : "") + std::to_string(i);
    EXPECT_EQ(as_text(read_entry(archive, *deflated).value()), expected);
    // Checked before crc.txt is read, so the single warning expected further down can come from
    // that read alone.
    EXPECT_TRUE(warning_texts(*o.sink).empty());

    const ZipEntry* crc = find_entry(archive, "crc.txt");
    ASSERT_NE(crc, nullptr);
    // A wrong checksum does not fail the read: the bytes are returned as they stand and the
    // mismatch goes to the sink, with the entry's local header offset as its position.
    EXPECT_EQ(as_text(read_entry(archive, *crc).value()), "jello crc");
    auto warnings = o.sink->take_warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(core::warning_kind_name(warnings[0].kind), "ZipCrcMismatch");
    EXPECT_EQ(warnings[0].offset, crc->local_header_offset);

    // A megabyte of zeros compresses about 1000:1, but under the ratio floor
    // the ratio is no fault: the entry reads whole and counts in the total.
    const ZipEntry* bomb = find_entry(archive, "bomb.bin");
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->uncompressed_size, 1'000'000u);
    EXPECT_GT(bomb->uncompressed_size / bomb->compressed_size, 100u);
    // Earlier reads may already have moved the total, so the test compares the difference. The
    // archive is const here, yet read_entry still advances its running count.
    const std::uint64_t before = archive.total_decompressed();
    auto exploded = read_entry(archive, *bomb);
    ASSERT_TRUE(exploded.ok()) << exploded.error().text();
    EXPECT_EQ(exploded.value(), std::vector<std::uint8_t>(1'000'000, 0));
    EXPECT_EQ(archive.total_decompressed(), before + 1'000'000);
}

TEST(FixtureArchives, Zip64ExtraFieldsOnEveryEntryAndAtTheEnd) {
    Opened o;
    open_fixture(o, "zip64.zip");
    const ZipArchive& archive = o.archive.value();
    // ASSERT rather than EXPECT, because the checks below index entries 0 to 2 directly.
    ASSERT_EQ(names(archive), (std::vector<std::string>{"first.txt", "dir/second.xml", "third.txt"}));
    // Every 32-bit size and offset field holds 0xFFFFFFFF; the real values
    // come from the extra fields.
    EXPECT_EQ(archive.entries()[0].local_header_offset, 0u);
    // "zip64 stored" is 12 bytes long, and stored data has the same size compressed and
    // uncompressed.
    EXPECT_EQ(archive.entries()[0].compressed_size, 12u);
    EXPECT_GT(archive.entries()[1].local_header_offset, 0u);
    EXPECT_EQ(archive.entries()[1].uncompressed_size, 8889u);
    EXPECT_LT(archive.entries()[1].compressed_size, 8889u);
    // Zero is a genuine size here, not a sign of a missing value: the third entry reads
    // successfully and yields no bytes.
    EXPECT_EQ(archive.entries()[2].uncompressed_size, 0u);

    EXPECT_EQ(as_text(read_entry(archive, archive.entries()[0]).value()), "zip64 stored");
    auto second = read_entry(archive, archive.entries()[1]);
    ASSERT_TRUE(second.ok()) << second.error().text();
    EXPECT_EQ(second.value().size(), 8889u);
    auto third = read_entry(archive, archive.entries()[2]);
    ASSERT_TRUE(third.ok()) << third.error().text();
    EXPECT_TRUE(third.value().empty());
    EXPECT_TRUE(warning_texts(*o.sink).empty());
}

}  // namespace fixture_archive_test
}  // namespace zarn::containers
