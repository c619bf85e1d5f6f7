// The extraction driver: the one entry of the bare invocation and of
// `extract`. It checks the arguments, settles the limits from the options and
// the environment, builds the open options of the whole batch, creates the
// output file and hands the batch to a runner. It reads no document itself.
#pragma once

#include "app/src/cli/definition.h"
#include "app/src/driver/batch.h"
#include "core/src/open_options.h"
#include "core/src/result.h"

#include <cstdint>
#include <string>

namespace zarn::app {

// The limits of a batch: environment defaults, replaced by the options.
struct BatchLimits {
    std::uint64_t max_file_size = 0;
    std::uint64_t max_pages = 0;
};

// Reads ZARN_MAX_FILE_SIZE and ZARN_MAX_PAGES (printing the warning of a
// refused value on standard error, also when the option is given), then
// lets --max-file-size and --max-pages win.
BatchLimits resolve_limits(const cli::ExtractArgs& args);

enum class RunnerKind : std::uint8_t { Sequential, Threads, Processes };

// Processes with --processes of 2 or more, else threads with --jobs of 2 or
// more; in both cases only for two or more inputs none of which is "-".
// Anything else runs sequentially.
RunnerKind choose_runner(const cli::ExtractArgs& args);

// Fails with the message whose classification gives the exit status, or with
// the status itself when the runner knows it (child processes). Its own
// check failures it prints as "zarn: {}"; a failed document has been
// reported by the runner already.
core::Result<void, RunFailure> run_extract(cli::ExtractArgs args);

}  // namespace zarn::app
