/*
 * Checks how parse_cfb_directory turns directory slots into a list of entries with paths, and how
 * it reports damage. Most tests build a small file with CfbBuilder, some overwrite bytes at
 * offsets taken from its layout, and parse() runs the header, FAT and directory steps in that
 * order. The layout has to be read after build(), since build() fills it in. Damage to the tree is
 * expected to give warnings and a partial list, while an empty directory chain is an error.
 */
#include "containers/src/cfb/directory.h"

#include "containers/tests/cfb/cfb_builder.h"
#include "containers/tests/cfb/cfb_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace zarn::containers {
namespace directory_test {

using testing::CfbBuilder;
using testing::put_u16;
using testing::put_u32;

struct Parsed {
    ContainerResult<CfbDirectory> directory;
    std::vector<std::string> kinds;
    std::vector<std::string> messages;
};

// Needs a header and FAT that parse successfully, because both results are unwrapped without a
// check. Damage made by the tests must therefore stay within what those two steps accept.
Parsed parse(const std::vector<std::uint8_t>& bytes, std::uint64_t limit = 100'000) {
    core::DiagnosticsCollector sink;
    auto header = parse_cfb_header(bytes, sink).value();
    auto fat = build_fat(bytes, header, sink).value();
    // A separate sink keeps header and FAT warnings out of the lists that the tests compare
    // exactly.
    core::DiagnosticsCollector walk_sink;
    auto directory = parse_cfb_directory(bytes, header, fat, limit, walk_sink);
    Parsed parsed{std::move(directory), testing::kinds(walk_sink), {}};
    for (const auto& s : testing::seen(walk_sink))
        parsed.messages.push_back(s.message);
    return parsed;
}

std::vector<std::string> paths(const CfbDirectory& directory) {
    std::vector<std::string> out;
    for (const auto& e : directory.entries)
        out.push_back(e.path);
    return out;
}

// The expected order is depth first: "S/X" comes straight after "S" and before S's sibling
// "Workbook". The root's path is empty and adds no leading slash to the others.
TEST(CfbDirectory, StorageIsFollowedByItsSubtree) {
    CfbBuilder builder;
    std::uint32_t storage = builder.add_storage("S");
    builder.add_stream("X", {1}, storage);
    builder.add_stream("Workbook", {2});
    auto parsed = parse(builder.build());
    ASSERT_TRUE(parsed.directory.ok());
    const auto& d = parsed.directory.value();
    EXPECT_EQ(paths(d), (std::vector<std::string>{"", "S", "S/X", "Workbook"}));
    EXPECT_EQ(d.entries[0].entry_type, CfbEntryType::Root);
    EXPECT_EQ(d.entries[1].entry_type, CfbEntryType::Storage);
    EXPECT_EQ(d.by_path.at(""), 0u);
    EXPECT_EQ(d.by_path.at("S/X"), 2u);
    // The stream was added as "Workbook", so this lookup shows that by_path ignores case.
    EXPECT_EQ(d.by_path.at("WORKBOOK"), 3u);
    EXPECT_TRUE(parsed.kinds.empty());
}

TEST(CfbDirectory, SiblingsListInTreeOrder) {
    CfbBuilder builder;
    builder.add_stream("B", {1});
    builder.add_stream("A", {1});
    builder.add_stream("C", {1});
    auto bytes = builder.build();
    const auto& layout = builder.layout();
    // B (id 1) is the tree root with A on its left and C on its right.
    put_u32(bytes, layout.slot_offset(1) + 68, 2);
    // Ids follow the order of adding: B is 1, A is 2 and C is 3. An in-order walk (left, self,
    // right) must give A, B, C although the slots are stored as B, A, C.
    put_u32(bytes, layout.slot_offset(1) + 72, 3);
    // The builder had chained A to C. Without clearing that link, C would be reached twice, once
    // through A and once through B.
    put_u32(bytes, layout.slot_offset(2) + 72, 0xFFFFFFFF);
    auto parsed = parse(bytes);
    EXPECT_EQ(paths(parsed.directory.value()), (std::vector<std::string>{"", "A", "B", "C"}));
}

// Each case damages one field of a fresh file, and parsing must still succeed with the entries
// that remain reachable.
TEST(CfbDirectory, DamagedTreesWarnAndGoOn) {
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&, const CfbBuilder::Layout&)> damage;
        std::vector<std::string> paths;
        std::vector<std::string> messages;
    };
    // A is id 1 and B is id 2, reached through A's right link. Within a slot the name length is at
    // 64, the type at 66, and the left, right and child links at 68, 72 and 76. Skipping A for its
    // type still follows its links, so B is listed. A bad name length makes slot 2 invalid, so A's
    // link to it gives a second warning. Length 1 is cut to 0, which keeps the entry under an
    // empty name.
    const Case cases[] = {
        {"left sibling is the root", [](auto& b, auto& l) { put_u32(b, l.slot_offset(1) + 68, 0); }, {"", "A", "B"},
         {"directory entry 0 already visited (cycle or duplicate reference)"}},
        {"sibling cycle", [](auto& b, auto& l) { put_u32(b, l.slot_offset(2) + 72, 1); }, {"", "A", "B"},
         {"directory entry 1 already visited (cycle or duplicate reference)"}},
        {"dangling id", [](auto& b, auto& l) { put_u32(b, l.slot_offset(2) + 72, 40); }, {"", "A", "B"},
         {"directory entry references invalid index 40"}},
        {"unknown type", [](auto& b, auto& l) { b[l.slot_offset(1) + 66] = 3; }, {"", "B"},
         {"directory entry 'A' has unknown type 3, skipping"}},
        {"stream with child", [](auto& b, auto& l) { put_u32(b, l.slot_offset(1) + 76, 2); }, {"", "A", "B"},
         {"stream 'A' has child_id 2 but streams cannot have children"}},
        {"name length 0", [](auto& b, auto& l) { put_u16(b, l.slot_offset(2) + 64, 0); }, {"", "A"},
         {"directory entry 2 has invalid name length 0, skipping", "directory entry references invalid index 2"}},
        {"name length 66", [](auto& b, auto& l) { put_u16(b, l.slot_offset(2) + 64, 66); }, {"", "A"},
         {"directory entry 2 has invalid name length 66, skipping", "directory entry references invalid index 2"}},
        {"name length 1", [](auto& b, auto& l) { put_u16(b, l.slot_offset(2) + 64, 1); }, {"", "A", ""},
         {"directory entry 2 has odd name byte count 1, truncating to even"}},
        {"no root", [](auto& b, auto& l) { b[l.slot_offset(0) + 66] = 0; }, {},
         {"no root entry (index 0) found in directory"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CfbBuilder builder;
        builder.add_stream("A", {1});
        builder.add_stream("B", {1});
        auto bytes = builder.build();
        c.damage(bytes, builder.layout());
        auto parsed = parse(bytes);
        ASSERT_TRUE(parsed.directory.ok());
        EXPECT_EQ(paths(parsed.directory.value()), c.paths);
        EXPECT_EQ(parsed.messages, c.messages);
    }
}

// The limit counts the root too, so 2 leaves room for just one stream.
TEST(CfbDirectory, EntryLimitTruncates) {
    CfbBuilder builder;
    builder.add_stream("A", {1});
    builder.add_stream("B", {1});
    auto parsed = parse(builder.build(), 2);
    EXPECT_EQ(paths(parsed.directory.value()), (std::vector<std::string>{"", "A"}));
    // The slot left out no longer exists for the walk.
    EXPECT_EQ(parsed.messages, (std::vector<std::string>{"directory entry count exceeds limit 2, truncating",
                                                          "directory entry references invalid index 2"}));
}

TEST(CfbDirectory, SizeIsLow32BitsInVersion3) {
    for (std::uint16_t major : {3, 4}) {
        SCOPED_TRACE(major);
        CfbBuilder builder(major);
        auto bytes = builder.build();
        // The value is 2^32 + 512, so its low half alone reads as 512. Version 4 must keep all 64
        // bits.
        testing::put_u64(bytes, builder.layout().slot_offset(0) + 120, 4'294'967'808ull);
        auto parsed = parse(bytes);
        EXPECT_EQ(parsed.directory.value().entries[0].size, major == 3 ? 512u : 4'294'967'808ull);
    }
}

// 31 characters and the terminator make 32 units, or 64 bytes, the largest length accepted. The
// terminator must not end up in the name.
TEST(CfbDirectory, NameOf64BytesHas31Units) {
    CfbBuilder builder;
    builder.add_stream(std::string(31, 'n'), {1});
    auto parsed = parse(builder.build());
    EXPECT_EQ(parsed.directory.value().entries[1].name, std::string(31, 'n'));
}

TEST(CfbDirectory, DeepStoragesStopAtTheDepthLimit) {
    CfbBuilder builder;
    std::uint32_t parent = 0;
    // Each storage becomes the parent of the next, giving 257 nested levels, one more than the
    // walk may enter. The deepest one is dropped with a single warning.
    for (int level = 0; level < 257; ++level)
        parent = builder.add_storage("d", parent);
    auto parsed = parse(builder.build());
    EXPECT_EQ(parsed.directory.value().entries.size(), 257u);  // the root and 256 levels
    EXPECT_EQ(parsed.messages, std::vector<std::string>{"directory tree depth exceeds 256, stopping traversal"});
}

TEST(CfbDirectory, EmptyChainFailsAndSectorPastTheEndReadsAsZero) {
    CfbBuilder builder;
    auto bytes = builder.build();
    // The damage goes into a copy, because the second half of the test needs the intact bytes.
    auto empty = bytes;
    // Offset 48 is the header's first directory sector; the end marker there leaves no sector to
    // read.
    put_u32(empty, 48, 0xFFFFFFFE);
    auto parsed = parse(empty);
    ASSERT_FALSE(parsed.directory.ok());
    EXPECT_EQ(parsed.directory.error().text(), "CFB error: directory sector chain is empty");

    // The directory sector has its FAT entry, but the file ends before it.
    bytes.resize(builder.layout().sector_offset(builder.layout().directory_sector));
    auto cut = parse(bytes);
    ASSERT_TRUE(cut.directory.ok());
    EXPECT_TRUE(cut.directory.value().entries.empty());
    // The zeros read as unused slots, so the list is empty. The truncation is the only warning,
    // with none added for the missing root.
    EXPECT_EQ(cut.kinds, std::vector<std::string>{"CfbDirSectorTruncated"});
}

}  // namespace directory_test
}  // namespace zarn::containers
