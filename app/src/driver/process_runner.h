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

// The exit status a batch of child processes ends with, given the status
// kept so far and a child's wait status: a child that did not exit (a signal)
// counts as 1; the file codes' status 3 outranks every other, and otherwise
// the first failing child's status stays, as the in-process runners keep the
// first failure. A child that exited 0 changes nothing.
std::optional<std::uint8_t> keep_worker_status(std::optional<std::uint8_t> kept, int wait_status);

// Fails unreported with "locate own binary: {}", "spawn worker: {}",
// "creating worker output file: {}" or an output-sink failure, and reported
// with "one or more subprocess workers failed" when a child failed, carrying
// the children's exit status (keep_worker_status; its own lines tell why; the
// runner adds "zarn: subprocess worker exited with {} after {} files" unless
// --quiet).
RunResult run_processes(const cli::ExtractArgs& args, cli::OutputMode mode, const WorkerSettings& settings,
                        std::uint64_t processes);

}  // namespace zarn::app
