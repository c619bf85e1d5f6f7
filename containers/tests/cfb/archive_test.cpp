/*
 * Exercises opening a compound file, finding streams and reading them as a copy, as a view and as
 * stretches. CfbBuilder makes a valid file in memory, and many tests then overwrite header fields,
 * FAT links or directory sizes at offsets taken from its layout before calling open(). The results
 * are compared with the generated pattern, with exact error texts and with the warnings gathered
 * in the sink, which holds those from opening and from reading in the order they were raised.
 */
#include "containers/src/cfb/archive.h"

#include "containers/tests/cfb/cfb_builder.h"
#include "containers/tests/cfb/cfb_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace zarn::containers {
namespace cfb_archive_test {

using testing::CfbBuilder;
using testing::put_u32;
using testing::put_u64;

// The limits handed to cfb_open by open(). The stream limit is 250 MiB, and the tests of declared
// sizes are built around this exact value.
constexpr std::uint64_t max_stream = 262'144'000;
constexpr std::uint64_t max_entries = 100'000;

// Byte i is i * 7 + 3 modulo 256, so the bytes start 3, 10, 17. A shorter pattern is a prefix of a
// longer one, which lets a test derive the expected bytes of a cut stream by shortening the full
// pattern.
std::vector<std::uint8_t> pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t(i * 7 + 3);
    return bytes;
}

// Keeps a file, its sink and the opened archive together. The archive starts out as an error, so a
// test that forgets open() cannot pass an ok() check. Members are destroyed in reverse order, so
// the archive goes before the bytes it was opened from.
struct Opened {
    std::shared_ptr<core::DiagnosticsCollector> sink = std::make_shared<core::DiagnosticsCollector>();
    std::vector<std::uint8_t> bytes;
    ContainerResult<CfbArchive> archive = ContainerError::cfb("not opened");
};

// Reads the bytes as they are at this moment, so any damage has to be written before the call.
void open(Opened& o) { o.archive = cfb_open(o.bytes, o.sink, max_stream, max_entries); }

// The cutoff is 4096 bytes: the 4095-byte and 1-byte streams go into the mini-stream, while the
// 4096-byte one gets sectors of its own. Running both major versions covers both sector sizes, 512
// and 4096 bytes.
TEST(CfbArchive, StreamsOnBothSidesOfTheCutoffReadBack) {
    for (std::uint16_t major : {3, 4}) {
        SCOPED_TRACE(major);
        CfbBuilder builder(major);
        builder.add_stream("Small", pattern(4095));
        builder.add_stream("Workbook", pattern(4096));
        builder.add_stream("Tiny", pattern(1));
        Opened o;
        o.bytes = builder.build();
        open(o);
        ASSERT_TRUE(o.archive.ok()) << o.archive.error().text();
        const CfbArchive& archive = o.archive.value();
        // 4095 bytes take 64 mini sectors, or 4096 bytes, and the single byte takes one more of
        // 64, giving 4160.
        EXPECT_EQ(archive.mini_stream.size(), 4160u);  // 4095 and 1 byte, each padded to 64
        // The names differ in case from those added, so the lookup has to ignore case.
        for (auto [name, size] : {std::pair{"small", 4095}, {"WORKBOOK", 4096}, {"tiny", 1}}) {
            const CfbEntry* entry = find_stream(archive, name);
            ASSERT_NE(entry, nullptr);
            auto bytes = read_stream(archive, *entry);
            ASSERT_TRUE(bytes.ok());
            EXPECT_EQ(bytes.value(), pattern(size));
        }
        EXPECT_EQ(find_stream(archive, "/Workbook"), nullptr);
        const CfbEntry* root = find_stream(archive, "");
        ASSERT_NE(root, nullptr);
        // The root entry's own stream is the container that the small streams are cut from.
        EXPECT_EQ(read_stream(archive, *root).value(), archive.mini_stream);
        EXPECT_TRUE(o.sink->warnings_snapshot().empty());
    }
}

