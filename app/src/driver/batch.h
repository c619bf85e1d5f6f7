// What the extraction driver hands a runner, and how a runner's failure comes
// back: either the kept failure of a document, already reported on standard
// error, or a failure of the run itself that no line has shown yet.
#pragma once

#include "app/src/cli/definition.h"
#include "app/src/driver/console.h"
#include "app/src/driver/error_report.h"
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
    std::string message;
    Reported reported = Reported::No;
    ErrorCode code = ErrorCode::ExtractionFailed;  // decides the exit status
};

// A failure of the run itself, not yet shown, with the code of its error.
inline RunFailure unreported_failure(const core::Error& error) {
    return RunFailure{error.text(), Reported::No, classify_error(error)};
}

using RunResult = core::Result<void, RunFailure>;

// The end of a batch whose documents were all handled: the kept failure,
// already reported, or success.
inline RunResult batch_result(const KeptFailure& kept) {
    if (kept.message())
        return RunFailure{*kept.message(), Reported::Yes, kept.code()};
    return {};
}

// The end of a batch whose output failed. A closed pipe ends it quietly with
// what the documents before earned, as any filter ends when its reader stops
// reading (`zarn big.pdf | head`); any other failure is returned unreported.
inline RunResult output_failure(const core::Error& error, const KeptFailure& kept) {
    if (is_closed_pipe(error))
        return batch_result(kept);
    return unreported_failure(error);
}

}  // namespace zarn::app
