// The threaded runner (--jobs): worker threads take inputs one at a time and
// hand each finished document to the calling thread, which writes outputs,
// error lines and warnings in input order as soon as every document before
// them is written, so the result reads as a sequential run's.
#pragma once

#include "app/src/driver/batch.h"
#include "app/src/driver/pipeline.h"

#include <cstddef>
#include <cstdint>

namespace zarn::app {

// The line printed before a --jobs count above 16, with its line feed, or
// nothing for 16 and below.
std::string many_jobs_warning(std::uint64_t jobs);

// Prints many_jobs_warning on standard error.
void warn_many_jobs(std::uint64_t jobs);

// How far the workers of run_jobs may run ahead of the writer. A slow
// document holds up the writer; the workers go on with the documents after
// it, as long as the finished outputs waiting behind it stay small, so memory
// holds at most about `waiting_bytes` plus one output per worker rather than
// the whole batch's output. Text and Markdown outputs rarely come near the
// byte limit, so their workers seldom wait; large JSON outputs reach it soon.
struct JobsLookAhead {
    std::size_t inputs_per_worker = 64;  // taken and not yet written
    std::size_t waiting_bytes = std::size_t{64} << 20;
};

// Starts min(threads, number of inputs) workers (at least one; fewer when the
// system refuses threads, and inputs no worker is left to take are extracted
// on the calling thread), which run ahead of the writer as `look_ahead`
// allows. Each document gets a fresh collector; an allocation failure fails
// its document alone as extract_within_memory says, and any other C++
// exception escaping one document's extraction fails that document alone
// with "worker thread panicked: {}". Writes and returns like run_sequential
// (error records and a closed pipe included); a failed write stops the
// workers, which finish the document in hand and are joined before the
// runner returns.
RunResult run_jobs(const BatchSettings& settings, std::uint64_t threads, DocumentExtractor extract = extract_one,
                   JobsLookAhead look_ahead = {});

}  // namespace zarn::app