TEST(CfbArchive, OpeningErrorsCarryTheirContext) {
    Opened o;
    o.bytes = CfbBuilder().build();
    o.bytes[0] = 0;
    open(o);
    ASSERT_FALSE(o.archive.ok());
    EXPECT_EQ(o.archive.error().text(),
              "CFB error: at offset 0: invalid CFB magic signature\n  while parsing CFB header");

    Opened empty;
    empty.bytes = CfbBuilder().build();
    // Header offset 48 holds the first directory sector; the end-of-chain mark there leaves a
    // directory without sectors.
    put_u32(empty.bytes, 48, 0xFFFFFFFE);
    open(empty);
    ASSERT_FALSE(empty.archive.ok());
    EXPECT_EQ(empty.archive.error().text(), "CFB error: directory sector chain is empty\n  while parsing directory");
}

TEST(CfbArchive, HugeDeclaredSizesFailBeforeAllocating) {
    CfbBuilder builder;
    builder.add_stream("Workbook", pattern(5000));
    Opened o;
    o.bytes = builder.build();
    // The size field lies 120 bytes into a directory slot, and slot 1 is the first stream added.
    // The value is one byte over the limit.
    put_u64(o.bytes, builder.layout().slot_offset(1) + 120, 262'144'001);
    open(o);
    // Opening still succeeds, because a stream's declared size is held against the limit only when
    // the stream is read.
    ASSERT_TRUE(o.archive.ok());
    auto read = read_stream(o.archive.value(), *find_stream(o.archive.value(), "Workbook"));
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().text(), "resource limit: stream 'Workbook' size 262144001 exceeds limit of 262144000 "
                                   "bytes\n  while reading stream 'Workbook'");

    Opened root;
    CfbBuilder root_builder;
    root.bytes = root_builder.build();
    put_u32(root.bytes, root_builder.layout().slot_offset(0) + 120, 0xFFFFFFF0);
    // The root's size is checked during opening, since the mini-stream is loaded then. The limit
    // of 1000 replaces the usual one for this call.
    root.archive = cfb_open(root.bytes, root.sink, 1000, max_entries);
    ASSERT_FALSE(root.archive.ok());
    EXPECT_EQ(root.archive.error().text(), "resource limit: root stream size 4294967280 exceeds limit of 1000 bytes"
                                           "\n  while reading mini-stream container");
}

TEST(CfbArchive, DeclaredSizeBeyondTheChainReturnsWhatTheChainHolds) {
    CfbBuilder builder;
    builder.add_stream("Workbook", pattern(5000));
    Opened o;
    o.bytes = builder.build();
    // This size is below the limit, so the read gets past that check and runs out of chain
    // instead: 5000 bytes occupy ten sectors of 512, or 5120 bytes.
    put_u64(o.bytes, builder.layout().slot_offset(1) + 120, 200'000'000);
    open(o);
    auto read = read_stream(o.archive.value(), *find_stream(o.archive.value(), "Workbook"));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().size(), 5120u);  // ten whole sectors
    // The allocation has to follow what the file can hold, not the 200,000,000 bytes declared.
    EXPECT_LE(read.value().capacity(), o.bytes.size());
    EXPECT_EQ(testing::seen(*o.sink).back().message, "'Workbook' short: expected 200000000 bytes, got 5120");
}

