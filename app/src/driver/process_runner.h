// The multi-process runner (--processes): copies of this program run
// consecutive slices of the input list, each with the sequential runner.
// Every child's standard output and standard error go to temporary files of
// their own; the parent waits for the children in start order and passes each
// one's output on whole, in input order, to standard output or the --output
// file. So documents of different children never interleave, whatever their
// timing.
#pragma once

#include "app/src/driver/batch.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::app {

// What a child must be told besides the arguments: the limits the parent
// settled (so children neither re-read nor re-warn about the environment)
// and whether JSON is pretty (children write to files, not the terminal).
struct WorkerSettings {
    std::uint64_t max_file_size = 0;
    std::uint64_t max_pages = 0;
    bool pretty = false;
};

// The lengths of the consecutive slices: ceil(n / processes) inputs each, the
// last one shorter; there may be fewer slices than processes.
std::vector<std::size_t> slice_lengths(std::size_t inputs, std::uint64_t processes);

// A child's arguments (without the program name) for `slice`: every option
// that changes the results or the safety of extraction, then "--" and the
// slice's paths.
std::vector<std::string> worker_arguments(const cli::ExtractArgs& args, cli::OutputMode mode,
                                          const WorkerSettings& settings, const std::vector<std::string>& slice);

// "exit status: 3", "signal: 9 (SIGKILL)", with " (core dumped)" when so.
std::string wait_status_text(int status);

// The environment variable that tells a child which descriptor to write the
// code of its kept failure to, and that descriptor.
inline constexpr const char* worker_code_variable = "ZARN_WORKER_CODE_FD";
inline constexpr int worker_code_fd = 3;

// The environment variable that tells a child which descriptor to append a
// progress line to after each document ("{output size} {error size}\n": how
// far its standard output and standard error had grown), and that
// descriptor. A child that dies leaves the parent the documents it finished,
// and which of its slice it never finished.
inline constexpr const char* worker_progress_variable = "ZARN_WORKER_PROGRESS_FD";
inline constexpr int worker_progress_fd = 4;

// In a child (worker_progress_variable set): appends the progress line for a
// finished document. Does nothing in any other run.
void tell_parent_document_done();

// What a child's progress lines say: how many documents it finished and how
// long its standard output was after the last of them.
struct WorkerProgress {
    std::size_t documents = 0;
    std::uint64_t output_end = 0;
};

// Reads the complete lines of progress text; a line cut short by the child's
// death does not count.
WorkerProgress parse_worker_progress(std::string_view text);

// The code a batch of child processes ends with, given the code kept so far,
// a child's wait status and the code the child wrote (when it wrote one): a
// child's code replaces the kept one only when its batch priority is strictly
// higher, as the in-process runners keep their failures, so encryption
// outranks a format refusal although its exit status is lower. A child that
// wrote no code is judged by its exit status (3 a file code, 2 a format code,
// anything else, a signal too, ExtractionFailed). A child that exited 0
// changes nothing.
std::optional<ErrorCode> keep_worker_code(std::optional<ErrorCode> kept, int wait_status,
                                          std::optional<ErrorCode> written);

// In a child (worker_code_variable set): writes the code's name to the
// descriptor the variable names. Does nothing in any other run; a failed
// write is ignored, the parent then goes by the exit status.
void tell_parent_code(ErrorCode code);

// A child that ends before finishing its slice (a crash, a kill) leaves the
// documents it finished; each one it did not finish gets an error line and,
// under JSON, an error record at its place: "subprocess worker ended
// ({wait status}) while reading this file" for the one it was on, "... before
// reading this file" for the rest. SIGTERM, SIGINT or SIGHUP to the parent is
// passed on to the children; the documents they finished are written out and
// the parent then ends by the same signal.
//
// Fails unreported with "locate own binary: {}", "spawn worker: {}",
// "creating worker output file: {}" or an output-sink failure (a closed pipe
// stops the children and ends the run quietly, with the status of those
// already passed on), and reported
// with "one or more subprocess workers failed" when a child failed, carrying
// the children's code (keep_worker_code; its own lines tell why; the runner
// adds "zarn: subprocess worker exited with {} after {} files" unless
// --quiet).
RunResult run_processes(const cli::ExtractArgs& args, cli::OutputMode mode, const WorkerSettings& settings,
                        std::uint64_t processes);

}  // namespace zarn::app
