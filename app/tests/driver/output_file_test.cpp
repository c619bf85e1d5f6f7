#include "app/src/driver/output_file.h"

#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace zarn::app {
namespace {

TEST(OutputFile, RefusesAnInputAsOutput) {
    testing::TempDir dir;
    std::string input = dir.write("in.md", "# x\n");
    std::string other = dir.write("other.md", "y\n");
    std::filesystem::create_directories(dir.path("sub"));
    std::string hard_link = dir.path("hard.md");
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
            EXPECT_EQ(*refusal, "output file '" + c.output + "' is also an input; refusing to overwrite it");
        }
    }
}

TEST(OutputFile, CreateTruncatesOrNamesTheFailure) {
    testing::TempDir dir;
    std::string path = dir.write("out.txt", "old contents");
    ASSERT_TRUE(create_output_file(path).ok());
    EXPECT_EQ(std::filesystem::file_size(path), 0u);

    std::string nowhere = dir.path("missing/out.txt");
    auto created = create_output_file(nowhere);
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error().text(), "creating " + nowhere + ": No such file or directory");
}

}  // namespace
}  // namespace zarn::app