TEST(CfbArchive, DamagedChainsGiveShortResultsWithWarnings) {
    CfbBuilder builder;
    builder.add_stream("Workbook", pattern(5000));
    builder.add_stream("Small", pattern(100));
    auto built = builder.build();
    const auto layout = builder.layout();
    std::uint32_t start = layout.start_sectors[1];

    {   // The chain ends one sector early.
        Opened o;
        o.bytes = built;
        // The ninth sector becomes the last one, leaving 9 * 512 = 4608 bytes.
        put_u32(o.bytes, layout.fat_entry_offset(start + 8), 0xFFFFFFFE);
        open(o);
        auto read = read_stream(o.archive.value(), *find_stream(o.archive.value(), "Workbook"));
        auto whole = pattern(5000);
        EXPECT_EQ(read.value(), std::vector<std::uint8_t>(whole.begin(), whole.begin() + 4608));
        EXPECT_EQ(testing::kinds(*o.sink), std::vector<std::string>{"CfbStreamShort"});
        EXPECT_EQ(testing::seen(*o.sink)[0].message, "'Workbook' short: expected 5000 bytes, got 4608");
    }
    {   // The file ends 100 bytes into the last sector, which is the stream's.
        Opened o;
        o.bytes = built;
        o.bytes.resize(layout.sector_offset(start + 9) + 100);
        open(o);
        auto read = read_stream(o.archive.value(), *find_stream(o.archive.value(), "Workbook"));
        // Nine whole sectors and the 100 bytes left of the tenth: 4608 + 100 = 4708.
        EXPECT_EQ(read.value().size(), 4708u);
        EXPECT_EQ(testing::kinds(*o.sink), (std::vector<std::string>{"CfbStreamTruncated", "CfbStreamShort"}));
        EXPECT_EQ(testing::seen(*o.sink)[0].message, "sector " + std::to_string(start + 9) +
                                                         " truncated: expected 512 bytes, got 100 bytes");
    }
    {   // A root of size 0 leaves the mini-stream empty.
        Opened o;
        o.bytes = built;
        put_u64(o.bytes, layout.slot_offset(0) + 120, 0);
        open(o);
        EXPECT_TRUE(o.archive.value().mini_stream.empty());
        auto read = read_stream(o.archive.value(), *find_stream(o.archive.value(), "Small"));
        EXPECT_TRUE(read.value().empty());
        EXPECT_EQ(testing::kinds(*o.sink), (std::vector<std::string>{"CfbMiniStreamOutOfBounds", "CfbMiniStreamShort"}));
    }
}

TEST(CfbArchive, ChainCycleDoesNotRepeatBytes) {
    CfbBuilder builder;
    builder.add_stream("Workbook", pattern(5000));
    Opened o;
    o.bytes = builder.build();
    std::uint32_t start = builder.layout().start_sectors[1];
    // The second sector links back to the first. Reading stops at the repeated sector and keeps
    // the two already read, 2 * 512 = 1024 bytes.
    put_u32(o.bytes, builder.layout().fat_entry_offset(start + 1), start);
    open(o);
    auto read = read_stream(o.archive.value(), *find_stream(o.archive.value(), "Workbook"));
    EXPECT_EQ(read.value().size(), 1024u);
    EXPECT_EQ(testing::kinds(*o.sink), (std::vector<std::string>{"CfbFATCycle", "CfbStreamShort"}));
}


