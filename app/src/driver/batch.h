// What the extraction driver hands a runner, and how a runner's failure comes
// back: either the kept failure of a document, already reported on standard
// error, or a failure of the run itself that no line has shown yet.
#pragma once

#include "app/src/cli/definition.h"
#include "core/src/error.h"
#include "core/src/open_options.h"
#include "core/src/result.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zarn::app {

// The settings every document of a batch is extracted with. Borrowed from the
// driver, which outlives the runner; read-only, so worker threads share it.
struct BatchSettings {
    const cli::ExtractArgs& args;
    const core::OpenOptions& options;
    core::Format forced_format;
    cli::OutputMode mode;
};

enum class Reported : std::uint8_t { Yes, No };

struct RunFailure {
    std::string message;  // decides the exit status, unless exit_status is set
    Reported reported = Reported::No;
    // Set when the status is known already: the one child processes ended with.
    std::optional<std::uint8_t> exit_status;
};

using RunResult = core::Result<void, RunFailure>;

}  // namespace zarn::app
