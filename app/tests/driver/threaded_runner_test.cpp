#include "app/src/driver/threaded_runner.h"

#include "app/src/driver/sequential_runner.h"
#include "app/tests/driver/runner_fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <limits>
#include <thread>

namespace zarn::app {
namespace threaded_runner_test {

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

// Whatever the thread count, a threaded batch writes the bytes and lines of
// the sequential runner: outputs in input order, error lines in their place,
// warnings after their document's output only when -v asks.
TEST(ThreadedRunner, MatchesTheSequentialRunner) {
    // No "panic": the sequential runner lets any exception but an allocation
    // failure end the program.
    const std::vector<std::vector<std::string>> batches = {
        {"a", "b", "c", "d", "e", "f", "g"},
        {"boom", "a", "b"},
        {"a", "missing", "b", "boom", "c", "huge", "d"},
        {"a", "b", "c", "missing"},
        {"missing", "huge"},
    };
    testing::TempDir dir;
    for (const auto& files : batches) {
        for (std::uint8_t verbose : {0, 1, 2}) {
            cli::ExtractArgs args;
            args.files = files;
            args.output = dir.write("out.txt", "");
            args.verbose = verbose;
            testing::Captured sequential =
                testing::run_captured(args, dir, [](const BatchSettings& settings, const auto& collector) {
                    return run_sequential(settings, collector, fake_extract);
                });
            const std::string expected = testing::read_file(*args.output);
            for (std::uint64_t threads : {1u, 2u, 3u, 8u}) {
                SCOPED_TRACE(files[0] + "... -v " + std::to_string(verbose) + ", " + std::to_string(threads) +
                             " threads");
                ASSERT_TRUE(std::ofstream(*args.output, std::ios::trunc));
                testing::Captured threaded = run_threads(args, threads, dir);
                EXPECT_EQ(testing::read_file(*args.output), expected);
                EXPECT_EQ(threaded.err, sequential.err);
                EXPECT_EQ(threaded.result.ok(), sequential.result.ok());
                if (!threaded.result.ok() && !sequential.result.ok()) {
                    EXPECT_EQ(threaded.result.error().message, sequential.result.error().message);
                    EXPECT_EQ(threaded.result.error().code, sequential.result.error().code);
                    EXPECT_EQ(threaded.result.error().reported, Reported::Yes);
                }
            }
        }
    }
}

std::size_t lines_written(const cli::ExtractArgs& args) {
    std::string written = testing::read_file(*args.output);
    return std::size_t(std::count(written.begin(), written.end(), '\n'));
}

// "gate" finishes only once the document before it is in the output file
// (giving up after ten seconds), so it reports whether the runner wrote that
// document while it was still extracting this one.
core::Result<DocumentOutput> gated_extract(const cli::ExtractArgs& args, const core::OpenOptions&,
                                           const std::shared_ptr<core::DiagnosticsCollector>&, core::Format,
                                           cli::OutputMode, const std::string& path, ByteSink*) {
    if (path != "gate")
        return DocumentOutput{"out:" + path + "\n", {}};
    for (int wait = 0; wait < 1000; ++wait) {
        if (lines_written(args) >= 1)
            return DocumentOutput{"gate opened\n", {}};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return DocumentOutput{"gate timed out\n", {}};
}

TEST(ThreadedRunner, WritesADocumentWhileLaterOnesAreExtracted) {
    testing::TempDir dir;
    cli::ExtractArgs args;
    args.files = {"a", "gate", "b"};
    args.output = dir.write("out.txt", "");
    testing::Captured run = testing::run_captured(
        args, dir, [](const BatchSettings& settings, const auto&) { return run_jobs(settings, 2, gated_extract); });
    EXPECT_TRUE(run.result.ok());
    EXPECT_EQ(testing::read_file(*args.output), "out:a\ngate opened\nout:b\n");
}

std::atomic<std::size_t> extracted_count{0};
std::atomic<std::size_t> widest_lead{0};

// Documents named by their index; each notes how far ahead of the documents
// written so far it was taken, and document 0 is slow, so workers run ahead
// as far as they may.
core::Result<DocumentOutput> leading_extract(const cli::ExtractArgs& args, const core::OpenOptions&,
                                             const std::shared_ptr<core::DiagnosticsCollector>&, core::Format,
                                             cli::OutputMode, const std::string& path, ByteSink*) {
    ++extracted_count;
    std::size_t index = std::stoul(path);
    std::size_t written = lines_written(args);
    std::size_t lead = index - std::min(index, written);
    std::size_t widest = widest_lead.load();
    while (lead > widest && !widest_lead.compare_exchange_weak(widest, lead)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(index == 0 ? 100 : 1));
    return DocumentOutput{path + "\n", {}};
}

// Workers run ahead of the writer only as far as the look-ahead allows, so a
// slow document holds back the batch instead of letting every later output
// pile up in memory: by a count of inputs per worker, or by the bytes of the
// outputs waiting (with one byte, a worker takes a further input only while
// no output waits, so each worker holds at most one).
TEST(ThreadedRunner, WorkersRunAheadOnlyAsFarAsAllowed) {
    struct Case {
        std::string name;
        std::uint64_t threads;
        JobsLookAhead look_ahead;
        std::size_t most_lead;  // one more than may be taken: one is being written
        std::size_t least_lead;  // reached while the slow document 0 holds the writer
    };
    constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();
    const Case cases[] = {
        {"one worker, two inputs", 1, {2, unlimited}, 2, 0},
        {"two workers, two inputs each", 2, {2, unlimited}, 4, 3},
        {"four workers, two inputs each", 4, {2, unlimited}, 8, 7},
        {"four workers, one byte", 4, {64, 1}, 4, 1},
        {"four workers, no bytes", 4, {64, 0}, 1, 0},
        {"the defaults", 4, {}, 40, 39},  // every output is tiny
    };
    testing::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cli::ExtractArgs args;
        for (int i = 0; i < 40; ++i)
            args.files.push_back(std::to_string(i));
        args.output = dir.write("out.txt", "");
        widest_lead = 0;
        testing::Captured run = testing::run_captured(args, dir, [&](const BatchSettings& settings, const auto&) {
            return run_jobs(settings, c.threads, leading_extract, c.look_ahead);
        });
        EXPECT_TRUE(run.result.ok());
        EXPECT_EQ(lines_written(args), 40u);
        EXPECT_LE(widest_lead.load(), c.most_lead);
        EXPECT_GE(widest_lead.load(), c.least_lead);
    }
}

// When the output cannot be written the run ends with that failure at once:
// the workers take nothing more and are joined.
TEST(ThreadedRunner, WriteFailureStopsTheWorkers) {
    testing::TempDir dir;
    cli::ExtractArgs args;
    for (int i = 0; i < 100; ++i)
        args.files.push_back(std::to_string(i));
    args.output = dir.path("missing-directory/out.txt");
    extracted_count = 0;
    testing::Captured run = testing::run_captured(args, dir, [](const BatchSettings& settings, const auto&) {
        return run_jobs(settings, 4, leading_extract, {2, std::numeric_limits<std::size_t>::max()});
    });
    ASSERT_FALSE(run.result.ok());
    EXPECT_EQ(run.result.error().message, "opening " + *args.output + ": No such file or directory");
    EXPECT_EQ(run.result.error().reported, Reported::No);
    EXPECT_EQ(run.err, "");
    // Eight inputs were taken, and at most one more once the first document
    // was handed to the writer, before its write failed.
    EXPECT_LE(extracted_count.load(), 9u);
}

}  // namespace threaded_runner_test
}  // namespace zarn::app
