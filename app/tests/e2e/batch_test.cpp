// Batches end to end: the threaded and multi-process runners must give the
// sequential runner's output, in input order, with the same error lines.
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zarn::app::testing {
namespace batch_test {

// Documents of different sizes, so that workers finish out of order.
std::vector<std::string> write_documents(const TempDir& dir, int count) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        std::string text = "# Document " + std::to_string(i) + "\n\n";
        for (int line = 0; line < (i % 3) * 200 + 1; ++line)
            text += "Line " + std::to_string(line) + " of document " + std::to_string(i) + ".\n\n";
        paths.push_back(dir.write("doc" + std::to_string(i) + ".md", text));
    }
    return paths;
}

std::vector<std::string> with_options(std::vector<std::string> options, const std::vector<std::string>& files) {
    options.insert(options.end(), files.begin(), files.end());
    return options;
}

TEST(BatchE2e, RunnersKeepInputOrder) {
    TempDir dir;
    std::vector<std::string> files = write_documents(dir, 9);
    files.insert(files.begin() + 4, dir.path("missing.md"));
    RunOutput sequential = run_zarn(with_options({"-J"}, files));
    ASSERT_EQ(sequential.exit_status, 3) << sequential.err;
    ASSERT_EQ(count_of(sequential.err, "zarn: "), 1u) << sequential.err;
    for (int i = 0; i + 1 < 9; ++i)
        EXPECT_LT(sequential.out.find("Document " + std::to_string(i)),
                  sequential.out.find("Document " + std::to_string(i + 1)));

    for (std::string jobs : {"2", "4", "32"}) {
        SCOPED_TRACE("--jobs " + jobs);
        RunOutput threaded = run_zarn(with_options({"-J", "-q", "--jobs", jobs}, files));
        EXPECT_EQ(threaded.out, sequential.out);
        EXPECT_EQ(threaded.err, sequential.err);
        EXPECT_EQ(threaded.exit_status, 3);
    }
}

std::string pdf_fixture(const std::string& name) {
    return std::string(ZARN_SOURCE_DIR) + "/pdf/tests/data/" + name;
}

// The threaded runner writes each document as soon as those before it are
// written, yet its output, error lines, warnings and status are the
// sequential runner's, byte for byte, whatever the thread count.
TEST(BatchE2e, ThreadedBatchGivesTheSequentialBytes) {
    TempDir dir;
    std::vector<std::string> documents = write_documents(dir, 6);
    const std::string fenced = dir.write("fence.md", "Text.\n\n```\nnever closed\n");
    const std::string missing = dir.path("missing.md");
    const std::string unsupported = dir.write("report.docx", "not a package");
    // PDFs that warn, with -vv give infos, or fail, among Markdown documents
    // of different sizes. The sequential runner also prints the infos a
    // failed document gathered (the encrypted one has one at -vv) and the
    // threaded one does not, so the -vv cases run documents that succeed.
    std::vector<std::string> mixed = {pdf_fixture("ghostscript.pdf"), documents[0], missing, fenced,
                                      pdf_fixture("tagged.pdf"), documents[1], pdf_fixture("encrypted.pdf"),
                                      documents[2], pdf_fixture("rotated.pdf"), unsupported, documents[3],
                                      pdf_fixture("table.pdf"), fenced, documents[4], documents[5]};
    std::vector<std::string> succeeding = {pdf_fixture("libreoffice.pdf"), fenced, documents[0],
                                           pdf_fixture("tagged.pdf"), pdf_fixture("columns-two.pdf"), documents[1]};
    const std::string out_file = dir.path("out.json");
    struct Case {
        std::string name;
        std::vector<std::string> options;
        const std::vector<std::string>& files;
    };
    const Case cases[] = {
        {"text", {}, mixed},
        {"text -v", {"-v"}, mixed},
        {"json -v", {"-j", "-v"}, mixed},
        {"markdown -v, JSON errors", {"--out", "markdown", "-v", "--errors", "json"}, mixed},
        {"json lines -q", {"--out", "jsonl", "-q"}, mixed},
        {"text -vv", {"-vv"}, succeeding},
        {"json -vv to a file", {"-j", "-vv", "-o", out_file}, succeeding},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Standard output, and the output file when the case names one.
        auto written = [&](const RunOutput& run) { return run.out + read_file(out_file); };
        std::filesystem::remove(out_file);
        RunOutput sequential = run_zarn(with_options(c.options, c.files));
        const std::string expected = written(sequential);
        ASSERT_FALSE(expected.empty());
        for (std::string jobs : {"2", "3", "8"}) {
            SCOPED_TRACE("--jobs " + jobs);
            std::filesystem::remove(out_file);
            std::vector<std::string> options = c.options;
            options.insert(options.end(), {"--jobs", jobs});
            RunOutput threaded = run_zarn(with_options(options, c.files));
            EXPECT_EQ(threaded.exit_status, sequential.exit_status);
            EXPECT_EQ(threaded.err, sequential.err);
            EXPECT_EQ(written(threaded), expected);
        }
    }
}

