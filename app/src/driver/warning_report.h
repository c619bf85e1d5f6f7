// Warning lines on standard error. Every runner shows the faults of the
// input only when asked (-v, -vv) and drops repeats within a document, so a
// batch run with --jobs is as silent by default as one without. A document
// that the page limit or a reader's cap (a ResourceLimit warning) cut short
// is the exception: its output lacks what the input holds, so that warning
// is printed unless --quiet.
#pragma once

#include "core/src/open_options.h"
#include "core/src/warning.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::app {

// "zarn: warning: page 3: {message}\n" (the page one-based) or
// "zarn: info: {message}\n" without a page.
std::string warning_line(const core::Warning& warning);

// The lines a runner prints for one document: nothing with quiet; the
// page-limit warning and ResourceLimit warnings (once each) at every
// verbosity; other warnings with verbose 1, infos
// as well with 2 or more; a warning whose kind, level and message were
// already printed for this document is dropped, whatever its page.
std::string sequential_warning_lines(std::span<const core::Warning> warnings, std::uint8_t verbose, bool quiet);

// The custom kind of the page-limit warning.
inline constexpr std::string_view page_limit_kind = "PageLimit";

// The warning of an input whose pages (sheets, slides) go past `max_pages`
// while the selection (`pages`, zero-based; absent for all) wants one of
// those past it: "{path}: only the first {kept} of {count} pages were read
// (--max-pages {max}); pass --max-pages {count} to read them all", counting
// sheets or slides for workbooks and presentations. Nothing when nothing
// wanted was left out, the page count is unknown (0), the limit is 0 (the
// metadata alone asked for), or the format is read as one page.
std::optional<core::Warning> page_limit_warning(std::string_view path, core::Format format, std::uint64_t page_count,
                                                std::uint64_t max_pages,
                                                const std::optional<std::vector<std::uint64_t>>& pages);
}  // namespace zarn::app
