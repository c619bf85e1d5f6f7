#include "app/src/driver/extract_driver.h"

#include "app/src/driver/batch.h"
#include "app/src/driver/console.h"
#include "app/src/driver/env_limits.h"
#include "app/src/driver/extract_checks.h"
#include "app/src/driver/output_file.h"
#include "app/src/driver/pipeline.h"
#include "app/src/driver/process_runner.h"
#include "app/src/driver/sequential_runner.h"
#include "app/src/driver/threaded_runner.h"
#include "app/src/output/markdown_escape.h"
#include "core/src/limits.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace zarn::app {

namespace {

// Prints the refusal as --errors asks, like a failed document's line
// without its path.
core::Result<void, RunFailure> fail(const core::Error& error, cli::ErrorFormat format) {
    std::string message = error.text();
    const ErrorCode code = classify_error(error);
    emit_error(format, code, message, std::nullopt);
    return RunFailure{std::move(message), Reported::Yes, code};
}

// Plain text, TSV and Markdown write where an image is placed, never its
// samples: they are decoded only for a Markdown link's extension (which
// depends on whether a bi-level image decodes), for files written beside
// the output, or for pages drawn for hooks.
core::ImageSamples image_samples(cli::OutputMode mode, bool written_out) {
    if (written_out)
        return core::ImageSamples::Kept;
    switch (mode) {
    case cli::OutputMode::Text:
    case cli::OutputMode::Tsv: return core::ImageSamples::Skipped;
    case cli::OutputMode::Markdown: return core::ImageSamples::FormatOnly;
    case cli::OutputMode::Json:
    case cli::OutputMode::Jsonl:
    case cli::OutputMode::Chunks: break;
    }
    return core::ImageSamples::Kept;
}

core::OpenOptions batch_open_options(const cli::ExtractArgs& args, const ExtractPlan& plan, const BatchLimits& limits,
                                     std::shared_ptr<core::DiagnosticsCollector> collector) {
    core::OpenOptions options = core::default_open_options();
    options.max_warnings = core::limits::default_max_warnings;
    options.max_file_size = limits.max_file_size;
    options.max_pages = limits.max_pages;
    options.password = args.password;
    options.pages = plan.pages;
    options.diagnostics = std::move(collector);
    const bool pages_drawn = args.ocr.has_value() || !args.hook.empty();
    const PresentationParts parts =
        presentation_parts(plan.mode, pages_drawn, args.no_presentation, args.raw_spans);
    options.presentation = parts.layer;
    options.raw_spans = parts.raw_spans;
    options.paint_records = parts.paint;
    options.inline_overlays = parts.inlines;
    options.join_text_runs = plan.mode == cli::OutputMode::Text && !pages_drawn;
    // Markdown cites blocks by identity and escapes a text by its
    // neighbours: runs join only where the escapes come out the same.
    if (plan.mode == cli::OutputMode::Markdown && !pages_drawn)
        options.join_text_runs_where = escapes_alike_joined;
    options.relationships = !args.no_presentation;
    options.interactions = !args.no_presentation;
    options.tables = !args.no_tables;
    options.images = !args.no_images;
    options.image_samples = image_samples(plan.mode, pages_drawn || args.image_dir.has_value());
    // Hooks get rendered page images, and rendering needs the font programs.
    options.font_assets = pages_drawn;
    // Warnings go straight to the runner's collector.
    options.collect_diagnostics = false;
    options.tee_diagnostics = true;
    options.format = plan.forced_format;
    return options;
}

}  // namespace

BatchLimits resolve_limits(const cli::ExtractArgs& args) {
    EnvLimit file_size = max_file_size_from_env(std::getenv("ZARN_MAX_FILE_SIZE"));
    if (file_size.warning)
        write_stderr(*file_size.warning);
    EnvLimit pages = max_pages_from_env(std::getenv("ZARN_MAX_PAGES"));
    if (pages.warning)
        write_stderr(*pages.warning);
    return {args.max_file_size.value_or(file_size.value), args.max_pages.value_or(pages.value)};
}

RunnerKind choose_runner(const cli::ExtractArgs& args) {
    bool several_files = args.files.size() >= 2;
    bool reads_stdin = std::find(args.files.begin(), args.files.end(), "-") != args.files.end();
    if (!several_files || reads_stdin)
        return RunnerKind::Sequential;
    if (args.processes && *args.processes >= 2)
        return RunnerKind::Processes;
    if (args.jobs >= 2)
        return RunnerKind::Threads;
    return RunnerKind::Sequential;
}

namespace {

core::Result<void, RunFailure> run_batch(cli::ExtractArgs args) {
    auto checked = check_extract_args(args);
    if (!checked.ok())
        return fail(checked.error(), args.errors);
    const ExtractPlan& plan = checked.value();

    auto collector = std::make_shared<core::DiagnosticsCollector>(core::limits::default_max_warnings);
    BatchLimits limits = resolve_limits(args);
    core::OpenOptions options = batch_open_options(args, plan, limits, collector);

    // "-" names standard output, as it names standard input among the inputs.
    if (args.output == "-")
        args.output.reset();
    if (args.output) {
        if (std::optional<std::string> refusal = output_names_an_input(*args.output, args.files))
            return fail(core::Error(std::move(*refusal), core::ErrorKind::InvalidArgument), args.errors);
        auto created = create_output_file(*args.output);
        if (!created.ok())
            return fail(created.error(), args.errors);
    }

    BatchSettings settings{args, options, plan.forced_format, plan.mode};
    RunResult result;
    switch (choose_runner(args)) {
    case RunnerKind::Sequential: result = run_sequential(settings, collector); break;
    case RunnerKind::Threads:
        if (!args.quiet)
            warn_many_jobs(args.jobs);
        result = run_jobs(settings, args.jobs);
        break;
    case RunnerKind::Processes: {
        WorkerSettings worker{limits.max_file_size, limits.max_pages, json_is_pretty(args, ::isatty(STDOUT_FILENO) == 1)};
        result = run_processes(args, plan.mode, worker, *args.processes);
        break;
    }
    }
    if (result.ok())
        return {};
    RunFailure failure = std::move(result).error();
    // Failures of the run itself (the output sink, starting workers) have
    // not been shown yet; a failed document has.
    if (failure.reported == Reported::No)
        write_stderr("zarn: " + failure.message + "\n");
    return failure;
}

}  // namespace

core::Result<void, RunFailure> run_extract(cli::ExtractArgs args) {
    auto result = run_batch(std::move(args));
    // A child of --processes tells its parent which failure it kept: its exit
    // status alone cannot tell encryption from a parse error.
    if (!result.ok())
        tell_parent_code(result.error().code);
    return result;
}

}  // namespace zarn::app
