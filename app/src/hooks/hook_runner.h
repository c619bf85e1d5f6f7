// The hooks of one document: started from their command texts, ordered by
// phase, run over the document's pages (OCR, then layout, then annotate),
// their answers merged into the document as they come, and shut down.
//
// The extraction pipeline calls start_hooks, run_hooks and shutdown_hooks
// in that order, shutdown_hooks on both outcomes of run_hooks.
#pragma once

#include "app/src/hooks/hook_spec.h"
#include "app/src/hooks/process.h"
#include "core/src/document/document.h"
#include "core/src/result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zarn::app {

struct HookRunner {
    std::vector<HookProcess> hooks;  // sorted by phase, stably
    HookConfig config;
};

// Starts every hook in spec order and sorts them by phase. The first spec
// that cannot be started fails the whole start; the hooks started before
// it are then killed and waited for. A hook whose handshake failed is
// started all the same, marked dead.
core::Result<HookRunner> start_hooks(std::span<const HookSpec> specs, const HookConfig& config);

// Runs the hooks over the document, merging their answers into it. Fails
// with "all hook invocations failed" when every request failed, or "hook
// reader thread panicked (possible data loss)". `image_dir` is the
// directory of ready page images given on the command line; without it,
// pages are rendered into a private temporary directory when a hook needs
// images, removed when the run ends.
core::Result<void> run_hooks(HookRunner& runner, core::Document& document,
                             const std::optional<std::filesystem::path>& image_dir);

// Closes, kills and waits for every hook of the runner; harmless after a
// run that did so already.
void shutdown_hooks(HookRunner& runner);

// The number of words of the text: runs of characters without the Unicode
// White_Space property.
std::uint64_t count_words(std::string_view text);

// The hooks of the phase, in list order.
std::vector<HookProcess*> hooks_in_phase(HookRunner& runner, HookPhase phase);

}  // namespace zarn::app
