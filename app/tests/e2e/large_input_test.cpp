// Inputs of 16 MB and more (1 MB and more of compound files, 64 KB and more
// of ZIP packages) make the program start itself once more with the allocator's huge pages turned on. The second start must see the same
// arguments, the same standard streams and no trace of the first, and must
// not start itself again.
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zarn::app::testing {
namespace large_input_test {

TEST(LargeInputE2e, RestartKeepsArgumentsAndStreams) {
    TempDir dir;
    dir.write("small.md", "# Title\n\nBody text.\n");
    // 17 MB that are never read: the size limit refuses the file at once.
    dir.write("big.bin", "");
    std::filesystem::resize_file(dir.path("big.bin"), 17u << 20);
    // 2 MB behind a compound file's signature, equally never read.
    dir.write("big.doc", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    std::filesystem::resize_file(dir.path("big.doc"), 2u << 20);
    // 128 KB behind a ZIP local file header, never read either.
    dir.write("big.docx", std::string("PK\x03\x04", 4));
    std::filesystem::resize_file(dir.path("big.docx"), 128u << 10);

    RunOptions options;
    options.working_directory = dir.path("");
    options.timeout_seconds = 60;
    const RunOutput alone = run_zarn({"extract", "small.md"}, options);
    ASSERT_EQ(alone.exit_status, 0) << alone.err;

    struct Case {
        std::string name;
        std::vector<std::pair<std::string, std::optional<std::string>>> environment;
        std::string big_file;
        std::string size;
    };
    const Case cases[] = {
        {"restarted", {}, "big.bin", "17825792"},
        {"compound file restarted", {}, "big.doc", "2097152"},
        {"package restarted", {}, "big.docx", "131072"},
        // The caller's own allocator settings are kept: no restart.
        {"caller's tunables", {{"GLIBC_TUNABLES", "glibc.malloc.check=0"}}, "big.bin", "17825792"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        options.environment = c.environment;
        const RunOutput run = run_zarn({"extract", "--max-file-size", "1k", "small.md", c.big_file}, options);
        EXPECT_EQ(run.out, alone.out);
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.err, "zarn: " + c.big_file + ": input size (" + c.size +
                               " bytes) exceeds max_file_size limit (1024 bytes)\n");
    }

    // Standard input reaches the second start.
    options.environment = {};
    options.stdin_bytes = "*from stdin*\n";
    const RunOutput piped = run_zarn({"extract", "--max-file-size", "1k", "-F", "md", "-", "big.bin"}, options);
    EXPECT_NE(piped.out.find("from stdin"), std::string::npos) << piped.err;
    EXPECT_EQ(piped.exit_status, 1);
}

}  // namespace large_input_test
}  // namespace zarn::app::testing
