// The checks the extraction driver makes on its arguments before any file is
// touched, in a fixed order so that the first problem is the one reported:
// missing input, forced format, output shortcuts against --out, chunks
// without a strategy, page range.
#pragma once

#include "app/src/cli/definition.h"
#include "core/src/open_options.h"
#include "core/src/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::app {

// What the checks settle for the runners.
struct ExtractPlan {
    core::Format forced_format = core::Format::None;
    cli::OutputMode mode = cli::OutputMode::Text;
    std::optional<std::vector<std::uint64_t>> pages;  // zero-based, when --pages was given
};

// Whether the chosen output writes the presentation layer (overlays, raw
// spans, shapes, paint paths) or something draws the pages (hooks, OCR):
// plain text and TSV read none of it, so the readers need not build it.
bool output_reads_presentation(cli::OutputMode mode, bool pages_drawn);

// The format an --input-format text names, compared after ASCII
// lower-casing: "pdf" ... "rtf", "md" and "markdown". Nothing otherwise.
std::optional<core::Format> input_format_from_name(std::string_view name);

// Fails with the message the driver prints after "zarn: ":
// "missing input: ...", "unknown format '{}'. Supported: ...",
// "conflicting output shortcuts: {} and {} -- pick one",
// "{} conflicts with --out {}",
// "must specify --chunk-by <page|heading|section|size> when --out chunks",
// "invalid page range '{}': {}". The format refusal is UnsupportedFormat,
// the page range InvalidArgument, the rest Unspecified.
core::Result<ExtractPlan> check_extract_args(const cli::ExtractArgs& args);

}  // namespace zarn::app
