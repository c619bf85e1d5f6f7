// The hook stage of the per-document pipeline: when --ocr or --hook is given,
// the document is handed to the hook programs before it is written.
//
// This build has no hook runner, so a configured hook fails the document at
// start-up ("initializing hooks: hooks are not available in this build")
// rather than writing it unenriched.
#pragma once

#include "app/src/cli/definition.h"
#include "core/src/document/document.h"
#include "core/src/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::app {

// One hook to start: the program and its arguments.
struct HookSpec {
    std::string program;
    std::vector<std::string> arguments;
    bool operator==(const HookSpec&) const = default;
};

struct HookConfig {
    std::uint64_t page_timeout_secs = 60;
    std::uint64_t min_words = 10;
    std::uint32_t dpi = 300;
    bool ocr_all = false;
    bool operator==(const HookConfig&) const = default;
};

// The command split into words at Unicode white space, without quoting: the
// first word is the program. An empty or blank command gives an empty program.
HookSpec parse_hook_command(std::string_view command);

// Whether any hook is configured: --ocr, or at least one --hook.
bool hooks_requested(const cli::ExtractArgs& args);

// The hooks to start, in order: --ocr first, then each --hook.
std::vector<HookSpec> hook_specs(const cli::ExtractArgs& args);

// --hook-timeout (60 when absent), 10 words, 300 dpi, --ocr-all.
HookConfig hook_config(const cli::ExtractArgs& args);

// Runs the configured hooks over the document, changing it in place. Fails
// with "initializing hooks: {}" or "running hooks: {}".
core::Result<void> run_document_hooks(const cli::ExtractArgs& args, core::Document& document);

}  // namespace zarn::app
