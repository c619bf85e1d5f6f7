// Warning lines on standard error. Every runner shows warnings only when
// asked (-v, -vv) and drops repeats within a document, so a batch run with
// --jobs is as silent by default as one without.
#pragma once

#include "core/src/warning.h"

#include <cstdint>
#include <span>
#include <string>

namespace zarn::app {

// "zarn: warning: page 3: {message}\n" (the page one-based) or
// "zarn: info: {message}\n" without a page.
std::string warning_line(const core::Warning& warning);

// The lines a runner prints for one document: nothing with
// verbose 0 or quiet; with verbose 1 warnings only, with 2 or more infos as
// well; a warning whose kind, level and message were already printed for this
// document is dropped, whatever its page.
std::string sequential_warning_lines(std::span<const core::Warning> warnings, std::uint8_t verbose, bool quiet);


}  // namespace zarn::app
