/*
 * Checks three functions against real files in a temporary directory: one that spots an output
 * naming one of the inputs, one that creates or empties an output, and one that opens it for
 * writing. The first returns a refusal text or nothing, the second a result carrying error text,
 * and the third a raw descriptor, negative on failure with the reason in errno. Each test builds
 * its own files, so the tests share no state.
 */
#include "app/src/driver/output_file.h"

#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace zarn::app {
namespace output_file_test {

TEST(OutputFile, RefusesAnInputAsOutput) {
    testing::TempDir dir;
    std::string input = dir.write("in.md", "# x\n");
    std::string other = dir.write("other.md", "y\n");
    // Must exist on disk: the system resolves "sub/../in.md" by entering "sub" first, so without
    // it that spelling would lead nowhere.
    std::filesystem::create_directories(dir.path("sub"));
    std::string hard_link = dir.path("hard.md");
    // Both names now lead to the same file, which comparing paths as text could not reveal.
    ASSERT_EQ(::link(input.c_str(), hard_link.c_str()), 0);
    std::string symbolic = dir.path("sym.md");
    std::filesystem::create_symlink(input, symbolic);
    std::string missing = dir.path("new.txt");

    struct Case {
        std::string name;
        std::string output;
        std::vector<std::string> files;
        bool refused;
    };
    // The missing outputs have no file to compare, so a match there has to come from the path
    // itself, even when it is spelled through "sub/..".
    const Case cases[] = {
        {"same path", input, {other, input}, true},
        {"hard link to an input", hard_link, {input}, true},
        {"symbolic link to an input", symbolic, {input}, true},
        {"spelled differently", dir.path("sub/../in.md"), {input}, true},
        {"another file", other, {input}, false},
        {"missing output, same spelling", missing, {input, missing}, true},
        {"missing output, other spelling", dir.path("sub/../new.txt"), {missing}, true},
        {"missing output, not an input", missing, {input}, false},
        {"standard input is no file", missing, {"-"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::string> refusal = output_names_an_input(c.output, c.files);
        EXPECT_EQ(refusal.has_value(), c.refused);
        if (refusal) {
            // The message repeats the output as the caller spelled it, not its resolved form.
            EXPECT_EQ(*refusal, "output file '" + c.output + "' is also an input; refusing to overwrite it");
        }
    }
}

TEST(OutputFile, CreateTruncatesOrNamesTheFailure) {
    testing::TempDir dir;
    std::string path = dir.write("out.txt", "old contents");
    ASSERT_TRUE(create_output_file(path).ok());
    // The 12 bytes written above are gone although nothing new was written.
    EXPECT_EQ(std::filesystem::file_size(path), 0u);

    std::string nowhere = dir.path("missing/out.txt");
    auto created = create_output_file(nowhere);
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error().text(), "creating " + nowhere + ": No such file or directory");
}

// A link planted where the output goes is replaced, never written through,
// unless what it points to cannot be overwritten (a device, as /dev/stdout
// is a link to one).
TEST(OutputFile, OpensWithoutWritingThroughALink) {
    testing::TempDir dir;
    const std::string victim = dir.write("victim.txt", "keep me");
    struct Case {
        std::string name;
        std::string target;  // what the link at the output points to; empty: no link
        bool stays_link;
    };
    const Case cases[] = {
        {"new file", "", false},
        {"link to a regular file", victim, false},
        {"dangling link", dir.path("nowhere.txt"), false},
        {"link to a device", "/dev/null", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The offset within the array gives out-0 to out-3, a fresh name per case; this needs `c`
        // to be a reference, as a copy would lie outside `cases`.
        const std::string output = dir.path("out-" + std::to_string(&c - cases));
        if (!c.target.empty())
            std::filesystem::create_symlink(c.target, output);
        int fd = open_output_file(output);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        EXPECT_EQ(::write(fd, "new", 3), 3);
        ::close(fd);
        // is_symlink examines the output name itself without following it, so it tells a replaced
        // link from a kept one.
        EXPECT_EQ(std::filesystem::is_symlink(output), c.stays_link);
        if (!c.stays_link) {
            EXPECT_EQ(testing::read_file(output), "new");
        }
        EXPECT_EQ(testing::read_file(victim), "keep me");
        EXPECT_FALSE(std::filesystem::exists(dir.path("nowhere.txt")));
    }
    // An existing file is truncated in place; a directory is refused.
    const std::string existing = dir.write("existing.txt", "old contents");
    int fd = open_output_file(existing);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(std::filesystem::file_size(existing), 0u);
    std::filesystem::create_directories(dir.path("a-directory"));
    EXPECT_LT(open_output_file(dir.path("a-directory")), 0);
    // Read straight after the failed open, before another call can change errno.
    EXPECT_EQ(errno, EISDIR);
}

}  // namespace output_file_test
}  // namespace zarn::app
