// The hook stage of the per-document pipeline: when --ocr or --hook is given,
// the document is handed to the hook programs before it is written; a
// document whose hooks cannot start, or all of whose hook requests fail, is
// not written.
#pragma once

#include "app/src/cli/definition.h"
#include "app/src/hooks/hook_spec.h"
#include "core/src/document/document.h"
#include "core/src/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::app {

// Whether any hook is configured: --ocr, or at least one --hook.
bool hooks_requested(const cli::ExtractArgs& args);

// The hooks to start, in order: --ocr first, then each --hook.
std::vector<HookSpec> hook_specs(const cli::ExtractArgs& args);

// --hook-timeout (60 when absent) for each page, 10 words, 300 dpi,
// --ocr-all; 5 seconds for each hook's handshake, whatever --hook-timeout says.
HookConfig hook_config(const cli::ExtractArgs& args);

// Runs the configured hooks over the document, changing it in place. Fails
// with "initializing hooks: {}" or "running hooks: {}".
core::Result<void> run_document_hooks(const cli::ExtractArgs& args, core::Document& document);

}  // namespace zarn::app
