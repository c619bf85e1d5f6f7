// Inputs given by path that can be read only once (FIFOs): the real program
// must read each once, bounded by the file-size limit, and give what the same
// bytes in a regular file give.
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/format/fifo_writer.h"
#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zarn::app::testing {
namespace fifo_input_test {

constexpr int run_timeout_seconds = 10;

TEST(FifoInputE2e, ReadOnceLikeARegularFile) {
    TempDir dir;
    std::filesystem::create_directory(dir.path("regular"));
    struct Case {
        std::string name;
        std::string file_name;
        std::string content;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"detected by extension", "in.md", "# Title\n\nBody text.\n", {}},
        {"detected by content", "letter", "{\\rtf1 Dear reader,\\par thanks.}", {}},
        {"forced format", "notes", "*stressed* words\n", {"-F", "md"}},
        // The header names the format found in the FIFO's content or name.
        {"format name in JSON Lines", "letter", "{\\rtf1 Dear reader.}", {"-J"}},
        {"exactly at the limit", "at.md", std::string(1024, 'a'), {"--max-file-size", "1k"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both named by the same relative path, from their own directories,
        // so that the outputs that name their input agree too.
        std::vector<std::string> arguments = c.options;
        dir.write("regular/" + c.file_name, c.content);
        arguments.push_back(c.file_name);
        RunOptions in_regular;
        in_regular.working_directory = dir.path("regular");
        RunOutput expected = run_zarn(arguments, in_regular);
        ASSERT_EQ(expected.exit_status, 0) << expected.err;

        FifoWriter fifo(dir.path(c.file_name), c.content);
        RunOptions options;
        options.timeout_seconds = run_timeout_seconds;
        options.working_directory = dir.path("");
        RunOutput run = run_zarn(arguments, options);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, expected.out);
        EXPECT_EQ(run.exit_status, 0);
    }
}

TEST(FifoInputE2e, FileSizeLimitStopsTheRead) {
    TempDir dir;
    const std::string path = dir.path("in.md");
    const std::string too_big = "zarn: " + path + ": input size (1025 bytes) exceeds max_file_size limit (1024 bytes)\n";
    struct Case {
        std::string name;
        std::vector<std::string> options;
        std::optional<std::string> environment_limit;
    };
    const Case cases[] = {
        {"from the option", {"--max-file-size", "1k"}, std::nullopt},
        {"from the environment", {}, "1k"},
        {"forced format", {"-F", "md", "--max-file-size", "1k"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Far more than the limit: the writer sees the reader go after 1,025 bytes.
        FifoWriter fifo(path, std::string(200'000, 'a'));
        std::vector<std::string> arguments = c.options;
        arguments.push_back(path);
        RunOptions options;
        options.timeout_seconds = run_timeout_seconds;
        options.environment = {{"ZARN_MAX_FILE_SIZE", c.environment_limit}};
        RunOutput run = run_zarn(arguments, options);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, too_big);
        EXPECT_EQ(run.exit_status, 1);
    }
}

}  // namespace fifo_input_test
}  // namespace zarn::app::testing
