/*
 * Checks how sector chains are followed and how the FAT and mini-FAT are assembled from a file.
 * The chain tests use small tables held in memory, so no file is needed. The others start from
 * small_file(), patch header fields or append DIFAT sectors, then run parse_cfb_header and pass
 * its result to build_fat or build_mini_fat. They pin down which faults only warn and which one
 * makes the build fail.
 */
#include "containers/src/cfb/fat.h"

#include "containers/tests/cfb/cfb_builder.h"
#include "containers/tests/cfb/cfb_test_support.h"
#include "core/src/format.h"

#include <gtest/gtest.h>

namespace zarn::containers {
namespace fat_test {

using testing::CfbBuilder;
using testing::put_u32;

// A fault stops the walk but keeps the sectors collected so far, and the sector that would repeat
// is not added again.
TEST(CfbChain, FaultsEndTheChainWithOneWarning) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> table;
        std::uint32_t start;
        std::vector<std::uint32_t> chain;
        std::vector<std::string> messages;
    };
    // Each table entry gives the sector that follows it. In the case that turns back, 2 leads to
    // 4, 4 to 1, 1 to 3 and 3 ends, so a step to a lower number is not a cycle by itself. A free
    // marker as the start gives an empty chain without a warning, but inside a chain it warns and
    // names the sector whose entry held it.
    const Case cases[] = {
        {"normal", {1, 2, 0xFFFFFFFE}, 0, {0, 1, 2}, {}},
        {"end at start", {0xFFFFFFFE}, 0xFFFFFFFE, {}, {}},
        {"free at start", {0xFFFFFFFE}, 0xFFFFFFFF, {}, {}},
        {"self loop", {0, 0, 0, 3}, 3, {3}, {"CfbFATCycle: FAT chain has cycle at sector 3"}},
        {"loop back", {1, 0}, 0, {0, 1}, {"CfbFATCycle: FAT chain has cycle at sector 0"}},
        // Sectors met while the chain climbed still count once it turns back.
        {"loop back after climbing", {1, 2, 3, 1}, 0, {0, 1, 2, 3},
         {"CfbFATCycle: FAT chain has cycle at sector 1"}},
        {"turns back without repeating", {0xFFFFFFFF, 3, 4, 0xFFFFFFFE, 1}, 2, {2, 4, 1, 3}, {}},
        {"free entry", {1, 0xFFFFFFFF}, 0, {0, 1},
         {"CfbFATBadEntry: FAT chain hit special value 0xFFFFFFFF at sector 1"}},
        {"fat marker", {0xFFFFFFFD}, 0, {0}, {"CfbFATBadEntry: FAT chain hit special value 0xFFFFFFFD at sector 0"}},
        {"past table", {7}, 0, {0}, {"CfbFATOutOfBounds: FAT chain references sector 7 but table has only 1 entries"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::DiagnosticsCollector sink;
        auto chain = follow_sector_chain(SectorTable::from_entries(c.table), c.start, sink, "FAT");
        EXPECT_EQ(chain, c.chain);
        std::vector<std::string> got;
        // Joining kind and message lets one comparison check both, along with the number and order
        // of warnings.
        for (const auto& s : testing::seen(sink))
            got.push_back(s.kind + ": " + s.message);
        EXPECT_EQ(got, c.messages);
    }
}

// The name passed in becomes part of the warning kind, so the two tables' faults can be told
// apart.
TEST(CfbChain, KindsCarryTheChainName) {
    core::DiagnosticsCollector sink;
    auto chain = follow_sector_chain(SectorTable::from_entries({0}), 0, sink, "MiniFAT");
    EXPECT_EQ(chain, std::vector<std::uint32_t>{0});
    EXPECT_EQ(testing::kinds(sink), std::vector<std::string>{"CfbMiniFATCycle"});
}

struct Built {
    std::vector<std::uint8_t> bytes;
    CfbBuilder::Layout layout;
};

// Sector 0 is the FAT, sector 1 the directory, and the 1200 bytes of A fill sectors 2 to 4. With
// the header that makes 3072 bytes. Several tests rely on these positions.
Built small_file() {
    CfbBuilder builder;
    builder.add_stream("A", std::vector<std::uint8_t>(1200, 7));
    builder.set_cutoff(1000);  // a regular stream and no mini-FAT
    Built built{builder.build(), {}};
    // Copied only now because build() is what fills the layout in.
    built.layout = builder.layout();
    return built;
}

// Appends a zero sector and returns its number.
std::uint32_t append_sector(std::vector<std::uint8_t>& bytes, std::uint32_t size) {
    bytes.resize(bytes.size() + size, 0);
    // One is taken off for the header block and one because numbering starts at 0. Growing 3072
    // bytes by 512 gives 7 blocks, so the new sector is number 5. The size must be a multiple of
    // `size` beforehand.
    return std::uint32_t(bytes.size() / size - 2);
}

TEST(CfbFat, ReadsEntriesOfTheBuiltFile) {
    auto built = small_file();
    core::DiagnosticsCollector sink;
    auto header = parse_cfb_header(built.bytes, sink);
    ASSERT_TRUE(header.ok());
    auto fat = build_fat(built.bytes, header.value(), sink);
    ASSERT_TRUE(fat.ok());
    // One 512-byte FAT sector holds 128 four-byte entries, even though the file has only five
    // sectors.
    EXPECT_EQ(fat.value().size(), 128u);
    EXPECT_EQ(fat.value().entry(0), 0xFFFFFFFDu);
    EXPECT_EQ(fat.value().entry(127), 0xFFFFFFFFu);  // the last entry is unused
    std::uint32_t start = built.layout.start_sectors[1];
    EXPECT_EQ(follow_sector_chain(fat.value(), start, sink, "FAT"), (std::vector<std::uint32_t>{start, start + 1, start + 2}));
    EXPECT_TRUE(sink.warnings_snapshot().empty());
}

// Covers a table read from a file and one built from a list. The largest index matters because
// multiplying it by 4 for a byte offset would wrap around, so a range check made on the product
// could miss it.
TEST(CfbFat, IndexPastTheTableReadsAsFree) {
    auto built = small_file();
    core::DiagnosticsCollector sink;
    auto header = parse_cfb_header(built.bytes, sink);
    ASSERT_TRUE(header.ok());
    auto fat = build_fat(built.bytes, header.value(), sink);
    ASSERT_TRUE(fat.ok());
    const SectorTable in_memory = SectorTable::from_entries({1, 0xFFFFFFFE});
    struct Case {
        const char* name;
        // A reference, so `fat` and `in_memory` must outlive the cases.
        const SectorTable& table;
        std::uint64_t index;
    };
    const Case cases[] = {
        {"file table, one past", fat.value(), 128},
        {"file table, far past", fat.value(), UINT64_MAX},
        {"table in memory, one past", in_memory, 2},
        {"table in memory, far past", in_memory, UINT64_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.table.entry(c.index), 0xFFFFFFFFu);
    }
}

TEST(CfbFat, FatSectorPastTheEndReadsAsFreeEntries) {
    auto built = small_file();
    put_u32(built.bytes, 76 + 4, 1'000'000);  // a second FAT sector far past the end
    // The declared count is raised to match the two listed sectors; otherwise a count mismatch
    // would add a second warning.
    put_u32(built.bytes, 44, 2);
    core::DiagnosticsCollector sink;
    auto header = parse_cfb_header(built.bytes, sink);
    auto fat = build_fat(built.bytes, header.value(), sink);
    ASSERT_TRUE(fat.ok());
    EXPECT_EQ(fat.value().size(), 256u);
    // Entry 200 belongs to the second FAT sector, the one that cannot be read. Its 128 entries
    // still count towards the size, so later positions would not shift.
    EXPECT_EQ(fat.value().entry(200), 0xFFFFFFFFu);
    auto got = testing::seen(sink);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, "CfbFatSectorTruncated");
    EXPECT_EQ(got[0].message, core::format("FAT sector 1000000 at offset 512000512 extends beyond file (len {}), "
                                           "filling with FREESECT", built.bytes.size()));
}

// A DIFAT sector holds 127 FAT sector numbers and, at byte 508, the number of the next DIFAT
// sector. The file gets one such sector.
TEST(CfbFat, DifatChainFaults) {
    struct Case {
        const char* name;
        std::uint32_t declared;
        bool self_loop;
        std::vector<std::string> kinds;
        std::string message;
    };
    // With a declared count of 2, there is allowance left when the loop returns to the same
    // sector, so the cycle is reported. With 1, the allowance runs out first and the same loop is
    // reported as too long.
    const Case cases[] = {
        {"cycle after entries", 2, true, {"CfbDifatCycle", "CfbFatSectorCountMismatch"},
         "DIFAT chain has cycle at sector {}"},
        {"allowance first", 1, true, {"CfbDifatChainTooLong", "CfbFatSectorCountMismatch"},
         "DIFAT chain exceeded limit of 1, stopping"},
        {"ends normally", 1, false, {"CfbFatSectorCountMismatch"}, "DIFAT yielded 2 FAT sectors but header declares 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto built = small_file();
        std::uint32_t difat = append_sector(built.bytes, 512);
        std::size_t at = built.layout.sector_offset(difat);
        for (std::size_t slot = 0; slot < 128; ++slot)
            put_u32(built.bytes, at + 4 * slot, 0xFFFFFFFF);
        // Together with the header's own entry this yields two FAT sectors where the header
        // declares one. That explains the mismatch warning in each case and the 256 entries.
        put_u32(built.bytes, at, 0);  // names FAT sector 0 once more
        put_u32(built.bytes, at + 508, c.self_loop ? difat : 0xFFFFFFFE);
        put_u32(built.bytes, 68, difat);
        put_u32(built.bytes, 72, c.declared);
        core::DiagnosticsCollector sink;
        auto header = parse_cfb_header(built.bytes, sink);
        auto fat = build_fat(built.bytes, header.value(), sink);
        ASSERT_TRUE(fat.ok());
        EXPECT_EQ(fat.value().size(), 256u);  // the entries of the DIFAT sector were taken
        EXPECT_EQ(testing::kinds(sink), c.kinds);
        EXPECT_EQ(testing::seen(sink)[0].message, core::format(c.message, difat));
    }
}

TEST(CfbFat, DifatChainLimitNamesTheDeclaredCount) {
    auto built = small_file();
    std::uint32_t first = append_sector(built.bytes, 512);
    std::uint32_t second = append_sector(built.bytes, 512);
    std::uint32_t third = append_sector(built.bytes, 512);
    // Links the first sector to the second and the second to the third. Their other slots are
    // free, so they add no FAT sectors. The third needs no content because the walk stops after
    // the two declared sectors.
    for (auto [sector, next] : {std::pair{first, second}, {second, third}}) {
        std::size_t at = built.layout.sector_offset(sector);
        for (std::size_t slot = 0; slot < 127; ++slot)
            put_u32(built.bytes, at + 4 * slot, 0xFFFFFFFF);
        put_u32(built.bytes, at + 508, next);
    }
    put_u32(built.bytes, 68, first);
    put_u32(built.bytes, 72, 2);
    core::DiagnosticsCollector sink;
    auto header = parse_cfb_header(built.bytes, sink);
    ASSERT_TRUE(build_fat(built.bytes, header.value(), sink).ok());
    EXPECT_EQ(testing::seen(sink)[0].message, "DIFAT chain exceeded limit of 2, stopping");
}

// A missing DIFAT sector makes the build fail, whereas a missing FAT sector is only filled with
// free entries. Sector 50 would start at 51 * 512 = 26112, far beyond the 3072 bytes of the file.
TEST(CfbFat, DifatSectorPastTheEndFails) {
    auto built = small_file();
    put_u32(built.bytes, 68, 50);
    put_u32(built.bytes, 72, 1);
    core::NullDiagnostics sink;
    auto header = parse_cfb_header(built.bytes, sink);
    auto fat = build_fat(built.bytes, header.value(), sink);
    ASSERT_FALSE(fat.ok());
    EXPECT_EQ(fat.error().text(), core::format("CFB error: DIFAT sector 50 at offset 26112 extends beyond file (len "
                                               "{})\n  while assembling DIFAT",
                                               built.bytes.size()));
}

TEST(CfbFat, MiniFatCountsAndTruncation) {
    auto built = small_file();
    core::DiagnosticsCollector sink;
    auto header = parse_cfb_header(built.bytes, sink).value();
    auto fat = build_fat(built.bytes, header, sink).value();
    // Changed in the parsed header rather than in the bytes. The file has no mini-FAT, so the
    // chain is empty while the count claims three sectors.
    header.mini_fat_sector_count = 3;
    EXPECT_TRUE(build_mini_fat(built.bytes, header, fat, sink).empty());
    EXPECT_EQ(testing::seen(sink).back().message, "no mini-FAT chain but header declares 3 mini-FAT sectors");

    // A one-sector chain to a sector that lies past the end of the file.
    auto fat_entries = SectorTable::from_entries({0xFFFFFFFD, 0xFFFFFFFE});
    header.first_mini_fat_sector = 1;
    header.mini_fat_sector_count = 1;
    // 1024 bytes hold just the header and sector 0, so sector 1 would start exactly where the file
    // ends.
    std::vector<std::uint8_t> short_file(built.bytes.begin(), built.bytes.begin() + 1024);
    // A fresh sink, so the warning from the first half does not appear in the exact comparison
    // below.
    core::DiagnosticsCollector second;
    EXPECT_TRUE(build_mini_fat(short_file, header, fat_entries, second).empty());
    EXPECT_EQ(testing::kinds(second), std::vector<std::string>{"CfbMiniFatSectorTruncated"});
    EXPECT_EQ(testing::seen(second)[0].message, "mini-FAT sector 1 at offset 1024 extends beyond file, stopping");
}

}  // namespace fat_test
}  // namespace zarn::containers
