#include "app/src/driver/threaded_runner.h"

#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <new>
#include <unistd.h>

namespace zarn::app {
namespace {

// Stands in for extraction: "boom" throws inside the worker, "missing"
// fails like an absent file, anything else becomes one line of output with
// one warning.
core::Result<DocumentOutput> fake_extract(const cli::ExtractArgs&, const core::OpenOptions& options,
                                          const std::shared_ptr<core::DiagnosticsCollector>&, core::Format,
                                          cli::OutputMode, const std::string& path) {
    if (path == "boom")
        throw std::bad_alloc();
    if (path == "missing")
        return core::Error("missing: No such file or directory", core::ErrorKind::PathNotFound);
    options.diagnostics->warning(core::new_warning("Fake", "seen " + path));
    return DocumentOutput{"out:" + path + "\n", {}};
}

// Runs the batch with standard error sent to a file, so its lines can be
// compared.
struct Captured {
    RunResult result;
    std::string err;
};

Captured run_captured(const cli::ExtractArgs& args, std::uint64_t threads, const testing::TempDir& dir) {
    std::string err_path = dir.path("stderr.txt");
    int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int saved = ::dup(STDERR_FILENO);
    ::dup2(err_fd, STDERR_FILENO);
    core::OpenOptions options;
    BatchSettings settings{args, options, core::Format::None, cli::OutputMode::Text};
    RunResult result = run_jobs(settings, threads, fake_extract);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(err_fd);
    return {std::move(result), testing::read_file(err_path)};
}

TEST(ThreadedRunner, ExceptionFailsOnlyItsDocument) {
    testing::TempDir dir;
    cli::ExtractArgs args;
    args.files = {"a", "boom", "b", "c", "d"};
    args.output = dir.write("out.txt", "");
    for (std::uint64_t threads : {1u, 2u, 8u}) {
        SCOPED_TRACE(threads);
        ASSERT_TRUE(std::ofstream(*args.output, std::ios::trunc));
        Captured run = run_captured(args, threads, dir);
        EXPECT_EQ(testing::read_file(*args.output), "out:a\nout:b\nout:c\nout:d\n");
        EXPECT_EQ(run.err,
                  "zarn: warning: seen a\n"
                  "zarn: worker thread panicked: std::bad_alloc (boom)\n"
                  "zarn: warning: seen b\nzarn: warning: seen c\nzarn: warning: seen d\n");
        ASSERT_FALSE(run.result.ok());
        EXPECT_EQ(run.result.error().message, "worker thread panicked: std::bad_alloc");
        EXPECT_EQ(run.result.error().reported, Reported::Yes);
    }
}

TEST(ThreadedRunner, KeptFailureFollowsPriorityAndQuietDropsWarnings) {
    testing::TempDir dir;
    cli::ExtractArgs args;
    args.files = {"boom", "missing", "a"};
    args.output = dir.write("out.txt", "");
    args.quiet = true;
    args.errors = cli::ErrorFormat::Json;
    Captured run = run_captured(args, 3, dir);
    EXPECT_EQ(testing::read_file(*args.output), "out:a\n");
    EXPECT_EQ(run.err,
              "{\"code\":\"E_EXTRACTION_FAILED\",\"context\":\"boom\",\"message\":\"worker thread panicked: "
              "std::bad_alloc\"}\n"
              "{\"code\":\"E_FILE_NOT_FOUND\",\"context\":\"missing\",\"message\":\"missing: No such file or "
              "directory\"}\n");
    ASSERT_FALSE(run.result.ok());
    EXPECT_EQ(run.result.error().message, "missing: No such file or directory");
    EXPECT_EQ(run.result.error().code, ErrorCode::FileNotFound);
}

}  // namespace
}  // namespace zarn::app
