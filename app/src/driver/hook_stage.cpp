#include "app/src/driver/hook_stage.h"

#include "core/src/unicode.h"

namespace zarn::app {

namespace {

// FIXME: the hook runner is not part of this build; every start fails.
core::Result<void> start_hooks(const std::vector<HookSpec>&, const HookConfig&) {
    return core::Error("hooks are not available in this build");
}

}  // namespace

HookSpec parse_hook_command(std::string_view command) {
    std::vector<std::string> words;
    std::size_t position = 0;
    std::size_t word_start = 0;
    bool in_word = false;
    while (position < command.size()) {
        std::size_t start = position;
        char32_t c = core::next_code_point(command, position);
        if (core::is_white_space(c)) {
            if (in_word)
                words.emplace_back(command.substr(word_start, start - word_start));
            in_word = false;
        } else if (!in_word) {
            word_start = start;
            in_word = true;
        }
    }
    if (in_word)
        words.emplace_back(command.substr(word_start));
    HookSpec spec;
    if (words.empty())
        return spec;
    spec.program = std::move(words.front());
    spec.arguments.assign(std::make_move_iterator(words.begin() + 1), std::make_move_iterator(words.end()));
    return spec;
}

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
