// Compound files written by LibreOffice (containers/tests/data), and copies
// of the .doc damaged by make_fixtures.py: every stream read, the summary
// information's title decoded, and each damage reported as it should be.
#include "containers/src/cfb/archive.h"
#include "containers/src/cfb/summary.h"

#include "containers/tests/data/fixtures.h"
#include "core/src/format.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zarn::containers {
namespace real_compound_file_test {

using testing::read_fixture;

// 250 MiB (250 * 1024 * 1024). The refusal text expected in the huge stream test spells out this
// number, so the two must change together.
constexpr std::uint64_t max_stream = 262'144'000;
constexpr std::uint64_t max_entries = 100'000;
// The escape can run straight into the name because S is no hex digit. Names that go on with C or
// D, as in "\x01" "CompObj", need the literal split, or the letter would be read as part of the
// escape.
constexpr std::string_view summary_stream = "\x05SummaryInformation";

// Keeps together what a test needs after opening. The sink is shared with the archive, so warnings
// from later stream reads land in it as well. The archive starts out as a failure, so a fixture
// that was never opened cannot pass for an open one.
struct Opened {
    std::vector<std::uint8_t> bytes;
    std::shared_ptr<core::DiagnosticsCollector> sink = std::make_shared<core::DiagnosticsCollector>();
    ContainerResult<CfbArchive> archive = ContainerError::cfb("not opened");
};

// Fills a caller's object instead of returning one, since gtest's ASSERT macros can be used only
// in functions that return void.
void open_fixture(Opened& o, std::string_view name) {
    o.bytes = read_fixture(name);
    ASSERT_FALSE(o.bytes.empty()) << name;
    o.archive = cfb_open(o.bytes, o.sink, max_stream, max_entries);
    ASSERT_TRUE(o.archive.ok()) << o.archive.error().text();
}

// Taking the warnings empties the sink, so each call gives just those raised since the call
// before. The tests rely on this to tell the warnings of opening from those of a single read.
std::vector<std::string> warning_texts(core::DiagnosticsCollector& sink) {
    std::vector<std::string> out;
    for (const core::Warning& warning : sink.take_warnings())
        out.push_back(std::string(core::warning_kind_name(warning.kind)) + ": " + warning.message);
    return out;
}

TEST(RealCompoundFiles, EveryStreamReadsAndTheSummaryIsDecoded) {
    struct Case {
        std::string_view file;
        std::vector<std::string_view> streams;  // besides the summary streams
    };
    const Case cases[] = {
        {"text.doc", {"WordDocument", "1Table", "\x01" "CompObj"}},
        {"sheet.xls", {"Workbook", "\x01" "CompObj"}},
        {"slides.ppt", {"PowerPoint Document", "Current User", "Pictures"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Opened o;
        open_fixture(o, c.file);
        const CfbArchive& archive = o.archive.value();
        ASSERT_FALSE(archive.entries.empty());
        EXPECT_EQ(archive.entries.front().entry_type, CfbEntryType::Root);
        for (std::string_view name : c.streams)
            EXPECT_NE(find_stream(archive, name), nullptr) << name;
        EXPECT_NE(find_stream(archive, "\x05" "DocumentSummaryInformation"), nullptr);

        // Entries that are not streams, such as the root, must read without error too, but only a
        // stream's length is compared with its directory entry.
        for (const CfbEntry& entry : archive.entries) {
            SCOPED_TRACE(entry.path);
            auto bytes = read_stream(archive, entry);
            ASSERT_TRUE(bytes.ok()) << bytes.error().text();
            if (entry.entry_type == CfbEntryType::Stream) {
                EXPECT_EQ(bytes.value().size(), entry.size);
            }
        }

        const CfbEntry* summary = find_stream(archive, summary_stream);
        ASSERT_NE(summary, nullptr);
        auto bytes = read_stream(archive, *summary);
        ASSERT_TRUE(bytes.ok()) << bytes.error().text();
        auto info = parse_summary_information(bytes.value());
        ASSERT_TRUE(info.ok()) << info.error().text();
        EXPECT_EQ(info.value().title, testing::fixture_title);
        EXPECT_EQ(info.value().subject, testing::fixture_subject);
        EXPECT_EQ(info.value().author, testing::fixture_author);
        // Nothing has taken warnings before this point, so the one check covers the opening and
        // every read above.
        EXPECT_TRUE(warning_texts(*o.sink).empty());
    }
}

TEST(RealCompoundFiles, DamagedChainsGiveWhatTheyHoldWithWarnings) {
    // The expected texts contain sector numbers and sizes known only once the fixture is open, so
    // each case holds a function that builds them. Its lambdas must stay without captures to
    // convert to a plain function pointer.
    struct Case {
        std::string_view file;
        // The warnings of reading WordDocument, given its first sector, the
        // FAT's length and the file's size.
        std::vector<std::string> (*expected)(std::uint32_t first, std::uint64_t fat_size, std::size_t file_size);
    };
    const Case cases[] = {
        {"fat_cycle.doc",
         [](std::uint32_t first, std::uint64_t, std::size_t) {
             // The chain leads back to its first sector after two sectors of 512 bytes, which is
             // where the 1024 bytes come from.
             return std::vector<std::string>{
                 core::format("CfbFATCycle: FAT chain has cycle at sector {}", first),
                 "CfbStreamShort: 'WordDocument' short: expected 6703 bytes, got 1024"};
         }},
        {"past_end.doc",
         [](std::uint32_t, std::uint64_t fat_size, std::size_t file_size) {
             // The last index of the FAT: the table still has an entry for it, but its sector lies
             // past the end of the file, hence both a chain warning and a bounds warning. Sector n
             // starts at (n + 1) * 512 because the header fills the first 512 bytes; with a FAT of
             // 128 entries, sector 127 would start at 65536.
             const std::uint64_t beyond = fat_size - 1;
             return std::vector<std::string>{
                 core::format("CfbFATBadEntry: FAT chain hit special value 0xFFFFFFFF at sector {}", beyond),
                 core::format("CfbStreamOutOfBounds: sector {} at offset {} beyond end ({}), stopping chain", beyond,
                              (beyond + 1) * 512, file_size),
                 "CfbStreamShort: 'WordDocument' short: expected 6703 bytes, got 1024"};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Opened o;
        open_fixture(o, c.file);
        const CfbArchive& archive = o.archive.value();
        // Opening does not report the broken chain; it comes to light when the stream is read.
        // This call also leaves the sink empty for the comparison below.
        EXPECT_TRUE(warning_texts(*o.sink).empty());
        const CfbEntry* word = find_stream(archive, "WordDocument");
        ASSERT_NE(word, nullptr);
        auto bytes = read_stream(archive, *word);
        ASSERT_TRUE(bytes.ok()) << bytes.error().text();
        // A damaged chain is no error: the read succeeds with the two sectors it could reach, and
        // the shortfall appears as a warning.
        EXPECT_EQ(bytes.value().size(), 1024u);
        EXPECT_EQ(warning_texts(*o.sink), c.expected(word->start_sector, archive.fat.size(), o.bytes.size()));

        // The damage stays in its stream: the rest of the file reads whole.
        const CfbEntry* table = find_stream(archive, "1Table");
        ASSERT_NE(table, nullptr);
        auto table_bytes = read_stream(archive, *table);
        ASSERT_TRUE(table_bytes.ok());
        EXPECT_EQ(table_bytes.value().size(), table->size);
        EXPECT_TRUE(warning_texts(*o.sink).empty());
    }
}

// The declared size alone decides here: the archive opens normally, and the read fails with a
// resource limit error, with no warning and no shortened result. The second line of the text is
// the context added to the error while reading.
TEST(RealCompoundFiles, HugeDeclaredStreamIsRefusedBeforeAllocating) {
    Opened o;
    open_fixture(o, "huge_stream.doc");
    const CfbEntry* word = find_stream(o.archive.value(), "WordDocument");
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->size, 4'000'000'000u);
    auto bytes = read_stream(o.archive.value(), *word);
    ASSERT_FALSE(bytes.ok());
    EXPECT_EQ(bytes.error().text(),
              "resource limit: stream 'WordDocument' size 4000000000 exceeds limit of 262144000 bytes\n"
              "  while reading stream 'WordDocument'");
    EXPECT_TRUE(warning_texts(*o.sink).empty());
}

}  // namespace real_compound_file_test
}  // namespace zarn::containers
