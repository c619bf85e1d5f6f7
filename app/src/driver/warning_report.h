// Warning lines on standard error. The sequential runner shows warnings only
// when asked (-v, -vv) and drops repeats within a document; the threaded
// runner shows every warning of a successful document unless -q is given.
#pragma once

#include "core/src/warning.h"

#include <cstdint>
#include <span>
#include <string>

namespace zarn::app {

// "zarn: warning: page 3: {message}\n" (the page one-based) or
// "zarn: info: {message}\n" without a page.
std::string warning_line(const core::Warning& warning);

// The lines the sequential runner prints for one document: nothing with
// verbose 0 or quiet; with verbose 1 warnings only, with 2 or more infos as
// well; a warning whose kind, level and message were already printed for this
// document is dropped, whatever its page.
std::string sequential_warning_lines(std::span<const core::Warning> warnings, std::uint8_t verbose, bool quiet);

// The lines the threaded runner prints for one successful document: every
// warning of both levels, repeats included, unless quiet.
std::string threaded_warning_lines(std::span<const core::Warning> warnings, bool quiet);

}  // namespace zarn::app
