/*
 * Checks, without starting a child process, the helpers that split a batch among worker processes
 * and read back how the workers ended. On the way out, input counts become slice lengths and
 * parsed options become a worker's argument list. On the way back, wait statuses and written error
 * codes are folded into one batch code, and a worker's progress text becomes a document count and
 * an output offset. The tests share no state, so they can run in any order.
 */
#include "app/src/driver/process_runner.h"

#include <gtest/gtest.h>

#include <csignal>

namespace zarn::app {
namespace process_runner_test {

// Children's wait statuses as waitpid gives them on Linux: an exit code in
// the second byte, a signal in the first.
int exited(int code) { return code << 8; }

TEST(ProcessRunner, BatchCodeFromChildren) {
    struct Child {
        // A raw status, not an exit code: exit code 3 is 3 << 8 = 768, while a kill by SIGKILL is
        // plain 9.
        int wait_status;
        // The code the child itself left. When it is empty the status decides: 3 gives
        // FileNotFound, 2 gives FormatUnsupported and a signal gives ExtractionFailed.
        std::optional<ErrorCode> written;
    };
    struct Case {
        const char* name;
        std::vector<Child> children;
        std::optional<ErrorCode> code;
    };
    // As a child's written code this means it left none; as the expected result it means the batch
    // succeeded.
    const std::optional<ErrorCode> none;
    const Case cases[] = {
        {"every child succeeded", {{exited(0), none}, {exited(0), none}}, none},
        {"one child failed", {{exited(0), none}, {exited(1), ErrorCode::ParseError}}, ErrorCode::ParseError},
        {"a missing file outranks an earlier failure",
         {{exited(1), ErrorCode::ParseError}, {exited(2), ErrorCode::InvalidArgument},
          {exited(3), ErrorCode::FileNotFound}},
         ErrorCode::FileNotFound},
        {"otherwise the first failure of a priority stays",
         {{exited(2), ErrorCode::FormatUnsupported}, {exited(1), ErrorCode::ParseError}},
         ErrorCode::FormatUnsupported},
        // Encryption ends with status 1, below a format refusal's 2, yet
        // outranks it, as in one process.
        {"encryption outranks a format refusal",
         {{exited(2), ErrorCode::FormatUnsupported}, {exited(1), ErrorCode::EncryptionRequired}},
         ErrorCode::EncryptionRequired},
        {"a later failure keeps the file code",
         {{exited(3), ErrorCode::PermissionDenied}, {exited(1), ErrorCode::EncryptionRequired}},
         ErrorCode::PermissionDenied},
        {"a child that wrote nothing goes by its status",
         {{exited(1), none}, {exited(3), none}}, ErrorCode::FileNotFound},
        {"a usage error of a child", {{exited(2), none}}, ErrorCode::FormatUnsupported},
        {"a child killed by a signal", {{exited(0), none}, {SIGKILL, none}}, ErrorCode::ExtractionFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts empty and is fed back for each child in input order. The order matters between
        // failures of equal priority: FormatUnsupported followed by ParseError stays
        // FormatUnsupported, though the reverse would keep ParseError.
        std::optional<ErrorCode> kept;
        for (const Child& child : c.children)
            kept = keep_worker_code(kept, child.wait_status, child.written);
        EXPECT_EQ(kept, c.code);
    }
}

TEST(ProcessRunner, SliceLengths) {
    struct Case {
        std::size_t inputs;
        std::uint64_t processes;
        std::vector<std::size_t> lengths;
    };
    // The lengths match slices of the rounded-up quotient with the remainder last, so fewer
    // processes than allowed may be used: 5 inputs over 4 give 2, 2, 1, not 2, 1, 1, 1. No slice
    // is empty, as 2 inputs over 8 show.
    const Case cases[] = {
        {5, 2, {3, 2}},
        {5, 4, {2, 2, 1}},
        {7, 4, {2, 2, 2, 1}},
        {2, 8, {1, 1}},
        {6, 3, {2, 2, 2}},
        {2000, 8, {250, 250, 250, 250, 250, 250, 250, 250}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.inputs << " inputs, " << c.processes << " processes");
        EXPECT_EQ(slice_lengths(c.inputs, c.processes), c.lengths);
    }
}

TEST(ProcessRunner, WorkerArgumentsCarryEveryResultChangingOption) {
    cli::ExtractArgs args;
    args.tsv_shortcut = true;
    args.chunk_by = ChunkBy::Section;
    args.chunk_size = 900;
    args.pages = "1-3";
    args.input_format = "MD";
    args.password = "pw";
    args.ocr = "ocr x";
    args.hook = {"h1", "h2 y"};
    args.ocr_all = true;
    args.hook_image_dir = "imgs";
    args.hook_timeout = 7;
    args.no_tables = true;
    args.no_images = true;
    args.no_presentation = true;
    args.raw_spans = true;
    args.quiet = true;
    args.verbose = 2;
    args.image_dir = "out-img";
    args.errors = cli::ErrorFormat::Json;
    // The output path and the job count must be absent from the expected list below.
    args.output = "never-forwarded";
    args.jobs = 3;
    // The first two values come out as the file size and page limits; the true adds "--pretty".
    WorkerSettings settings{1024, 9, true};
    // The comparison is exact, order included. A verbosity of 2 becomes two flags, each hook gets
    // its own "--hook", and "--" keeps "-dash.md" from being read as an option.
    std::vector<std::string> expected = {
        "--max-file-size", "1024", "--max-pages", "9", "--out", "tsv", "--chunk-by", "section", "--chunk-size",
        "900", "--pages", "1-3", "--input-format", "MD", "--password", "pw", "--ocr", "ocr x", "--hook", "h1",
        "--hook", "h2 y", "--ocr-all", "--hook-image-dir", "imgs", "--hook-timeout", "7", "--no-tables",
        "--no-images", "--no-presentation", "--raw-spans", "--pretty", "--quiet", "--verbose", "--verbose",
        "--image-dir", "out-img", "--errors", "json", "--", "-dash.md", "b.md"};
    EXPECT_EQ(worker_arguments(args, cli::OutputMode::Tsv, settings, {"-dash.md", "b.md"}), expected);
}

TEST(ProcessRunner, WorkerArgumentsOfAPlainRun) {
    cli::ExtractArgs args;
    // Text mode adds no "--out", so just the two limits precede the separator.
    EXPECT_EQ(worker_arguments(args, cli::OutputMode::Text, WorkerSettings{268435456, 100000, false}, {"render"}),
              (std::vector<std::string>{"--max-file-size", "268435456", "--max-pages", "100000", "--", "render"}));
    args.out = cli::OutputMode::Chunks;
    args.chunk_by = ChunkBy::Page;
    // Default settings are used here, so the check below skips the first four elements, the two
    // limit flags with their values, and does not pin those defaults.
    std::vector<std::string> chunked = worker_arguments(args, cli::OutputMode::Chunks, WorkerSettings{}, {"a"});
    EXPECT_EQ(std::vector<std::string>(chunked.begin() + 4, chunked.end()),
              (std::vector<std::string>{"--out", "chunks", "--chunk-by", "page", "--chunk-size", "2000", "--", "a"}));
}

TEST(ProcessRunner, WaitStatusText) {
    EXPECT_EQ(wait_status_text(1 << 8), "exit status: 1");
    EXPECT_EQ(wait_status_text(SIGKILL), "signal: 9 (SIGKILL)");
    // 0x80 is the core dump bit beside the signal number: 11 | 0x80 = 139.
    EXPECT_EQ(wait_status_text(SIGSEGV | 0x80), "signal: 11 (SIGSEGV) (core dumped)");
}

// The progress a child leaves: only whole lines count, since a child killed
// while writing one leaves it cut short.
TEST(ProcessRunner, WorkerProgressCountsWholeLines) {
    struct Case {
        const char* text;
        std::size_t documents;
        std::uint64_t output_end;
    };
    // The offset is the first number of the last whole line. A document that leaves it at 120
    // still counts, and the cut "30" is ignored because it could be the start of 300.
    const Case cases[] = {
        {"", 0, 0},
        {"120 0\n", 1, 120},
        {"120 0\n120 40\n300 40\n", 3, 300},
        {"120 0\n30", 1, 120},
        {"120 0\n\n", 1, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WorkerProgress progress = parse_worker_progress(c.text);
        EXPECT_EQ(progress.documents, c.documents);
        EXPECT_EQ(progress.output_end, c.output_end);
    }
}

}  // namespace process_runner_test
}  // namespace zarn::app
