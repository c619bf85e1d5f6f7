#include "app/src/format/path_input.h"

#include "app/tests/format/fifo_writer.h"
#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>

#include <unistd.h>

namespace zarn::app {
namespace path_input_test {

std::string text_of(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

TEST(PathInput, ReadsOnFromWhereItStopped) {
    testing::TempDir dir;
    std::string path = dir.write("a.txt", "0123456789abcdef");
    auto input = open_path_input(path, 100);
    ASSERT_TRUE(input.ok()) << input.error().text();
    PathInput& file = input.value();
    EXPECT_EQ(file.known_size(), 16u);
    EXPECT_TRUE(file.bytes().empty());

    ASSERT_TRUE(file.read_to(4).ok());
    EXPECT_EQ(text_of(file.bytes()), "0123");
    EXPECT_FALSE(file.whole());
    // Asking for less than is held reads nothing and drops nothing.
    ASSERT_TRUE(file.read_to(2).ok());
    EXPECT_EQ(text_of(file.bytes()), "0123");

    // Whatever takes the name meanwhile, the rest comes from the file opened.
    std::filesystem::remove(path);
    dir.write("a.txt", "another file");
    ASSERT_TRUE(file.read_to(1000).ok());
    EXPECT_EQ(text_of(file.bytes()), "0123456789abcdef");
    EXPECT_TRUE(file.whole());
    EXPECT_EQ(text_of(std::move(file).take_bytes()), "0123456789abcdef");
}

// max_file_size holds for what is read: a regular file by its size before
// any read, anything else and a file that grows by the bytes read, which
// never pass the limit by more than one.
TEST(PathInput, SizeLimitOnTheBytesRead) {
    testing::TempDir dir;
    const std::string sparse = dir.write("sparse.bin", "");
    ASSERT_EQ(::truncate(sparse.c_str(), off_t(1) << 36), 0);
    const std::string growing = dir.write("growing.md", "0123456789");
    struct Case {
        std::string name;
        std::string path;
        std::uint64_t limit;
        std::function<void()> after_open;  // empty: opening itself fails
        std::string error;
    };
    const Case cases[] = {
        {"a regular file too large is refused unread", sparse, 1000, nullptr,
         "input size (68719476736 bytes) exceeds max_file_size limit (1000 bytes)"},
        {"a device is read at opening, one byte past the limit", "/dev/zero", 12, nullptr,
         "input size (13 bytes) exceeds max_file_size limit (12 bytes)"},
        {"a file that grows after opening", growing, 12,
         [&] { std::ofstream(growing, std::ios::binary | std::ios::app) << "abcdefghij"; },
         "input size (13 bytes) exceeds max_file_size limit (12 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto input = open_path_input(c.path, c.limit);
        if (!c.after_open) {
            ASSERT_FALSE(input.ok());
            EXPECT_EQ(input.error().text(), c.error);
            continue;
        }
        ASSERT_TRUE(input.ok()) << input.error().text();
        c.after_open();
        ASSERT_TRUE(input.value().read_to(1'000'000).ok());
        EXPECT_EQ(input.value().bytes().size(), c.limit + 1);
        auto within = input.value().within_limit();
        ASSERT_FALSE(within.ok());
        EXPECT_EQ(within.error().text(), c.error);
    }
}

// A regular file changed between its first read and the rest gives what
// reading gives: the start as read first, the rest as it now stands.
TEST(PathInput, AWholeFileGivesTheBytesAReadWouldGive) {
    const std::string content(20'000, 'a');
    struct Case {
        std::string name;
        std::uint64_t first_read;  // 0: none before the whole
        std::function<void(const std::string&)> change;
        std::string expected;
    };
    const Case cases[] = {
        {"unchanged", 0, [](const std::string&) {}, content},
        {"read in two steps", 4, [](const std::string&) {}, content},
        {"rewritten in place after its start was read", 4,
         [&](const std::string& path) {
             std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
             file << std::string(content.size(), 'b');
         },
         "aaaa" + std::string(content.size() - 4, 'b')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const std::string path = dir.write("whole.bin", content);
        auto input = open_path_input(path, 1'000'000);
        ASSERT_TRUE(input.ok()) << input.error().text();
        PathInput& file = input.value();
        if (c.first_read > 0) {
            ASSERT_TRUE(file.read_to(c.first_read).ok());
        }
        c.change(path);
        ASSERT_TRUE(file.read_to(1'000'000).ok());
        EXPECT_TRUE(file.whole());
        EXPECT_EQ(text_of(file.bytes()), c.expected);
        EXPECT_EQ(text_of(std::move(file).take_bytes()), c.expected);
    }
}

// A file cut short after it was opened ends before the size it had then: its
// first part must not pass for the document, whether some of it was read
// before the cut or none.
TEST(PathInput, AFileCutShortWhileReadIsAnError) {
    const std::string content(20'000, 'a');
    for (std::uint64_t first_read : {std::uint64_t(0), std::uint64_t(8192)}) {
        SCOPED_TRACE(first_read);
        testing::TempDir dir;
        const std::string path = dir.write("whole.bin", content);
        auto input = open_path_input(path, 1'000'000);
        ASSERT_TRUE(input.ok()) << input.error().text();
        PathInput& file = input.value();
        if (first_read > 0) {
            ASSERT_TRUE(file.read_to(first_read).ok());
        }
        ASSERT_EQ(::truncate(path.c_str(), 100), 0);
        auto read = file.read_to(1'000'000);
        ASSERT_FALSE(read.ok());
        const std::string held = std::to_string(first_read > 0 ? first_read : 100);
        EXPECT_NE(read.error().text().find("the file ended after " + held + " of its 20000 bytes"), std::string::npos)
            << read.error().text();
        EXPECT_FALSE(file.whole());
    }
}

TEST(PathInput, AFifoIsReadWholeWhenOpened) {
    testing::TempDir dir;
    testing::FifoWriter fifo(dir.path("pipe"), "piped bytes");
    auto input = open_path_input(fifo.path(), 100);
    ASSERT_TRUE(input.ok()) << input.error().text();
    EXPECT_TRUE(input.value().whole());
    EXPECT_FALSE(input.value().known_size());
    EXPECT_EQ(text_of(input.value().bytes()), "piped bytes");
    ASSERT_TRUE(input.value().read_to(1000).ok());
    EXPECT_EQ(text_of(input.value().bytes()), "piped bytes");
}

// Opening never fails for want of the file, nor for a directory: the read
// that needs the bytes does, without naming the path its caller names.
TEST(PathInput, FailuresShowAtTheFirstRead) {
    testing::TempDir dir;
    const std::string missing = dir.path("missing.md");
    const std::string directory = dir.path("");
    struct Case {
        std::string path;
        int open_error;
        std::string error;
    };
    const Case cases[] = {
        {missing, ENOENT, "no such file or directory"},
        {directory, EISDIR, "is a directory, not a file; give the files in it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto input = open_path_input(c.path, 100);
        ASSERT_TRUE(input.ok()) << input.error().text();
        EXPECT_EQ(input.value().open_error(), c.open_error);
        auto read = input.value().read_to(10);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().text(), c.error);
    }
}

}  // namespace path_input_test
}  // namespace zarn::app
