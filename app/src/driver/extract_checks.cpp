/*
 * Settles the command line into a plan before extraction starts. The checks run one after another
 * and the first refusal returns at once, so a plan is handed back only when all have passed. The
 * output mode is resolved before the chunk check, which depends on it. A separate function then
 * maps the settled mode, with a few switches, to the presentation parts worth building.
 */
#include "app/src/driver/extract_checks.h"

#include "app/src/format/page_range.h"
#include "core/src/format.h"

#include <array>

namespace zarn::app {

namespace {

struct Shortcut {
    // A pointer to member lets one loop read a different flag of the arguments for each row.
    bool cli::ExtractArgs::*flag;
    std::string_view name;
    cli::OutputMode mode;
};

// In the order they are examined: the first two set are the ones named.
constexpr std::array<Shortcut, 4> shortcuts{{
    {&cli::ExtractArgs::json_shortcut, "-j/--json", cli::OutputMode::Json},
    {&cli::ExtractArgs::jsonl_shortcut, "-J/--jsonl", cli::OutputMode::Jsonl},
    {&cli::ExtractArgs::tsv_shortcut, "-t/--tables", cli::OutputMode::Tsv},
    {&cli::ExtractArgs::markdown_shortcut, "-m/--markdown", cli::OutputMode::Markdown},
}};

// The error is a bare text; check_extract_args gives it its kind.
core::Result<cli::OutputMode, std::string> resolve_output_mode(const cli::ExtractArgs& args) {
    std::vector<const Shortcut*> set;
    for (const Shortcut& shortcut : shortcuts)
        if (args.*shortcut.flag)
            set.push_back(&shortcut);
    // The set follows the table's order, not the command line's: -m given before -t is still
    // reported as "-t/--tables and -m/--markdown".
    if (set.size() >= 2)
        return core::format("conflicting output shortcuts: {} and {} -- pick one", set[0]->name, set[1]->name);
    if (set.size() == 1) {
        // Repeating the same choice is accepted: -j with --out json passes, -j with --out tsv is
        // refused.
        if (args.out && *args.out != set[0]->mode)
            return core::format("{} conflicts with --out {}", set[0]->name, cli::output_mode_title(*args.out));
        return set[0]->mode;
    }
    return args.out.value_or(cli::OutputMode::Text);
}

}  // namespace

std::optional<core::Format> input_format_from_name(std::string_view name) {
    std::string lower(name);
    // Lowered by hand so that the locale has no say; bytes outside A to Z stay as they are.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    struct Entry {
        std::string_view name;
        core::Format format;
    };
    // The names must be in lower case, since the lowered text is compared with them: "PDF" is
    // found as "pdf".
    static constexpr Entry table[] = {
        {"pdf", core::Format::Pdf},   {"docx", core::Format::Docx}, {"xlsx", core::Format::Xlsx},
        {"pptx", core::Format::Pptx}, {"doc", core::Format::Doc},   {"xls", core::Format::Xls},
        {"ppt", core::Format::Ppt},   {"odt", core::Format::Odt},   {"ods", core::Format::Ods},
        {"odp", core::Format::Odp},   {"rtf", core::Format::Rtf},   {"md", core::Format::Markdown},
        {"markdown", core::Format::Markdown},
    };
    for (const Entry& entry : table)
        if (entry.name == lower)
            return entry.format;
    return std::nullopt;
}

core::Result<ExtractPlan> check_extract_args(const cli::ExtractArgs& args) {
    if (args.files.empty())
        return core::Error("missing input: provide one or more file paths, or use `-` for stdin\n"
                           "run `zarn --help` for usage; see `zarn <subcommand> --help` for specific subcommand usage",
                           core::ErrorKind::InvalidArgument);
    ExtractPlan plan;
    if (args.input_format) {
        std::optional<core::Format> format = input_format_from_name(*args.input_format);
        if (!format)
            return core::Error(
                core::format(
                    "unknown format '{}'. Supported: pdf, docx, xlsx, pptx, doc, xls, ppt, odt, ods, odp, rtf, md",
                    *args.input_format),
                core::ErrorKind::UnsupportedFormat);
        plan.forced_format = *format;
    }
    auto mode = resolve_output_mode(args);
    if (!mode.ok())
        return core::Error(std::move(mode).error(), core::ErrorKind::InvalidArgument);
    plan.mode = mode.value();
    // Tested on the resolved mode, not on args.out. The reverse, a --chunk-by with another mode,
    // passes here.
    if (plan.mode == cli::OutputMode::Chunks && !args.chunk_by)
        return core::Error("must specify --chunk-by <page|heading|section|size> when --out chunks",
                           core::ErrorKind::InvalidArgument);
    if (args.pages) {
        auto pages = parse_page_range(*args.pages);
        if (!pages.ok())
            return core::Error(core::format("invalid page range '{}': {}", *args.pages, pages.error().text()),
                               core::ErrorKind::InvalidArgument);
        plan.pages = std::move(pages).value();
    }
    return plan;
}

PresentationParts presentation_parts(cli::OutputMode mode, bool pages_drawn, bool no_presentation,
                                     bool raw_spans_asked) {
    // Comes before pages_drawn, so --no-presentation wins even when pages are to be drawn.
    if (no_presentation)
        return {};
    if (pages_drawn)
        return {true, true, true, true};
    // The braces fill layer, raw_spans, paint and inlines by position, so reordering those fields
    // would silently change what each mode asks for.
    switch (mode) {
    case cli::OutputMode::Text: return {};
    case cli::OutputMode::Json: return {true, raw_spans_asked, true, true};
    case cli::OutputMode::Tsv:
    case cli::OutputMode::Jsonl:
    case cli::OutputMode::Markdown:
    case cli::OutputMode::Chunks: return {true, false, false, false};
    }
    // A mode outside the enumerators gets every part: building too much costs time, too little
    // would lose output.
    return {true, true, true, true};
}

}  // namespace zarn::app
