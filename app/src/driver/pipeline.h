// The per-document pipeline: one input (a path, or "-" for standard input)
// opened, converted, enriched by hooks when configured, and written into an
// in-memory buffer in the chosen output mode. Nothing reaches standard output
// here; the runners hand the buffers to the output sink in input order, so a
// failed document leaves no partial output behind.
#pragma once

#include "app/src/cli/definition.h"
#include "app/src/output/sink.h"
#include "core/src/diagnostics.h"
#include "core/src/open_options.h"
#include "core/src/result.h"
#include "core/src/warning.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::app {

struct DocumentOutput {
    std::string bytes;  // the document's complete output, unless it was streamed
    std::vector<core::Warning> warnings;  // filled by the threaded runner
};

// An independent copy for one opening: the password and page selection are
// copied, the diagnostics sink is shared.
core::OpenOptions copy_run_options(const core::OpenOptions& options);

// The name the JSON Lines header gives a format: its display name, or
// "unknown" for Format::None.
std::string_view format_name(core::Format format);

// Whether JSON is written pretty: --pretty, or no --output while standard
// output is a terminal.
bool json_is_pretty(const cli::ExtractArgs& args, bool stdout_is_terminal);

// Extracts one input. `collector` is the sink of `options`; JSON Lines reads
// its count of warnings for the footer. Failures, whose text the runner
// reports with the path as context:
//   "standard input: {}" and "{path}: {}" with the opening error's text;
//   "initializing hooks: {}", "running hooks: {}";
//   "--out chunks requires --chunk-by <page|heading|section|size>";
//   a writer's error.
// With a `stream`, the writer writes into it as it goes and the returned
// bytes are empty: a runner that writes documents as they finish need not
// hold a whole output in memory. The document is complete before the first
// byte is written, so a document that fails leaves nothing in the stream.
core::Result<DocumentOutput> extract_one(const cli::ExtractArgs& args, const core::OpenOptions& options,
                                         const std::shared_ptr<core::DiagnosticsCollector>& collector,
                                         core::Format forced_format, cli::OutputMode mode, const std::string& path,
                                         ByteSink* stream = nullptr);

// How a runner extracts one document; extract_one outside of tests.
using DocumentExtractor = core::Result<DocumentOutput> (*)(const cli::ExtractArgs&, const core::OpenOptions&,
                                                           const std::shared_ptr<core::DiagnosticsCollector>&,
                                                           core::Format, cli::OutputMode, const std::string&,
                                                           ByteSink*);

// Calls `extract`; an allocation that cannot be met inside it (std::bad_alloc,
// or std::length_error for a size past what a container can hold) fails that
// document alone with the resource-limit error "memory allocation failed: {}"
// (the exception's text), so a batch goes on with its other documents.
core::Result<DocumentOutput> extract_within_memory(DocumentExtractor extract, const cli::ExtractArgs& args,
                                                   const core::OpenOptions& options,
                                                   const std::shared_ptr<core::DiagnosticsCollector>& collector,
                                                   core::Format forced_format, cli::OutputMode mode,
                                                   const std::string& path, ByteSink* stream = nullptr);

}  // namespace zarn::app
