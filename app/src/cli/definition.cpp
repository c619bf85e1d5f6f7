#include "app/src/cli/definition.h"

#include "app/src/version.h"
#include "core/src/format.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <unistd.h>
#include <utility>

namespace zarn::app::cli {

namespace {

// Headings of the extraction options, in order of first use.
constexpr std::string_view heading_output_mode = "Output mode";
constexpr std::string_view heading_filter = "Filter";
constexpr std::string_view heading_hooks = "Hooks";
constexpr std::string_view heading_limits = "Resource limits";
constexpr std::string_view heading_formatting = "Output formatting";
constexpr std::string_view heading_misc = "Misc";

// The numeric defaults as texts, built on first use and shared read-only by
// every later build of the definition.
struct NumericDefaults {
    std::string jobs = std::to_string(1);
    std::string chunk_size = std::to_string(2000);
    std::string dpi = std::to_string(300);
};

const NumericDefaults& numeric_defaults() {
    static const NumericDefaults defaults;
    return defaults;
}

ArgSpec option(std::string id, std::string long_name, char short_name, std::string value_name, ArgKind kind,
               ValueType type, std::string help) {
    ArgSpec arg;
    arg.id = std::move(id);
    arg.long_name = std::move(long_name);
    arg.short_name = short_name;
    arg.value_name = std::move(value_name);
    arg.kind = kind;
    arg.type = type;
    arg.help = std::move(help);
    return arg;
}

ArgSpec value_option(std::string id, std::string long_name, char short_name, std::string value_name, ValueType type,
                     std::string help, std::string_view heading = {}) {
    ArgSpec arg = option(std::move(id), std::move(long_name), short_name, std::move(value_name), ArgKind::Value, type,
                         std::move(help));
    arg.heading = std::string(heading);
    return arg;
}

ArgSpec flag_option(std::string id, std::string long_name, char short_name, std::string help,
                    std::string_view heading = {}) {
    ArgSpec arg = option(std::move(id), std::move(long_name), short_name, {}, ArgKind::Flag, ValueType::Text,
                         std::move(help));
    arg.heading = std::string(heading);
    return arg;
}

ArgSpec file_positional() {
    ArgSpec arg = option("file", {}, 0, "FILE", ArgKind::Positional, ValueType::Path, "Input document");
    arg.required = true;
    return arg;
}

ArgSpec report_output(std::string help) {
    return value_option("output", "output", 'o', "FILE", ValueType::Path, std::move(help));
}

ArgSpec report_format(std::string default_value, std::string help) {
    ArgSpec arg = value_option("format", "format", 0, "FORMAT", ValueType::Text, std::move(help));
    arg.default_text = std::move(default_value);
    return arg;
}

ArgSpec with_choices(ArgSpec arg, std::vector<Choice> choices) {
    arg.type = ValueType::Choice;
    arg.choices = std::move(choices);
    return arg;
}

ArgSpec hidden(ArgSpec arg) {
    arg.hidden = true;
    return arg;
}

CommandSpec subcommand(std::string name, std::string about, std::string long_about = {}) {
    CommandSpec command;
    command.name = std::move(name);
    command.about = std::move(about);
    command.long_about = std::move(long_about);
    return command;
}

std::vector<Choice> output_mode_choices() {
    return {
        {"text", "Plain text (default)"},
        {"json", "Full document JSON"},
        {"jsonl", "Streaming JSON Lines, one record per page"},
        {"tsv", "Tables only, tab-separated values"},
        {"markdown", "LLM-friendly markdown with citation anchors"},
        {"chunks", "Chunked NDJSON for ingest pipelines (requires `--chunk-by`)"},
    };
}

std::vector<Choice> chunk_by_choices() {
    return {
        {"page", "One chunk per page"},
        {"heading", "One chunk per Block::Heading boundary"},
        {"section", "One chunk per top-level (rank-1) heading boundary"},
        {"size", "Target N chars per chunk; never split a paragraph"},
    };
}

std::vector<Choice> error_format_choices() {
    return {
        {"human", "Human-readable lines: `zarn: <message>`. Default"},
        {"json",
         R"(One JSON object per line on stderr: `{"code":"E_FORMAT_UNSUPPORTED","message":"...","context":"..."}`)"},
    };
}

// The order of Shell's enumerators.
std::vector<Choice> shell_choices() { return {{"bash", {}}, {"elvish", {}}, {"fish", {}}, {"powershell", {}}, {"zsh", {}}}; }

[[noreturn]] void definition_mismatch(std::string_view id, std::string_view reason) {
    std::string text = core::format("Mismatch between definition and access of `{}`. {}\n", id, reason);
    // Nothing can be reported upwards from here: the definition and the
    // record disagree, which no input can cause.
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
    std::abort();
}

core::Error missing_argument(std::string_view id) {
    return core::Error(core::format("the following required argument was not provided: {}", id));
}

std::optional<std::string> optional_text(Matches& matches, std::string_view id) { return matches.take_value(id); }

core::Result<std::string> required_text(Matches& matches, std::string_view id) {
    std::optional<std::string> value = optional_text(matches, id);
    if (!value)
        return missing_argument(id);
    return std::move(*value);
}

template <class T>
std::optional<T> optional_number(const Matches& matches, std::string_view id) {
    std::optional<std::uint64_t> number = matches.number(id);
    if (!number) {
        if (matches.value(id))
            definition_mismatch(id, "the value was not read as a number");
        return std::nullopt;
    }
    if (*number > std::numeric_limits<T>::max())
        definition_mismatch(id, "the value does not fit the record's field");
    return T(*number);
}

template <class T>
core::Result<T> required_number(const Matches& matches, std::string_view id) {
    std::optional<T> number = optional_number<T>(matches, id);
    if (!number)
        return missing_argument(id);
    return *number;
}

// A choice's number is its position in the argument's value list, which is
// also the enumerator's code.
template <class E>
std::optional<E> optional_choice(const Matches& matches, std::string_view id, std::size_t choice_count) {
    std::optional<std::uint64_t> position = optional_number<std::uint64_t>(matches, id);
    if (!position)
        return std::nullopt;
    if (*position >= choice_count)
        definition_mismatch(id, "the value is not one of the record's choices");
    return E(*position);
}

core::Result<Render> render_from_matches(Matches& matches) {
    Render record;
    ZARN_TRY_ASSIGN(record.file, required_text(matches, "file"));
    ZARN_TRY_ASSIGN(record.output, required_text(matches, "output"));
    record.pages = optional_text(matches, "pages");
    ZARN_TRY_ASSIGN(record.dpi, required_number<std::uint32_t>(matches, "dpi"));
    return record;
}

core::Result<Fonts> fonts_from_matches(Matches& matches) {
    Fonts record;
    ZARN_TRY_ASSIGN(record.file, required_text(matches, "file"));
    record.output = optional_text(matches, "output");
    ZARN_TRY_ASSIGN(record.format, required_text(matches, "format"));
    record.trace = matches.flag("trace");
    record.audit = matches.flag("audit");
    return record;
}

core::Result<Tables> tables_from_matches(Matches& matches) {
    Tables record;
    ZARN_TRY_ASSIGN(record.file, required_text(matches, "file"));
    record.output = optional_text(matches, "output");
    return record;
}

core::Result<Inspect> inspect_from_matches(Matches& matches) {
    Inspect record;
    ZARN_TRY_ASSIGN(record.file, required_text(matches, "file"));
    record.full = matches.flag("full");
    return record;
}

core::Result<Images> images_from_matches(Matches& matches) {
    Images record;
    ZARN_TRY_ASSIGN(record.file, required_text(matches, "file"));
    record.output = optional_text(matches, "output");
    ZARN_TRY_ASSIGN(record.format, required_text(matches, "format"));
    record.extract = optional_text(matches, "extract");
    return record;
}

core::Result<Metadata> metadata_from_matches(Matches& matches) {
    Metadata record;
    ZARN_TRY_ASSIGN(record.file, required_text(matches, "file"));
    record.output = optional_text(matches, "output");
    ZARN_TRY_ASSIGN(record.format, required_text(matches, "format"));
    return record;
}

core::Result<Completions> completions_from_matches(Matches& matches) {
    std::optional<Shell> shell = optional_choice<Shell>(matches, "shell", shell_choices().size());
    if (!shell)
        return missing_argument("shell");
    return Completions{*shell};
}

core::Result<Features> features_from_matches(Matches& matches) {
    Features record;
    record.output = optional_text(matches, "output");
    record.json = matches.flag("json");
    ZARN_TRY_ASSIGN(record.format, required_text(matches, "format"));
    return record;
}

// Lifts a record's result into the Commands union.
template <class T>
core::Result<Commands> as_command(core::Result<T> record) {
    if (!record.ok())
        return std::move(record).error();
    return Commands{std::move(record).value()};
}

}  // namespace

std::string_view output_mode_value(OutputMode mode) {
    switch (mode) {
    case OutputMode::Text: return "text";
    case OutputMode::Json: return "json";
    case OutputMode::Jsonl: return "jsonl";
    case OutputMode::Tsv: return "tsv";
    case OutputMode::Markdown: return "markdown";
    case OutputMode::Chunks: return "chunks";
    }
    return "text";
}

std::string_view output_mode_title(OutputMode mode) {
    switch (mode) {
    case OutputMode::Text: return "Text";
    case OutputMode::Json: return "Json";
    case OutputMode::Jsonl: return "Jsonl";
    case OutputMode::Tsv: return "Tsv";
    case OutputMode::Markdown: return "Markdown";
    case OutputMode::Chunks: return "Chunks";
    }
    return "Text";
}

CommandSpec extract_args_augment(CommandSpec command) {
    std::vector<ArgSpec>& args = command.args;

    ArgSpec files = option("files", {}, 0, "FILES", ArgKind::Positional, ValueType::Text,
                           "Document path(s). Use - for stdin. Multiple files for batch extraction");
    files.multiple = true;
    args.push_back(std::move(files));

    args.push_back(with_choices(value_option("out", "out", 'O', "MODE", ValueType::Choice,
                                             "Output mode (text|json|jsonl|tsv|markdown|chunks). Default `text`",
                                             heading_output_mode),
                                output_mode_choices()));
    args.push_back(hidden(flag_option("json_shortcut", "json", 'j',
                                      "Shortcut for `--out json`. Hidden in `--help` to keep the canonical surface "
                                      "around `--out`; kept as a stable alias for muscle-memory CLI users and "
                                      "pre-existing pipelines")));
    args.push_back(hidden(flag_option("jsonl_shortcut", "jsonl", 'J', "Shortcut for `--out jsonl`")));
    args.push_back(
        hidden(flag_option("tsv_shortcut", "tables", 't', "Shortcut for `--out tsv`. (Tables-only output.)")));
    args.push_back(hidden(flag_option("markdown_shortcut", "markdown", 'm', "Shortcut for `--out markdown`")));
    args.push_back(with_choices(value_option("chunk_by", "chunk-by", 0, "STRATEGY", ValueType::Choice,
                                             "Chunk strategy when `--out chunks` (page|heading|section|size)",
                                             heading_output_mode),
                                chunk_by_choices()));
    ArgSpec chunk_size = value_option("chunk_size", "chunk-size", 0, "CHUNK_SIZE", ValueType::U64,
                                      "Chunk size in chars when `--chunk-by size` (default 2000)", heading_output_mode);
    chunk_size.default_text = numeric_defaults().chunk_size;
    args.push_back(std::move(chunk_size));

    args.push_back(value_option("pages", "pages", 'p', "PAGES", ValueType::Text,
                                R"(Page range (e.g., "1-5", "3,7,9-12"))", heading_filter));
    args.push_back(value_option("input_format", "input-format", 'F', "INPUT_FORMAT", ValueType::Text,
                                "Force input format (pdf, docx, xlsx, pptx, doc, xls, ppt, odt, ods, odp, rtf, md). "
                                "Renamed from `--format` to disambiguate from `--out`",
                                heading_filter));
    args.push_back(value_option("password", "password", 0, "PASSWORD", ValueType::Text,
                                "Document password (encrypted PDF)", heading_filter));

    args.push_back(value_option("ocr", "ocr", 0, "OCR", ValueType::Text, "OCR hook command", heading_hooks));
    ArgSpec hook = value_option("hook", "hook", 0, "HOOK", ValueType::Text, "Post-processing hook (repeatable)",
                                heading_hooks);
    hook.kind = ArgKind::Repeatable;
    args.push_back(std::move(hook));
    args.push_back(flag_option("ocr_all", "ocr-all", 0, "OCR all pages, not just textless ones", heading_hooks));
    args.push_back(value_option("hook_image_dir", "hook-image-dir", 0, "HOOK_IMAGE_DIR", ValueType::Path,
                                "Directory for page images passed to hooks", heading_hooks));
    args.push_back(value_option("hook_timeout", "hook-timeout", 0, "HOOK_TIMEOUT", ValueType::U64,
                                "Per-page hook timeout in seconds (default: 60)", heading_hooks));

    args.push_back(value_option("max_file_size", "max-file-size", 0, "MAX_FILE_SIZE", ValueType::Size,
                                R"(Maximum file size (e.g., "256mb", "1gb", "4096"))", heading_limits));
    args.push_back(value_option("max_pages", "max-pages", 0, "MAX_PAGES", ValueType::U64,
                                "Maximum pages/sheets/slides to extract", heading_limits));
    args.push_back(
        flag_option("no_tables", "no-tables", 0, "Skip table detection (PDF only, ~16% faster)", heading_limits));
    args.push_back(flag_option("no_images", "no-images", 0,
                               "Skip image extraction (PDF only, ~19% faster). Disables in-parser image decoding "
                               "entirely. Use `zarn images <file>` (subcommand) when you want to dump embedded images",
                               heading_limits));

    args.push_back(flag_option("no_presentation", "no-presentation", 0, "Omit presentation overlay from JSON/JSONL",
                               heading_formatting));
    args.push_back(flag_option("raw_spans", "raw-spans", 0, "Include raw positioned spans in JSON output",
                               heading_formatting));
    args.push_back(flag_option("pretty", "pretty", 0, "Pretty-print JSON output", heading_formatting));
    args.push_back(value_option("output", "output", 'o', "OUTPUT", ValueType::Path, "Output file (default: stdout)",
                                heading_formatting));
    args.push_back(value_option("image_dir", "image-dir", 0, "IMAGE_DIR", ValueType::Path,
                                "Output directory for `--out chunks` images / `images` subcommand dumps (default: "
                                "current directory)",
                                heading_formatting));

    args.push_back(flag_option("quiet", "quiet", 'q',
                               "No-op kept for backwards compatibility. zarn is silent on stderr by default; `--quiet` "
                               "is implicit. Pass `-v` to opt back in",
                               heading_misc));
    ArgSpec verbose = flag_option(
        "verbose", "verbose", 'v',
        "Show diagnostic warnings on stderr. Pass `-v` once for warnings (font fallbacks, recovered xref, "
        "table-detection skips), `-vv` for warnings + info-level progress (per-font ToUnicode loads, per-page "
        "reading-order tier). Repeated identical messages are deduplicated",
        heading_misc);
    verbose.kind = ArgKind::Count;
    args.push_back(std::move(verbose));
    ArgSpec errors = with_choices(
        value_option("errors", "errors", 0, "FORMAT", ValueType::Choice,
                     R"(Error output format on stderr: `human` (default) or `json`. The JSON form emits one object per line (`{"code","message","context"}`) so agents grep-ing under `2>&1` can recover the structured error without parsing the human prose. The error-code strings are part of the agent contract)",
                     heading_formatting),
        error_format_choices());
    errors.default_text = "human";
    args.push_back(std::move(errors));

    ArgSpec jobs = value_option("jobs", "jobs", 0, "JOBS", ValueType::U16,
                                "Number of parallel in-process extraction threads", heading_misc);
    jobs.long_help =
        "Number of parallel in-process extraction threads.\n"
        "\n"
        "Throughput peaks at around 16 jobs; beyond that, in-process parallelism loses to cache and "
        "memory-bandwidth contention rather than gaining extraction speed. For larger fan-out use `--processes`, "
        "which runs separate worker processes. Mutually exclusive with `--processes`.";
    jobs.default_text = numeric_defaults().jobs;
    jobs.conflicts = {"processes"};
    args.push_back(std::move(jobs));
    ArgSpec processes = value_option("processes", "processes", 0, "PROCESSES", ValueType::U16,
                                     "Number of subprocess workers for batch extraction", heading_misc);
    processes.long_help =
        "Number of subprocess workers for batch extraction.\n"
        "\n"
        "Spawns N child `zarn` processes via fork+exec; each child processes a disjoint slice of the input files. "
        "The kernel reclaims every page when each child exits, so this is the canonical pattern for "
        "very-large-corpus batches that otherwise hit the in-process scaling cliff. Mutually exclusive with "
        "`--jobs`.";
    processes.conflicts = {"jobs"};
    args.push_back(std::move(processes));
    return command;
}

CommandSpec define_subcommands(CommandSpec root) {
    CommandSpec extract = extract_args_augment(subcommand("extract", {}));
    extract.about =
        "Extract text, tables, images, and metadata from a document. Same behaviour as the bare-file invocation; "
        "kept as an explicit subcommand for scripts that prefer unambiguous CLI shapes";
    root.subcommands.push_back(std::move(extract));

    CommandSpec render = subcommand("render", "Render document pages to PNG images on disk");
    render.args.push_back(file_positional());
    ArgSpec render_output = value_option("output", "output", 'o', "DIR", ValueType::Path,
                                         "Output directory. Created if missing");
    render_output.required = true;
    render.args.push_back(std::move(render_output));
    render.args.push_back(value_option("pages", "pages", 'p', "PAGES", ValueType::Text,
                                       R"(Page range (e.g. "1-5", "3,7,9-12"). Renders every page when omitted)"));
    ArgSpec dpi = value_option("dpi", "dpi", 0, "DPI", ValueType::U32, "Render DPI");
    dpi.default_text = numeric_defaults().dpi;
    render.args.push_back(std::move(dpi));
    root.subcommands.push_back(std::move(render));

    const std::string fonts_about =
        "List fonts referenced by a document with their FontResolution (Exact / Substituted / SyntheticFallback)";
    CommandSpec fonts =
        subcommand("fonts", fonts_about,
                   fonts_about +
                       ".\n\nDefault mode is the lighter release-facing report (per-font resolution + page coverage). "
                       "With `--audit`, runs the full corpus-style audit (the `audit-fonts` subcommand body): "
                       "missing-glyph probe + corpus-level summary ratios.");
    fonts.args.push_back(file_positional());
    fonts.args.push_back(report_output("Write the report here instead of stdout"));
    fonts.args.push_back(report_format("json", "Output format: `json` (default) or `text`"));
    fonts.args.push_back(flag_option(
        "trace", "trace", 0,
        "Emit the per-font routing chain (subset-prefix strip, tier1 name match, Unicode sniff, fallback reason, "
        "final resolution) alongside each entry. Useful when auditing why a specific font ended up substituted. "
        "Ignored under `--audit`"));
    fonts.args.push_back(flag_option("audit", "audit", 0,
                                     "Run the full corpus-style font-resolution audit (replaces the `audit-fonts` "
                                     "subcommand). Slower; emits more detail"));
    root.subcommands.push_back(std::move(fonts));

    CommandSpec tables = subcommand("tables",
                                    "Extract tables only, defaulting to TSV. Equivalent to `zarn extract --out tsv "
                                    "<file>`; the subcommand is the discoverability win for users who already know "
                                    "they want tables");
    tables.args.push_back(file_positional());
    tables.args.push_back(report_output("Write the report here instead of stdout"));
    root.subcommands.push_back(std::move(tables));

    const std::string inspect_about =
        "Quickly probe a document for shape signals (format, page count, has-text, likely-scanned, has-tables, "
        "has-encryption, font resolution counts) without doing a full extraction";
    CommandSpec inspect = subcommand("inspect", inspect_about, inspect_about + ".");
    inspect.args.push_back(file_positional());
    inspect.args.push_back(flag_option("full", "full", 0,
                                       "Force a complete scan instead of the default sampled mode. Sampled mode looks "
                                       "at 5 pages spread across the document; `--full` walks every page"));
    root.subcommands.push_back(std::move(inspect));

    CommandSpec images = subcommand("images",
                                    "List images embedded in a document (filter, dimensions, bits-per-component, byte "
                                    "size). With `--extract`, dump each image to disk using the native format's file "
                                    "extension");
    images.args.push_back(file_positional());
    images.args.push_back(report_output("Write the listing here instead of stdout"));
    images.args.push_back(report_format("json", "Listing format: `json` (default) or `text`"));
    images.args.push_back(
        value_option("extract", "extract", 0, "DIR", ValueType::Path, "Dump each image to this directory"));
    root.subcommands.push_back(std::move(images));

    CommandSpec metadata = subcommand("metadata",
                                      "Emit structured document metadata as JSON (title, author, creator, producer, "
                                      "creation/modification dates, page count, and extended properties)");
    metadata.args.push_back(file_positional());
    metadata.args.push_back(report_output("Write the report here instead of stdout"));
    metadata.args.push_back(report_format("json", "Output format: `json` (default) or `text`"));
    root.subcommands.push_back(std::move(metadata));

    CommandSpec completions = subcommand("completions",
                                         "Emit a shell completion script on stdout. Hidden from the top-level "
                                         "`--help` listing; reachable via `zarn completions --help`");
    completions.hidden = true;
    ArgSpec shell = option("shell", {}, 0, "SHELL", ArgKind::Positional, ValueType::Choice,
                           "Target shell: bash, zsh, fish, elvish, powershell");
    shell.choices = shell_choices();
    shell.required = true;
    completions.args.push_back(std::move(shell));
    root.subcommands.push_back(std::move(completions));

    CommandSpec mangen = subcommand("mangen",
                                    "Emit a roff-formatted man page for `zarn(1)` on stdout. Redirect into your `man` "
                                    "path or pipe through `man -l -` to read. Hidden from the top-level `--help` "
                                    "listing");
    mangen.hidden = true;
    root.subcommands.push_back(std::move(mangen));

    CommandSpec features = subcommand(
        "features",
        "Print the compile-time feature report for this `zarn` binary (tier1 font bundles, CJK fallback, own JBIG2 "
        "decoder, etc.). It tells a feature that was left out when this binary was built apart from one that is "
        "present but misconfigured at run time");
    features.args.push_back(report_output("Write the report here instead of stdout"));
    ArgSpec json = hidden(flag_option("json", "json", 0,
                                      "Deprecated shortcut for `--format json`. Hidden from --help; still honoured for "
                                      "scripts that picked it up before `--format` landed. Prefer `--format json` in "
                                      "new code"));
    json.conflicts = {"format"};
    features.args.push_back(std::move(json));
    features.args.push_back(report_format("text", "Output format: `text` (default) or `json`"));
    root.subcommands.push_back(std::move(features));
    return root;
}

CommandSpec build_cli_command() {
    CommandSpec root;
    root.name = std::string(program_name);
    root = define_subcommands(std::move(root));
    root = extract_args_augment(std::move(root));
    root.about = std::string(program_about);
    root.long_about.clear();
    root.version = version_text();
    root.args_conflict_with_subcommands = true;
    return root;
}

core::Result<ExtractArgs> extract_args_from_matches(Matches& matches) {
    ExtractArgs args;
    args.files = matches.take_values("files");
    args.out = optional_choice<OutputMode>(matches, "out", output_mode_choices().size());
    args.json_shortcut = matches.flag("json_shortcut");
    args.jsonl_shortcut = matches.flag("jsonl_shortcut");
    args.tsv_shortcut = matches.flag("tsv_shortcut");
    args.markdown_shortcut = matches.flag("markdown_shortcut");
    args.chunk_by = optional_choice<ChunkBy>(matches, "chunk_by", chunk_by_choices().size());
    ZARN_TRY_ASSIGN(args.chunk_size, required_number<std::uint64_t>(matches, "chunk_size"));
    args.pages = optional_text(matches, "pages");
    args.input_format = optional_text(matches, "input_format");
    args.password = optional_text(matches, "password");
    args.ocr = optional_text(matches, "ocr");
    args.hook = matches.take_values("hook");
    args.ocr_all = matches.flag("ocr_all");
    args.hook_image_dir = optional_text(matches, "hook_image_dir");
    args.hook_timeout = optional_number<std::uint64_t>(matches, "hook_timeout");
    args.max_file_size = optional_number<std::uint64_t>(matches, "max_file_size");
    args.max_pages = optional_number<std::uint64_t>(matches, "max_pages");
    args.no_tables = matches.flag("no_tables");
    args.no_images = matches.flag("no_images");
    args.no_presentation = matches.flag("no_presentation");
    args.raw_spans = matches.flag("raw_spans");
    args.pretty = matches.flag("pretty");
    args.output = optional_text(matches, "output");
    args.image_dir = optional_text(matches, "image_dir");
    args.quiet = matches.flag("quiet");
    args.verbose = std::uint8_t(std::min<std::uint32_t>(matches.count("verbose"), 255));
    std::optional<ErrorFormat> errors = optional_choice<ErrorFormat>(matches, "errors", error_format_choices().size());
    if (!errors)
        return missing_argument("errors");
    args.errors = *errors;
    ZARN_TRY_ASSIGN(args.jobs, required_number<std::uint16_t>(matches, "jobs"));
    args.processes = optional_number<std::uint16_t>(matches, "processes");
    return args;
}

core::Result<Commands> command_from_matches(std::string_view name, Matches& matches) {
    if (name == "extract")
        return as_command(extract_args_from_matches(matches));
    if (name == "render")
        return as_command(render_from_matches(matches));
    if (name == "fonts")
        return as_command(fonts_from_matches(matches));
    if (name == "tables")
        return as_command(tables_from_matches(matches));
    if (name == "inspect")
        return as_command(inspect_from_matches(matches));
    if (name == "images")
        return as_command(images_from_matches(matches));
    if (name == "metadata")
        return as_command(metadata_from_matches(matches));
    if (name == "completions")
        return as_command(completions_from_matches(matches));
    if (name == "mangen")
        return Commands{Mangen{}};
    if (name == "features")
        return as_command(features_from_matches(matches));
    return core::Error(core::format("unknown subcommand '{}'", name));
}

}  // namespace zarn::app::cli
