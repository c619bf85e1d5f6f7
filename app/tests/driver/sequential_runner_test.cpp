#include "app/src/driver/sequential_runner.h"

#include "app/src/driver/threaded_runner.h"
#include "app/tests/driver/runner_fakes.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zarn::app {
namespace sequential_runner_test {

using testing::fake_extract;

// A document whose memory runs out fails alone, as a resource limit; the
// documents after it are still extracted and written, and the threaded
// runner reports the same batch in the same words.
TEST(SequentialRunner, AllocationFailureFailsOnlyItsDocument) {
    struct Case {
        std::string name;
        std::vector<std::string> files;
        std::string output;
        std::string err;
    };
    const Case cases[] = {
        {"bad_alloc", {"a", "boom", "b"}, "out:a\nout:b\n",
         "zarn: memory allocation failed: std::bad_alloc (boom)\n"},
        {"length_error", {"huge", "a"}, "out:a\n",
         "zarn: memory allocation failed: basic_string::_M_create (huge)\n"},
    };
    testing::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cli::ExtractArgs args;
        args.files = c.files;
        args.output = dir.write("out.txt", "");
        auto sequential = [](const BatchSettings& settings, const auto& collector) {
            return run_sequential(settings, collector, fake_extract);
        };
        testing::Captured run = testing::run_captured(args, dir, sequential);
        EXPECT_EQ(testing::read_file(*args.output), c.output);
        EXPECT_EQ(run.err, c.err);
        ASSERT_FALSE(run.result.ok());
        EXPECT_EQ(run.result.error().reported, Reported::Yes);
        EXPECT_EQ(run.result.error().code, ErrorCode::ExtractionFailed);

        ASSERT_TRUE(std::ofstream(*args.output, std::ios::trunc));
        args.quiet = true;  // the threaded runner prints warnings without -v
        testing::Captured threaded = testing::run_captured(args, dir, [](const BatchSettings& settings, const auto&) {
            return run_jobs(settings, 2, fake_extract);
        });
        EXPECT_EQ(testing::read_file(*args.output), c.output);
        EXPECT_EQ(threaded.err, c.err);
    }
}

TEST(SequentialRunner, KeptFailureFollowsPriority) {
    testing::TempDir dir;
    cli::ExtractArgs args;
    args.files = {"boom", "missing", "a"};
    args.output = dir.write("out.txt", "");
    args.errors = cli::ErrorFormat::Json;
    testing::Captured run = testing::run_captured(args, dir, [](const BatchSettings& settings, const auto& collector) {
        return run_sequential(settings, collector, fake_extract);
    });
    EXPECT_EQ(testing::read_file(*args.output), "out:a\n");
    ASSERT_FALSE(run.result.ok());
    EXPECT_EQ(run.result.error().message, "missing: No such file or directory");
    EXPECT_EQ(run.result.error().code, ErrorCode::FileNotFound);
}

// Documents the runner streams land between the buffered ones in input
// order; when the output itself fails, the batch ends there with that
// failure, not yet reported, and no later document is extracted.
TEST(SequentialRunner, StreamsDocumentsAndEndsOnAnOutputFailure) {
    testing::TempDir dir;
    cli::ExtractArgs args;
    args.files = {"a", "streamed", "b"};
    args.output = dir.write("out.txt", "");
    auto sequential = [](const BatchSettings& settings, const auto& collector) {
        return run_sequential(settings, collector, fake_extract);
    };
    testing::Captured run = testing::run_captured(args, dir, sequential);
    ASSERT_TRUE(run.result.ok());
    EXPECT_EQ(testing::read_file(*args.output), "out:a\nout:streamed\nout:b\n");

    args.files = {"streamed", "a"};
    args.output = dir.path("missing-dir/out.txt");
    run = testing::run_captured(args, dir, sequential);
    ASSERT_FALSE(run.result.ok());
    EXPECT_EQ(run.result.error().reported, Reported::No);
    EXPECT_EQ(run.result.error().message.rfind("opening " + *args.output, 0), 0u) << run.result.error().message;
    EXPECT_EQ(run.err, "");
}

}  // namespace sequential_runner_test
}  // namespace zarn::app