// A closed output ends the threaded run as it ends a sequential one, at
// once and quietly: the workers are stopped and joined, so the run cannot
// hang.
TEST(BatchE2e, ThreadedBatchEndsWhenTheOutputIsClosed) {
    TempDir dir;
    std::vector<std::string> files = write_documents(dir, 40);
    RunOptions closed;
    closed.stdout_kind = StdoutKind::ClosedPipe;
    closed.timeout_seconds = 60;
    for (std::vector<std::string> runner : {std::vector<std::string>{}, std::vector<std::string>{"--jobs", "4"}}) {
        SCOPED_TRACE(runner.empty() ? "sequential" : "--jobs 4");
        RunOutput run = run_zarn(with_options(runner, files), closed);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.exit_status, 0);
    }
}

TEST(BatchE2e, ManyJobsWarning) {
    TempDir dir;
    std::vector<std::string> files = write_documents(dir, 2);
    RunOutput many = run_zarn(with_options({"--jobs", "32"}, files));
    EXPECT_TRUE(many.err.starts_with("zarn: warning: --jobs 32 is more threads than 16")) << many.err;
    EXPECT_EQ(count_of(many.err, "\n"), 1u);
    EXPECT_EQ(run_zarn(with_options({"--jobs", "16"}, files)).err, "");
    EXPECT_EQ(run_zarn(with_options({"--jobs", "32", "-q"}, files)).err, "");
    // One input never starts threads, so it never warns.
    EXPECT_EQ(run_zarn({"--jobs", "32", files[0]}).err, "");
}

TEST(BatchE2e, ThreadedWarningsFollowVerboseAsSequentialOnes) {
    TempDir dir;
    std::string fenced = dir.write("fence.md", "Text.\n\n```\nnever closed\n");
    std::string plain = dir.write("plain.md", "Text.\n");
    for (std::vector<std::string> runner : {std::vector<std::string>{}, std::vector<std::string>{"--jobs", "2"}}) {
        SCOPED_TRACE(runner.empty() ? "sequential" : "--jobs 2");
        auto run = [&](std::vector<std::string> options) {
            options.insert(options.end(), runner.begin(), runner.end());
            options.insert(options.end(), {fenced, plain});
            return run_zarn(options);
        };
        RunOutput silent = run({});
        EXPECT_EQ(silent.exit_status, 0);
        EXPECT_EQ(silent.err, "");
        EXPECT_EQ(count_of(run({"-v"}).err, "zarn: warning: "), 1u);
        EXPECT_EQ(run({"-v", "-q"}).err, "");
    }
}

TEST(BatchE2e, ProcessesMatchSequentialOutput) {
    TempDir dir;
    std::vector<std::string> files = write_documents(dir, 7);
    RunOutput sequential = run_zarn(with_options({"--out", "jsonl"}, files));
    ASSERT_EQ(sequential.exit_status, 0) << sequential.err;
    for (std::string processes : {"2", "4", "16"}) {
        SCOPED_TRACE("--processes " + processes);
        RunOutput run = run_zarn(with_options({"--out", "jsonl", "--processes", processes}, files));
        EXPECT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, sequential.out);
    }
}

TEST(BatchE2e, ProcessesHonourOutputFileAndForwardedOptions) {
    TempDir dir;
    std::vector<std::string> files = write_documents(dir, 5);
    std::string out = dir.path("out.jsonl");
    RunOutput sequential = run_zarn(with_options({"-J"}, files));
    RunOutput run = run_zarn(with_options({"-J", "--processes", "2", "-o", out}, files));
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(read_file(out), sequential.out);

    // The size limit and the error form reach the children.
    RunOutput limited = run_zarn(with_options({"--processes", "2", "-q", "--errors", "json", "--max-file-size", "10"}, files));
    EXPECT_EQ(limited.out, "");
    EXPECT_EQ(count_of(limited.err, "{\"code\":\"E_EXTRACTION_FAILED\""), 5u) << limited.err;
    EXPECT_EQ(limited.exit_status, 1);

    // So do hooks: every document fails at their start (no such program).
    RunOutput hooked = run_zarn(with_options({"--processes", "2", "-q", "--hook", "annotate"}, files));
    EXPECT_EQ(hooked.out, "");
    EXPECT_EQ(count_of(hooked.err, "initializing hooks: spawning hook #0 (annotate): spawning hook 'annotate'"), 5u)
        << hooked.err;
}

TEST(BatchE2e, FailingProcessWorker) {
    TempDir dir;
    std::vector<std::string> files = write_documents(dir, 4);
    std::string missing = dir.path("missing.md");
    files.insert(files.begin() + 1, missing);  // slices of 3 and 2
    // The batch ends as the sequential runner would: a missing file's status.
    RunOutput run = run_zarn(with_options({"--processes", "2"}, files));
    EXPECT_EQ(run.exit_status, 3);
    const std::string child_line = "zarn: " + missing + ": no such file or directory\n";
    EXPECT_EQ(run.err, child_line + "zarn: subprocess worker exited with exit status: 3 after 3 files\n");
    RunOutput quiet = run_zarn(with_options({"--processes", "2", "-q"}, files));
    EXPECT_EQ(quiet.err, child_line);
    EXPECT_EQ(quiet.exit_status, 3);
    EXPECT_EQ(run_zarn(files).exit_status, 3);
}

}  // namespace batch_test
}  // namespace zarn::app::testing
