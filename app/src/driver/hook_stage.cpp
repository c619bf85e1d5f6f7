#include "app/src/driver/hook_stage.h"

namespace zarn::app {

namespace {

// FIXME: the hook runner is not part of this build; every start fails.
core::Result<void> start_hooks(const std::vector<HookSpec>&, const HookConfig&) {
    return core::Error("hooks are not available in this build");
}

}  // namespace

bool hooks_requested(const cli::ExtractArgs& args) { return args.ocr.has_value() || !args.hook.empty(); }

std::vector<HookSpec> hook_specs(const cli::ExtractArgs& args) {
    std::vector<HookSpec> specs;
    if (args.ocr)
        specs.push_back(parse_hook_command(*args.ocr));
    for (const std::string& hook : args.hook)
        specs.push_back(parse_hook_command(hook));
    return specs;
}

HookConfig hook_config(const cli::ExtractArgs& args) {
    HookConfig config;
    config.page_timeout_secs = args.hook_timeout.value_or(60);
    config.ocr_all = args.ocr_all;
    return config;
}

core::Result<void> run_document_hooks(const cli::ExtractArgs& args, core::Document&) {
    auto started = start_hooks(hook_specs(args), hook_config(args));
    if (!started.ok())
        return std::move(started).error().with_context("initializing hooks");
    return {};
}

}  // namespace zarn::app
