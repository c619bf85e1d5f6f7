// The threaded runner (--jobs): worker threads take inputs one at a time from
// a shared counter, keep their finished documents to themselves, and hand
// them back when joined; the runner then writes outputs, error lines and
// warnings in input order, so the result reads as a sequential run's.
#pragma once

#include "app/src/driver/batch.h"
#include "app/src/driver/pipeline.h"

#include <cstdint>

namespace zarn::app {

// The line printed before a --jobs count above 16, with its line feed, or
// nothing for 16 and below.
std::string many_jobs_warning(std::uint64_t jobs);

// Prints many_jobs_warning on standard error.
void warn_many_jobs(std::uint64_t jobs);

// Starts min(threads, number of inputs) workers (at least one). Each document
// gets a fresh collector; an allocation failure fails its document alone as
// extract_within_memory says, and any other C++ exception escaping one
// document's extraction fails that document alone with "worker thread
// panicked: {}". Returns like run_sequential.
RunResult run_jobs(const BatchSettings& settings, std::uint64_t threads, DocumentExtractor extract = extract_one);

}  // namespace zarn::app