// A stream whose sectors follow each other is handed out as a view into the
// file; one whose chain jumps about is gathered into a copy. Either way the
// bytes and the warnings are those of read_stream.
TEST(CfbArchive, StreamBytesAreAViewOnlyWhenTheSectorsFollowEachOther) {
    CfbBuilder builder;
    builder.add_stream("Workbook", pattern(5000));  // ten sectors
    builder.add_stream("Small", pattern(300));      // five mini sectors
    const std::vector<std::uint8_t> built = builder.build();
    const auto layout = builder.layout();
    const std::uint32_t start = layout.start_sectors[1];
    const std::size_t sector = layout.sector_size;
    auto whole = pattern(5000);

    // Swaps the third and fourth sectors in the file and the chain, so the
    // chain reads the same bytes in another order of sectors.
    auto swap_sectors = [&](std::vector<std::uint8_t>& bytes) {
        std::swap_ranges(bytes.begin() + std::ptrdiff_t(layout.sector_offset(start + 2)),
                         bytes.begin() + std::ptrdiff_t(layout.sector_offset(start + 3)),
                         bytes.begin() + std::ptrdiff_t(layout.sector_offset(start + 3)));
        // The links now run start + 1, start + 3, start + 2, start + 4. Contents and links must
        // change together, or the stream would no longer be the same bytes.
        put_u32(bytes, layout.fat_entry_offset(start + 1), start + 3);
        put_u32(bytes, layout.fat_entry_offset(start + 3), start + 2);
        put_u32(bytes, layout.fat_entry_offset(start + 2), start + 4);
    };
    // One way of damaging the built file, with what reading the named stream must then give:
    // whether the result is a view, its length, the warnings and the number of contiguous
    // stretches.
    struct Case {
        const char* name;
        const char* stream;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        bool view;
        std::size_t size;
        std::vector<std::string> warnings;
        std::size_t stretches;  // read where they lie
    };
    const Case cases[] = {
        {"contiguous", "Workbook", [](std::vector<std::uint8_t>&) {}, true, 5000, {}, 1},
        // Sectors 0-1, 3, 2, then 4 on: four stretches.
        {"fragmented", "Workbook", swap_sectors, false, 5000, {}, 4},
        {"mini stream", "Small", [](std::vector<std::uint8_t>&) {}, true, 300, {}, 1},
        {"cut by the file's end", "Workbook",
         [&](std::vector<std::uint8_t>& bytes) { bytes.resize(layout.sector_offset(start + 9) + 100); }, true,
         9 * sector + 100, {"CfbStreamTruncated", "CfbStreamShort"}, 1},
        {"fragmented and cut short", "Workbook",
         [&](std::vector<std::uint8_t>& bytes) {
             swap_sectors(bytes);
             // Ending the chain at start + 6 leaves seven sectors, 3584 bytes. They still form
             // four stretches: the first two sectors, the two swapped ones singly, and the last
             // three.
             put_u32(bytes, layout.fat_entry_offset(start + 6), 0xFFFFFFFE);
         },
         false, 7 * sector, {"CfbStreamShort"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh sink and a fresh copy of the file for each case keep damage and warnings from
        // carrying over to the next.
        Opened o;
        o.bytes = built;
        c.damage(o.bytes);
        open(o);
        ASSERT_TRUE(o.archive.ok());
        const CfbArchive& archive = o.archive.value();
        const CfbEntry* entry = find_stream(archive, c.stream);
        ASSERT_NE(entry, nullptr);
        auto stream = read_stream_bytes(archive, *entry);
        ASSERT_TRUE(stream.ok());
        EXPECT_EQ(stream.value().is_view(), c.view);
        // The entry gives the declared size, 5000 or 300; cutting the pattern to the case's size
        // leaves the bytes that can really be read.
        auto expected = pattern(entry->size);
        expected.resize(c.size);
        const std::span<const std::uint8_t> bytes = stream.value().bytes();
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), expected);
        // Compared before read_stream runs, since that call reads the stream again and adds its
        // own warnings to the same sink.
        EXPECT_EQ(testing::kinds(*o.sink), c.warnings);
        auto copied = read_stream(archive, *entry);
        ASSERT_TRUE(copied.ok());
        EXPECT_EQ(copied.value(), expected);

        // The stretches give the same bytes and the same warnings again;
        // ranges of 7 bytes cross every sector bound somewhere.
        (void)o.sink->take_warnings();
        auto stretched = read_stream_stretches(archive, *entry);
        ASSERT_TRUE(stretched.ok());
        const CfbStreamStretches& stretches = stretched.value();
        EXPECT_EQ(stretches.stretch_count(), c.stretches);
        EXPECT_EQ(stretches.size(), c.size);
        // The warnings come from building the stretches, so they are complete before any range is
        // requested.
        EXPECT_EQ(testing::kinds(*o.sink), c.warnings);
        std::vector<std::uint8_t> scratch;
        // A range that crosses from one stretch to another has no contiguous place in the file, so
        // its bytes are gathered in scratch and the span points there.
        const std::span<const std::uint8_t> whole = stretches.range(0, stretches.size(), scratch).value();
        EXPECT_EQ(std::vector<std::uint8_t>(whole.begin(), whole.end()), expected);
        std::vector<std::uint8_t> gathered;
        // Sector size 512 is not a multiple of 7, so the range starting at 511 crosses the first
        // bound. The last range is shortened to fit: for 5000 bytes it starts at 4998 and asks for
        // 2.
        for (std::uint64_t at = 0; at < stretches.size(); at += 7) {
            const std::span<const std::uint8_t> part =
                stretches.range(at, std::min<std::uint64_t>(7, stretches.size() - at), scratch).value();
            // Copied out at once, because the next call may overwrite scratch and with it the
            // bytes this span shows.
            gathered.insert(gathered.end(), part.begin(), part.end());
        }
        EXPECT_EQ(gathered, expected);
    }
}

}  // namespace cfb_archive_test
}  // namespace zarn::containers
