#include "core/src/byte_source.h"

#include "core/tests/temp_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::core {
namespace byte_source_test {

std::vector<std::uint8_t> counting(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t(i * 13 + 1);
    return bytes;
}

std::vector<std::uint8_t> read(const ByteSource& source, std::uint64_t offset, std::uint64_t length) {
    std::vector<std::uint8_t> scratch;
    auto bytes = source.bytes_at(offset, length, scratch);
    EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.error().text());
    if (!bytes.ok())
        return {};
    return {bytes.value().begin(), bytes.value().end()};
}

// A file gives the bytes memory gives, and both refuse a range past the
// end without reading any of it.
TEST(ByteSource, FileReadsAsMemoryDoes) {
    const std::vector<std::uint8_t> bytes = counting(3000);
    testing::TempFile file(bytes);
    const ByteSource memory = ByteSource::memory(bytes);
    const ByteSource on_disk = ByteSource::file(file.fd(), file.size(), "in.bin");
    EXPECT_EQ(on_disk.size(), memory.size());
    EXPECT_TRUE(memory.in_memory().has_value());
    EXPECT_FALSE(on_disk.in_memory().has_value());
    struct Range {
        std::uint64_t offset;
        std::uint64_t length;
        bool within;
    };
    const Range ranges[] = {
        {0, 0, true}, {0, 3000, true}, {2999, 1, true}, {512, 1024, true},
        {3000, 0, true}, {2999, 2, false}, {3001, 0, false}, {~std::uint64_t(0), 2, false},
    };
    for (const Range& r : ranges) {
        SCOPED_TRACE(std::to_string(r.offset) + "+" + std::to_string(r.length));
        if (r.within) {
            EXPECT_EQ(read(on_disk, r.offset, r.length), read(memory, r.offset, r.length));
            EXPECT_EQ(read(memory, r.offset, r.length),
                      std::vector<std::uint8_t>(bytes.begin() + std::ptrdiff_t(r.offset),
                                                bytes.begin() + std::ptrdiff_t(r.offset + r.length)));
            continue;
        }
        std::vector<std::uint8_t> scratch;
        EXPECT_FALSE(memory.bytes_at(r.offset, r.length, scratch).ok());
        EXPECT_FALSE(on_disk.bytes_at(r.offset, r.length, scratch).ok());
    }
    EXPECT_FALSE(on_disk.first_failure().has_value());
}

// A file cut short after it was opened fails the read that reaches the
// lost bytes, never gives them in part, and is remembered by every copy.
TEST(ByteSource, FileCutShortWhileOpenFailsItsReads) {
    const std::vector<std::uint8_t> bytes = counting(3000);
    testing::TempFile file(bytes);
    const ByteSource source = ByteSource::file(file.fd(), file.size(), "in.bin");
    const ByteSource copy = source;
    file.truncate(1000);
    EXPECT_EQ(read(source, 0, 1000), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 1000));
    EXPECT_FALSE(copy.first_failure().has_value());
    std::vector<std::uint8_t> scratch;
    auto cut = copy.bytes_at(900, 200, scratch);
    ASSERT_FALSE(cut.ok());
    EXPECT_EQ(cut.error().text(), "reading in.bin: the file ended after 1000 of its 3000 bytes (cut short while being read)");
    // A later read elsewhere does not replace the first failure.
    EXPECT_FALSE(source.bytes_at(2000, 10, scratch).ok());
    const std::optional<Error> failure = source.first_failure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->text(), cut.error().text());
}

// A descriptor that cannot be read fails with the system's error.
TEST(ByteSource, FailedReadKeepsTheSystemError) {
    const ByteSource source = ByteSource::file(-2, 10, "gone.bin");
    std::vector<std::uint8_t> scratch;
    // -2 is no descriptor at all, but it is not the memory form either.
    EXPECT_FALSE(source.in_memory().has_value());
    auto read = source.bytes_at(0, 4, scratch);
    ASSERT_FALSE(read.ok());
    EXPECT_NE(dynamic_cast<const IoError*>(read.error().source()), nullptr);
    EXPECT_TRUE(source.first_failure().has_value());
}

}  // namespace byte_source_test
}  // namespace zarn::core
