/*
 * Checks how the file list, --jobs and --processes together choose between sequential, threaded
 * and multi-process runs, and when a high job count draws a warning. Both functions are called on
 * plain values, so no extraction starts.
 */
#include "app/src/driver/extract_driver.h"

#include "app/src/driver/threaded_runner.h"

#include <gtest/gtest.h>

namespace zarn::app {
namespace extract_driver_test {

TEST(ExtractDriver, RunnerChoice) {
    struct Case {
        std::string name;
        std::vector<std::string> files;
        std::uint16_t jobs;
        std::optional<std::uint16_t> processes;
        RunnerKind kind;
    };
    // A single file or "-" anywhere in the list forces Sequential, whatever the counts say.
    // Otherwise two processes win even though jobs is 1, and two jobs are enough for threads.
    const Case cases[] = {
        {"one file", {"a"}, 8, std::nullopt, RunnerKind::Sequential},
        {"standard input among files", {"a", "-"}, 8, std::nullopt, RunnerKind::Sequential},
        {"jobs 0", {"a", "b"}, 0, std::nullopt, RunnerKind::Sequential},
        {"jobs 1", {"a", "b"}, 1, std::nullopt, RunnerKind::Sequential},
        {"jobs 2", {"a", "b"}, 2, std::nullopt, RunnerKind::Threads},
        {"processes 1", {"a", "b", "c"}, 1, 1, RunnerKind::Sequential},
        {"processes 2", {"a", "b"}, 1, 2, RunnerKind::Processes},
        {"processes with standard input", {"-", "b"}, 1, 2, RunnerKind::Sequential},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cli::ExtractArgs args;
        args.files = c.files;
        args.jobs = c.jobs;
        args.processes = c.processes;
        EXPECT_EQ(choose_runner(args), c.kind);
    }
}

TEST(ExtractDriver, ManyJobsWarningAboveSixteen) {
    EXPECT_EQ(many_jobs_warning(16), "");
    // The limit itself is still quiet. Above it the requested number appears twice, in the
    // complaint and in the suggested --processes value.
    EXPECT_EQ(many_jobs_warning(32),
              "zarn: warning: --jobs 32 is more threads than 16, past which threads of one process slow each other "
              "down more than they help; --processes 32 runs that many separate processes instead (-q hides this "
              "warning)\n");
}

}  // namespace extract_driver_test
}  // namespace zarn::app
