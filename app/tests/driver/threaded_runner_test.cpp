#include "app/src/driver/threaded_runner.h"

#include "app/tests/driver/runner_fakes.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zarn::app {
namespace {

using testing::fake_extract;

testing::Captured run_threads(const cli::ExtractArgs& args, std::uint64_t threads, const testing::TempDir& dir) {
    return testing::run_captured(args, dir, [&](const BatchSettings& settings, const auto&) {
        return run_jobs(settings, threads, fake_extract);
    });
}

TEST(ThreadedRunner, ExceptionFailsOnlyItsDocument) {
    testing::TempDir dir;
    cli::ExtractArgs args;
    args.files = {"a", "boom", "b", "panic", "c", "d"};
    args.output = dir.write("out.txt", "");
    args.verbose = 1;
    for (std::uint64_t threads : {1u, 2u, 8u}) {
        SCOPED_TRACE(threads);
        ASSERT_TRUE(std::ofstream(*args.output, std::ios::trunc));
        testing::Captured run = run_threads(args, threads, dir);
        EXPECT_EQ(testing::read_file(*args.output), "out:a\nout:b\nout:c\nout:d\n");
        EXPECT_EQ(run.err,
                  "zarn: warning: seen a\n"
                  "zarn: memory allocation failed: std::bad_alloc (boom)\n"
                  "zarn: warning: seen b\n"
                  "zarn: worker thread panicked: broken invariant (panic)\n"
                  "zarn: warning: seen c\nzarn: warning: seen d\n");
        ASSERT_FALSE(run.result.ok());
        EXPECT_EQ(run.result.error().message, "memory allocation failed: std::bad_alloc");
        EXPECT_EQ(run.result.error().reported, Reported::Yes);
    }
}

// Like a run without --jobs, a threaded run prints warnings only when -v asks.
TEST(ThreadedRunner, WarningsOnlyWhenVerbose) {
    testing::TempDir dir;
    cli::ExtractArgs args;
    args.files = {"a", "b"};
    args.output = dir.write("out.txt", "");
    for (std::uint8_t verbose : {0, 1}) {
        SCOPED_TRACE(int(verbose));
        args.verbose = verbose;
        ASSERT_TRUE(std::ofstream(*args.output, std::ios::trunc));
        testing::Captured run = run_threads(args, 2, dir);
        EXPECT_EQ(testing::read_file(*args.output), "out:a\nout:b\n");
        EXPECT_EQ(run.err, verbose == 0 ? "" : "zarn: warning: seen a\nzarn: warning: seen b\n");
        EXPECT_TRUE(run.result.ok());
    }
}

TEST(ThreadedRunner, KeptFailureFollowsPriorityAndQuietDropsWarnings) {
    testing::TempDir dir;
    cli::ExtractArgs args;
    args.files = {"boom", "missing", "a"};
    args.output = dir.write("out.txt", "");
    args.quiet = true;
    args.errors = cli::ErrorFormat::Json;
    testing::Captured run = run_threads(args, 3, dir);
    EXPECT_EQ(testing::read_file(*args.output), "out:a\n");
    EXPECT_EQ(run.err,
              "{\"code\":\"E_EXTRACTION_FAILED\",\"context\":\"boom\",\"message\":\"memory allocation failed: "
              "std::bad_alloc\"}\n"
              "{\"code\":\"E_FILE_NOT_FOUND\",\"context\":\"missing\",\"message\":\"missing: No such file or "
              "directory\"}\n");
    ASSERT_FALSE(run.result.ok());
    EXPECT_EQ(run.result.error().message, "missing: No such file or directory");
    EXPECT_EQ(run.result.error().code, ErrorCode::FileNotFound);
}

}  // namespace
}  // namespace zarn::app
