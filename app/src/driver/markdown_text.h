// Markdown written as text a stretch of top-level blocks at a time: the
// blocks are parsed, converted, normalised and written in stretches of a few
// hundred and dropped, so a large document never stands whole, neither as
// Markdown blocks nor as a Document. The output and warnings are those of
// opening, extracting and writing the whole Document.
#pragma once

#include "app/src/output/sink.h"
#include "core/src/open_options.h"
#include "core/src/result.h"

#include <cstdint>
#include <span>

namespace zarn::app {

// The first pass over the Markdown `bytes`: parses and converts them a
// stretch at a time, dropping what it made, and delivers the reader's
// warnings to options.diagnostics. Fails as extracting the whole Document
// would (a page selection naming no page, the conversion's limits), so a
// failing document is known before any output is written.
core::Result<void> check_markdown_extraction(std::span<const std::uint8_t> bytes, const core::OpenOptions& options);

// The second pass, after check_markdown_extraction succeeded: writes the
// text of the Markdown `bytes` to `sink`, the bytes of write_document_text
// for the whole Document. Its warnings, the first pass's again, go nowhere.
// Fails only when the sink does.
core::Result<void> write_markdown_stretches(std::span<const std::uint8_t> bytes, const core::OpenOptions& options,
                                            ByteSink& sink);

}  // namespace zarn::app
