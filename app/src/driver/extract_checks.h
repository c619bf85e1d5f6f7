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

// The parts of the presentation layer that the chosen output reads, so
// that the readers build no more of it than is written or drawn.
struct PresentationParts {
    bool layer = false;      // page definitions and overlays (page and box of each node)
    bool raw_spans = false;  // positioned spans with their glyphs
    bool paint = false;      // shapes and paint paths
    bool inlines = false;    // the overlay entries of inline nodes, not only of blocks
};

// Plain text reads nothing of the layer; TSV, JSON Lines, Markdown and
// chunks read the page (Markdown also the box) of blocks, never of inline
// nodes; JSON writes the whole layer, its raw spans only when asked; drawn
// pages (hooks, OCR) need everything. --no-presentation turns the layer off for every output.
PresentationParts presentation_parts(cli::OutputMode mode, bool pages_drawn, bool no_presentation,
                                     bool raw_spans_asked);

// The format an --input-format text names, compared after ASCII
// lower-casing: "pdf" ... "rtf", "md" and "markdown". Nothing otherwise.
std::optional<core::Format> input_format_from_name(std::string_view name);

// Fails with the message the driver prints after "zarn: ":
// "missing input: ...", "unknown format '{}'. Supported: ...",
// "conflicting output shortcuts: {} and {} -- pick one",
// "{} conflicts with --out {}",
// "must specify --chunk-by <page|heading|section|size> when --out chunks",
// "invalid page range '{}': {}". The format refusal is UnsupportedFormat;
// the rest are usage errors of the command line, InvalidArgument.
core::Result<ExtractPlan> check_extract_args(const cli::ExtractArgs& args);

}  // namespace zarn::app
