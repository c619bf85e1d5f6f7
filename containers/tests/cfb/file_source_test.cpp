// A compound file read from a file by offset must read as the same bytes in
// memory do: the same failures, warnings, streams and stretches, whatever
// the layout of the sectors or the damage of the chains.
#include "containers/src/cfb/archive.h"

#include "containers/tests/cfb/cfb_builder.h"
#include "containers/tests/cfb/cfb_test_support.h"
#include "core/tests/temp_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace zarn::containers {
namespace file_source_test {

using testing::CfbBuilder;
using testing::put_u32;

constexpr std::uint64_t max_stream = 262'144'000;
constexpr std::uint64_t max_entries = 100'000;

std::vector<std::uint8_t> pattern(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t(i * 7 + seed + i / 251);
    return bytes;
}

// What a reader sees of one opened archive: its failure, or its warnings
// and each stream's bytes, read whole and gathered from its stretches in
// parts that cross every sector and read-window bound, with the warnings
// of each read.
std::vector<std::string> observe(const core::ByteSource& source) {
    std::vector<std::string> seen;
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    auto note_warnings = [&] {
        for (const testing::Seen& w : testing::seen(*sink))
            seen.push_back("warning " + w.kind + ": " + w.message);
        (void)sink->take_warnings();
    };
    auto archive = cfb_open(source, sink, max_stream, max_entries);
    if (!archive.ok()) {
        seen.push_back("failed: " + archive.error().text());
        return seen;
    }
    note_warnings();
    for (const CfbEntry& entry : archive.value().entries) {
        seen.push_back("entry " + entry.path);
        auto whole = read_stream(archive.value(), entry);
        seen.push_back(whole.ok() ? std::string(whole.value().begin(), whole.value().end())
                                  : "failed: " + whole.error().text());
        note_warnings();
        auto stretched = read_stream_stretches(archive.value(), entry);
        if (!stretched.ok()) {
            seen.push_back("failed: " + stretched.error().text());
            continue;
        }
        note_warnings();
        const CfbStreamStretches& stretches = stretched.value();
        seen.push_back("stretches " + std::to_string(stretches.stretch_count()));
        std::string gathered;
        std::vector<std::uint8_t> scratch;
        for (std::uint64_t at = 0; at < stretches.size(); at += 509) {
            auto part = stretches.range(at, std::min<std::uint64_t>(509, stretches.size() - at), scratch);
            if (!part.ok()) {
                gathered += "failed: " + part.error().text();
                break;
            }
            gathered.append(part.value().begin(), part.value().end());
        }
        seen.push_back(gathered);
    }
    return seen;
}

struct Layout {
    std::vector<std::uint8_t> bytes;
    CfbBuilder::Layout layout;
    std::uint32_t big_start = 0;  // the first sector of "Big"
};

Layout build() {
    CfbBuilder builder;
    builder.add_stream("Big", pattern(150'000, 3));   // over two read windows
    builder.add_stream("Small", pattern(300, 5));     // in the mini stream
    const std::uint32_t storage = builder.add_storage("Store");
    builder.add_stream("Inner", pattern(5000, 9), storage);
    Layout built;
    built.bytes = builder.build();
    built.layout = builder.layout();
    built.big_start = built.layout.start_sectors[1];
    return built;
}

TEST(CfbFileSource, ReadsAsTheBytesInMemory) {
    const Layout built = build();
    const CfbBuilder::Layout& layout = built.layout;
    const std::uint32_t big = built.big_start;
    // Swaps two sectors of "Big" in the file and its chain: the same bytes
    // in another order of sectors.
    auto swap = [&](std::vector<std::uint8_t>& bytes, std::uint32_t first) {
        std::swap_ranges(bytes.begin() + std::ptrdiff_t(layout.sector_offset(first)),
                         bytes.begin() + std::ptrdiff_t(layout.sector_offset(first + 1)),
                         bytes.begin() + std::ptrdiff_t(layout.sector_offset(first + 1)));
        put_u32(bytes, layout.fat_entry_offset(first - 1), first + 1);
        put_u32(bytes, layout.fat_entry_offset(first + 1), first);
        put_u32(bytes, layout.fat_entry_offset(first), first + 2);
    };
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"sectors in order", [](std::vector<std::uint8_t>&) {}},
        {"scattered sectors, one swap on each side of a window bound",
         [&](std::vector<std::uint8_t>& bytes) {
             swap(bytes, big + 2);
             swap(bytes, big + 127);
             swap(bytes, big + 200);
         }},
        {"a chain that loops back", [&](std::vector<std::uint8_t>& bytes) {
             put_u32(bytes, layout.fat_entry_offset(big + 140), big + 3);
         }},
        {"a chain that runs past the table", [&](std::vector<std::uint8_t>& bytes) {
             put_u32(bytes, layout.fat_entry_offset(big + 10), 0x00FFFFF0);
         }},
        {"a chain that runs past the file", [&](std::vector<std::uint8_t>& bytes) {
             put_u32(bytes, layout.fat_entry_offset(big + 10), std::uint32_t(bytes.size() / 512 + 4));
         }},
        {"a file cut inside Big", [&](std::vector<std::uint8_t>& bytes) {
             bytes.resize(layout.sector_offset(big + 150) + 100);
         }},
        {"a file cut inside the header", [](std::vector<std::uint8_t>& bytes) { bytes.resize(300); }},
        {"no directory", [&](std::vector<std::uint8_t>& bytes) { put_u32(bytes, 48, 0xFFFFFFFE); }},
        {"a directory sector past the file", [&](std::vector<std::uint8_t>& bytes) {
             put_u32(bytes, 48, std::uint32_t(bytes.size() / 512 + 9));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = built.bytes;
        c.damage(bytes);
        core::testing::TempFile file(bytes);
        const std::vector<std::string> in_memory = observe(core::ByteSource::memory(bytes));
        const core::ByteSource on_disk = core::ByteSource::file(file.fd(), file.size(), "in.cfb");
        EXPECT_EQ(observe(on_disk), in_memory);
        EXPECT_FALSE(on_disk.first_failure().has_value());
        EXPECT_GT(in_memory.size(), 0u);
    }
}

// A file cut short after the archive was opened fails the reads that reach
// the lost part, whole or by stretches; what was read at opening stays.
TEST(CfbFileSource, FileCutAfterOpeningFailsTheReadsOfTheLostPart) {
    const Layout built = build();
    core::testing::TempFile file(built.bytes);
    const core::ByteSource source = core::ByteSource::file(file.fd(), file.size(), "in.cfb");
    auto archive = cfb_open(source, nullptr, max_stream, max_entries);
    ASSERT_TRUE(archive.ok()) << archive.error().text();
    const CfbEntry* big = find_stream(archive.value(), "Big");
    const CfbEntry* small = find_stream(archive.value(), "Small");
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    auto stretched = read_stream_stretches(archive.value(), *big);
    ASSERT_TRUE(stretched.ok());

    file.truncate(built.layout.sector_offset(built.big_start + 100));
    // The mini stream was read when the archive opened.
    EXPECT_EQ(read_stream(archive.value(), *small).value(), pattern(300, 5));
    auto whole = read_stream(archive.value(), *big);
    ASSERT_FALSE(whole.ok());
    EXPECT_NE(whole.error().text().find("cut short while being read"), std::string::npos) << whole.error().text();
    std::vector<std::uint8_t> scratch;
    EXPECT_FALSE(stretched.value().range(120'000, 1000, scratch).ok());
    EXPECT_FALSE(stretched.value().run_at(60'000, 10).ok());
    EXPECT_TRUE(source.first_failure().has_value());
}

}  // namespace file_source_test
}  // namespace zarn::containers
