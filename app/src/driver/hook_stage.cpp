/*
 * Turns the hook options into specs and a configuration, then takes one document through starting
 * the hooks, running them over it and shutting them down. Nothing is kept between calls, so the
 * hooks are started anew for each document. A failed start returns at once, before there is a
 * runner to shut down.
 */
#include "app/src/driver/hook_stage.h"

#include "app/src/hooks/hook_runner.h"

#include <filesystem>
#include <optional>

namespace zarn::app {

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

core::Result<void> run_document_hooks(const cli::ExtractArgs& args, core::Document& document) {
    const std::vector<HookSpec> specs = hook_specs(args);
    auto started = start_hooks(specs, hook_config(args));
    if (!started.ok())
        return std::move(started).error().with_context("initializing hooks");
    HookRunner runner = std::move(started).value();
    std::optional<std::filesystem::path> image_dir;
    if (args.hook_image_dir)
        image_dir = *args.hook_image_dir;
    auto ran = run_hooks(runner, document, image_dir);
    // Comes before the check of `ran`, so the hooks are shut down after a failed run too.
    shutdown_hooks(runner);
    if (!ran.ok())
        return std::move(ran).error().with_context("running hooks");
    return {};
}

}  // namespace zarn::app
