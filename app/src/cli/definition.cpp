/*
 * Describes the command line as a tree of CommandSpec and ArgSpec values, and turns the Matches of
 * a parse back into typed records. The two halves meet only through argument ids and command names
 * written as strings, so a change to one side needs the same change on the other.
 * build_cli_command gives the whole tree and build_cli_outline a light one for plain runs. After a
 * parse, command_from_matches picks the record reader by subcommand name, while
 * extract_args_from_matches reads the extraction options. A required value that is absent comes
 * back as an error, whereas a value the record cannot hold aborts the process.
 */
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
    // Each default must fit the type its reader asks for: 1 is read back as std::uint16_t for
    // jobs, 2000 as std::uint64_t for chunk_size and 300 as std::uint32_t for dpi. A default
    // beyond that range would end in definition_mismatch on a run that does not give the option.
    std::string jobs = std::to_string(1);
    std::string chunk_size = std::to_string(2000);
    std::string dpi = std::to_string(300);
};

const NumericDefaults& numeric_defaults() {
    // A function-local static is initialised once even when several threads arrive together, and
    // it lives until the program ends, so the returned reference can be kept.
    static const NumericDefaults defaults;
    return defaults;
}

// Base of the other argument builders. Fields it does not set, such as heading, required,
// multiple, default_text and conflicts, keep ArgSpec's own initial values until a caller changes
// them. An empty long_name and a short_name of 0 stand for no such spelling, as with positionals.
// The id is what the record readers look up and may differ from the spelling: `--tables` has the
// id "tsv_shortcut".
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

// The heading is copied into the argument, so the view need not outlive the call. Subcommands
// other than extract leave it empty, since only the extraction options are grouped under headings.
ArgSpec value_option(std::string id, std::string long_name, char short_name, std::string value_name, ValueType type,
                     std::string help, std::string_view heading = {}) {
    ArgSpec arg = option(std::move(id), std::move(long_name), short_name, std::move(value_name), ArgKind::Value, type,
                         std::move(help));
    arg.heading = std::string(heading);
    return arg;
}

// A flag has an empty value name and is read with matches.flag, so the Text type passed on here is
// a filler that no record reader looks at.
ArgSpec flag_option(std::string id, std::string long_name, char short_name, std::string help,
                    std::string_view heading = {}) {
    ArgSpec arg = option(std::move(id), std::move(long_name), short_name, {}, ArgKind::Flag, ValueType::Text,
                         std::move(help));
    arg.heading = std::string(heading);
    return arg;
}

// The six commands that work on one document share this, and their readers all ask for the id
// "file" through required_text. Extraction has its own positional, "files", which takes several
// and may be left out.
ArgSpec file_positional() {
    ArgSpec arg = option("file", {}, 0, "FILE", ArgKind::Positional, ValueType::Path, "Input document");
    arg.required = true;
    return arg;
}

// Not required: when it is left out the record's output is nullopt, which the help texts describe
// as standard output. The render command defines its own output option because there it names a
// directory and must be given.
ArgSpec report_output(std::string help) {
    return value_option("output", "output", 'o', "FILE", ValueType::Path, std::move(help));
}

// The same option as extraction's --password, for the commands that open a
// document.
ArgSpec password_option() {
    return value_option("password", "password", 0, "PASSWORD", ValueType::Text, "Password of an encrypted PDF");
}

// The type stays Text, so the record carries the word itself and not a choice's position. The
// default matters to the readers: they fetch "format" with required_text, which would fail on a
// run without `--format` if there were no default.
ArgSpec report_format(std::string default_value, std::string help) {
    ArgSpec arg = value_option("format", "format", 0, "FORMAT", ValueType::Text, std::move(help));
    arg.default_text = std::move(default_value);
    return arg;
}

// Overwrites whatever type the argument was built with, so the type and the list cannot disagree.
// The order of the list carries meaning, because the readers turn a value's position in it into an
// enumerator.
ArgSpec with_choices(ArgSpec arg, std::vector<Choice> choices) {
    arg.type = ValueType::Choice;
    arg.choices = std::move(choices);
    return arg;
}

// Only marks the argument. It stays in the definition and its reader still fetches it, as
// features_from_matches does with "json".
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

// The order must be that of OutputMode, because optional_choice casts the position: "markdown" is
// at position 4 and becomes OutputMode(4). The words must also stay equal to those
// output_mode_value returns. Inserting an entry in the middle without the same change to the enum
// would silently shift every later mode.
std::vector<Choice> output_mode_choices() {
    return {
        {"text", "Plain text (the default)"},
        {"json", "The whole document as one JSON object"},
        {"jsonl", "JSON Lines: for each document a header line, one line per top-level block and a footer line"},
        {"tsv", "The tables only, as tab-separated values"},
        {"markdown", "Markdown, each block after a comment that cites its page"},
        {"chunks", "JSON Lines of text chunks with citations, for retrieval (needs `--chunk-by`)"},
    };
}

// Follows the order of ChunkBy for the same reason as the output modes: "size" is at position 3
// and is read as ChunkBy(3). The list serves both the definition and the bounds check in
// extract_args_from_matches.
std::vector<Choice> chunk_by_choices() {
    return {
        {"page", "One chunk per page"},
        {"heading", "One chunk for the content under each heading, of any level"},
        {"section", "One chunk for the content under each level-1 heading"},
        {"size", "Whole blocks packed into chunks of at most `--chunk-size` characters"},
    };
}

// Follows the order of ErrorFormat. The word "human" is also the default text of `--errors`, so
// renaming it here means renaming it there.
std::vector<Choice> error_format_choices() {
    return {
        {"human", "Lines such as `zarn: <message> (<file>)` (the default)"},
        {"json", R"(One JSON object per line: `{"code":"E_PARSE_ERROR","context":"<file>","message":"..."}`)"},
    };
}

// The order of Shell's enumerators.
std::vector<Choice> shell_choices() { return {{"bash", {}}, {"elvish", {}}, {"fish", {}}, {"powershell", {}}, {"zsh", {}}}; }

// For contradictions between the definition and the readers, not for user mistakes, which travel
// as core::Error. Being noreturn, it lets callers such as optional_number go on after the check
// without a return of their own. The message names the argument by its id, for example `jobs`.
[[noreturn]] void definition_mismatch(std::string_view id, std::string_view reason) {
    std::string text = core::format("Mismatch between definition and access of `{}`. {}\n", id, reason);
    // Nothing can be reported upwards from here: the definition and the
    // record disagree, which no input can cause.
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
    // abort ends the process with SIGABRT and runs no destructors or exit handlers, so the message
    // is written straight to the descriptor beforehand and not left in a buffer.
    std::abort();
}

// Names the argument by its id, not by its spelling on the command line, so a missing chunk size
// reads "chunk_size" and not "--chunk-size".
core::Error missing_argument(std::string_view id) {
    return core::Error(core::format("the following required argument was not provided: {}", id));
}

// take_value needs a mutable Matches, which is why the record readers take theirs by non-const
// reference. Each reader asks for an id once, so none of them relies on the value still being
// there after it was taken.
std::optional<std::string> optional_text(Matches& matches, std::string_view id) { return matches.take_value(id); }

core::Result<std::string> required_text(Matches& matches, std::string_view id) {
    std::optional<std::string> value = optional_text(matches, id);
    if (!value)
        return missing_argument(id);
    // The move is needed: `*value` is not the name of a local variable, so a plain return would
    // copy the string into the result.
    return std::move(*value);
}

// Tells three cases apart: an absent option gives nullopt, a number that fits T is returned, and
// anything else is a contradiction that aborts. T is meant to be an unsigned type, as the limit is
// compared with a std::uint64_t. With std::uint16_t, 65535 is returned and 65536 aborts.
template <class T>
std::optional<T> optional_number(const Matches& matches, std::string_view id) {
    std::optional<std::uint64_t> number = matches.number(id);
    if (!number) {
        // A text without a number means that the definition gave this id a type that is not
        // numeric. Returning nullopt here would make an option the user did give look as if it had
        // been left out.
        if (matches.value(id))
            definition_mismatch(id, "the value was not read as a number");
        return std::nullopt;
    }
    // The comparison is made in 64 bits, before any narrowing. Without it, 70000 read as
    // std::uint16_t would quietly become 4464.
    if (*number > std::numeric_limits<T>::max())
        definition_mismatch(id, "the value does not fit the record's field");
    return T(*number);
}

// Absence is an ordinary error here. The ids read this way, chunk_size, dpi and jobs, all carry a
// default_text, so the error shows up when a definition loses its default.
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
    // Read as the full 64 bits, so that an overly large position reaches the check below and is
    // not cut down to a valid one.
    std::optional<std::uint64_t> position = optional_number<std::uint64_t>(matches, id);
    if (!position)
        return std::nullopt;
    // The count comes from the same function that filled the argument's choices, so with six
    // output modes positions 0 to 5 pass and 6 aborts. It is checked against the list alone;
    // keeping the list as long as the enum, and in its order, is up to whoever edits either.
    if (*position >= choice_count)
        definition_mismatch(id, "the value is not one of the record's choices");
    return E(*position);
}

// Reads in the order of the definition, and the first required value that is missing ends the
// reading with its error. The page list stays text here, and nullopt stands for all pages.
core::Result<Render> render_from_matches(Matches& matches) {
    Render record;
    ZARN_TRY_ASSIGN(record.file, required_text(matches, "file"));
    ZARN_TRY_ASSIGN(record.output, required_text(matches, "output"));
    record.pages = optional_text(matches, "pages");
    ZARN_TRY_ASSIGN(record.dpi, required_number<std::uint32_t>(matches, "dpi"));
    record.password = optional_text(matches, "password");
    return record;
}

// Copies `--trace` and `--audit` independently. That audit outranks trace is stated in the help
// only, so whoever uses the record has to apply it.
core::Result<Fonts> fonts_from_matches(Matches& matches) {
    Fonts record;
    ZARN_TRY_ASSIGN(record.file, required_text(matches, "file"));
    record.output = optional_text(matches, "output");
    ZARN_TRY_ASSIGN(record.format, required_text(matches, "format"));
    record.trace = matches.flag("trace");
    record.audit = matches.flag("audit");
    record.password = optional_text(matches, "password");
    return record;
}

core::Result<Tables> tables_from_matches(Matches& matches) {
    Tables record;
    ZARN_TRY_ASSIGN(record.file, required_text(matches, "file"));
    record.output = optional_text(matches, "output");
    record.pages = optional_text(matches, "pages");
    record.password = optional_text(matches, "password");
    return record;
}

// Reads just the three ids its command defines. There is no output or format to fetch, since
// inspect offers neither option.
core::Result<Inspect> inspect_from_matches(Matches& matches) {
    Inspect record;
    ZARN_TRY_ASSIGN(record.file, required_text(matches, "file"));
    record.full = matches.flag("full");
    record.password = optional_text(matches, "password");
    return record;
}

// output and extract are separate targets: the first is a file for the listing, the second a
// directory for the image files, and either may be nullopt without the other.
core::Result<Images> images_from_matches(Matches& matches) {
    Images record;
    ZARN_TRY_ASSIGN(record.file, required_text(matches, "file"));
    record.output = optional_text(matches, "output");
    ZARN_TRY_ASSIGN(record.format, required_text(matches, "format"));
    record.extract = optional_text(matches, "extract");
    record.password = optional_text(matches, "password");
    return record;
}

core::Result<Metadata> metadata_from_matches(Matches& matches) {
    Metadata record;
    ZARN_TRY_ASSIGN(record.file, required_text(matches, "file"));
    record.output = optional_text(matches, "output");
    ZARN_TRY_ASSIGN(record.format, required_text(matches, "format"));
    record.password = optional_text(matches, "password");
    return record;
}

// The position becomes a Shell directly: "bash" is 0 and "zsh" is 4, matching Shell::Bash to
// Shell::Zsh. The positional is marked required, so the error below is a second line of defence
// after the parser.
core::Result<Completions> completions_from_matches(Matches& matches) {
    std::optional<Shell> shell = optional_choice<Shell>(matches, "shell", shell_choices().size());
    if (!shell)
        return missing_argument("shell");
    return Completions{*shell};
}

// With `--json` alone, format still holds its default "text", as the two options exclude each
// other. A user of the record must therefore look at json before format.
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
    // An error keeps its message on the way through. The value is taken only after ok() has held,
    // and both are moved out, as the record is not needed again.
    if (!record.ok())
        return std::move(record).error();
    return Commands{std::move(record).value()};
}

}  // namespace

// The inverse of reading `--out`: it returns the same words as output_mode_choices. The views
// point at string literals, so they stay valid for the whole run. The switch has no default case,
// which lets a compiler warn when a new enumerator is not handled.
std::string_view output_mode_value(OutputMode mode) {
    switch (mode) {
    case OutputMode::Text: return "text";
    case OutputMode::Json: return "json";
    case OutputMode::Jsonl: return "jsonl";
    case OutputMode::Tsv: return "tsv";
    case OutputMode::Markdown: return "markdown";
    case OutputMode::Chunks: return "chunks";
    }
    // Reached only by a value outside the enumerators, which a cast from a number can produce; it
    // is then treated as text.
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

// Adds the extraction options to any command. The root of both trees and the extract subcommand go
// through it, so giving files with or without the word `extract` accepts the same options.
// extract_args_from_matches reads the ids set here, and an option added here has no effect on the
// record until it is read there too.
CommandSpec extract_args_augment(CommandSpec command) {
    std::vector<ArgSpec>& args = command.args;

    // Not marked required, so a command line without files still parses and gives an empty list.
    // The type is Text because `-` is a valid entry that names no file.
    ArgSpec files = option("files", {}, 0, "FILES", ArgKind::Positional, ValueType::Text,
                           "Documents to read; - reads standard input. Several files are extracted in turn, "
                           "their outputs following one another in the order given");
    files.multiple = true;
    args.push_back(std::move(files));

    // There is no default_text, though the help names text as the default. An omitted `--out` thus
    // stays nullopt in the record and can be told apart from an explicit `--out text`, which
    // matters beside the shortcut flags that follow.
    args.push_back(with_choices(value_option("out", "out", 'O', "MODE", ValueType::Choice,
                                             "What to write: text, json, jsonl, tsv, markdown or chunks (default text)",
                                             heading_output_mode),
                                output_mode_choices()));
    // The four shortcuts are flags of their own, with ids ending in _shortcut. They are not folded
    // into "out" at this stage: the record carries all five, and no conflicts are declared between
    // them here.
    args.push_back(flag_option("json_shortcut", "json", 'j', "Same as `--out json`", heading_output_mode));
    args.push_back(flag_option("jsonl_shortcut", "jsonl", 'J', "Same as `--out jsonl`", heading_output_mode));
    args.push_back(flag_option("tsv_shortcut", "tables", 't', "Same as `--out tsv`", heading_output_mode));
    args.push_back(flag_option("markdown_shortcut", "markdown", 'm', "Same as `--out markdown`", heading_output_mode));
    args.push_back(with_choices(value_option("chunk_by", "chunk-by", 0, "STRATEGY", ValueType::Choice,
                                             "How `--out chunks` cuts documents: page, heading, section or size",
                                             heading_output_mode),
                                chunk_by_choices()));
    ArgSpec chunk_size = value_option("chunk_size", "chunk-size", 0, "CHUNK_SIZE", ValueType::U64,
                                      "Most characters in a chunk with `--chunk-by size`; a longer block is "
                                      "a chunk of its own",
                                      heading_output_mode);
    // chunk_size is a plain number in the record, not an optional, so the default has to be filled
    // in even when the mode is not chunks.
    chunk_size.default_text = numeric_defaults().chunk_size;
    args.push_back(std::move(chunk_size));

    args.push_back(value_option("pages", "pages", 'p', "PAGES", ValueType::Text,
                                R"(Pages to read, counting from 1: numbers and ranges joined by commas, such as )"
                                R"("1-5" or "3,7,9-12". Sheets of workbooks and slides of presentations count )"
                                R"(as pages)",
                                heading_filter));
    args.push_back(value_option("input_format", "input-format", 'F', "INPUT_FORMAT", ValueType::Text,
                                "Read the inputs as this format instead of detecting it: pdf, docx, xlsx, pptx, doc, "
                                "xls, ppt, odt, ods, odp, rtf or md",
                                heading_filter));
    args.push_back(value_option("password", "password", 0, "PASSWORD", ValueType::Text,
                                "Password of an encrypted PDF", heading_filter));

    args.push_back(value_option("ocr", "ocr", 0, "OCR", ValueType::Text,
                                "OCR program to run over each document's pages with fewer than 10 words of text. "
                                "It is started once per document and answers in JSON lines on its standard output; "
                                "the command is split at spaces, without shell quoting",
                                heading_hooks));
    ArgSpec hook = value_option("hook", "hook", 0, "HOOK", ValueType::Text,
                                "Program to run over each document before it is written, like `--ocr`; its first "
                                "line says whether it does OCR, layout or annotation. May be given more than once",
                                heading_hooks);
    // Replaces the Value kind set by value_option. The reader collects the hooks with take_values,
    // so the record holds a list, whereas `--ocr` is a single optional text.
    hook.kind = ArgKind::Repeatable;
    args.push_back(std::move(hook));
    args.push_back(flag_option("ocr_all", "ocr-all", 0, "Send every page to OCR, not only pages with little text",
                               heading_hooks));
    args.push_back(value_option("hook_image_dir", "hook-image-dir", 0, "HOOK_IMAGE_DIR", ValueType::Path,
                                "Directory of page images (page-0.png, page-1.png, ...) to give hooks that ask for "
                                "them, instead of rendering the pages",
                                heading_hooks));
    // An omitted timeout reaches the record as nullopt. Unlike the chunk size, the 60 seconds are
    // stated here in the help alone, so the text must be kept in step with the value used when the
    // option is absent.
    args.push_back(value_option("hook_timeout", "hook-timeout", 0, "HOOK_TIMEOUT", ValueType::U64,
                                "Seconds to wait for a hook's answer about each page (default 60)",
                                heading_hooks));

    // Left without a default_text on purpose of its reader: nullopt shows that the user gave no
    // limit, which leaves room for the environment variable named in the help. A filled-in default
    // would look like a limit given on the command line. The same holds for max_pages.
    args.push_back(value_option("max_file_size", "max-file-size", 0, "MAX_FILE_SIZE", ValueType::Size,
                                R"(Refuse inputs larger than this, such as "256mb", "1gb" or "4096" bytes (default )"
                                R"(ZARN_MAX_FILE_SIZE, else 256mb))",
                                heading_limits));
    args.push_back(value_option("max_pages", "max-pages", 0, "MAX_PAGES", ValueType::U64,
                                "Read at most this many pages, sheets or slides of a document (default "
                                "ZARN_MAX_PAGES, else 100000)",
                                heading_limits));
    args.push_back(
        flag_option("no_tables", "no-tables", 0, "Do not look for tables in PDF files, which is faster",
                    heading_limits));
    args.push_back(flag_option("no_images", "no-images", 0,
                               "Do not read the images of PDF files, which is faster; `zarn images` lists and writes "
                               "them",
                               heading_limits));

    args.push_back(flag_option("no_presentation", "no-presentation", 0,
                               "Leave out the layout (pages, positions, styling), relationships and interactions, "
                               "which is faster; JSON then has none, and other outputs name no pages",
                               heading_formatting));
    args.push_back(flag_option("raw_spans", "raw-spans", 0,
                               "With `--out json`, include the positioned text spans of each page",
                               heading_formatting));
    args.push_back(flag_option("pretty", "pretty", 0, "Indent JSON output (the default when it goes to a terminal)",
                               heading_formatting));
    args.push_back(value_option("output", "output", 'o', "OUTPUT", ValueType::Path,
                                "Write to this file instead of standard output; it must not be one of the inputs",
                                heading_formatting));
    args.push_back(value_option("image_dir", "image-dir", 0, "IMAGE_DIR", ValueType::Path,
                                "With `--out markdown` or `--out chunks`, also write the pictures the documents show "
                                "into this directory (made if missing), as the image-N files Markdown links to",
                                heading_formatting));

    args.push_back(flag_option("quiet", "quiet", 'q',
                               "Print no warnings, even with `-v`, and no notes on running threads or processes; "
                               "errors are still printed",
                               heading_misc));
    ArgSpec verbose = flag_option(
        "verbose", "verbose", 'v',
        "Print each document's warnings on standard error, such as fonts replaced or damage repaired; `-vv` "
        "also prints notes on how it was read. A message repeated on several pages is printed once",
        heading_misc);
    // Replaces the Flag kind, so that repeated use adds up: `-vv` is read as 2 through
    // matches.count.
    verbose.kind = ArgKind::Count;
    args.push_back(std::move(verbose));
    ArgSpec errors = with_choices(
        value_option("errors", "errors", 0, "FORMAT", ValueType::Choice,
                     "How errors are written on standard error: as human-readable lines or as JSON objects with a "
                     "stable code (E_PARSE_ERROR, ...) that scripts can test",
                     heading_formatting),
        error_format_choices());
    // Must be one of the names in error_format_choices. It spares extract_args_from_matches the
    // missing case, since the record's errors field is not optional.
    errors.default_text = "human";
    args.push_back(std::move(errors));

    ArgSpec jobs = value_option("jobs", "jobs", 0, "JOBS", ValueType::U16,
                                "Extract this many files at a time, on threads", heading_misc);
    jobs.long_help =
        "Extract this many files at a time, on threads.\n"
        "\n"
        "Used when there are two or more files and none is read from standard input; outputs keep the order of "
        "the files. More than 16 threads rarely go faster, as they compete for memory, and draw a warning "
        "(silenced by `-q`); use `--processes` for more. Cannot be combined with `--processes`.";
    jobs.default_text = numeric_defaults().jobs;
    // The exclusion is declared on both options. Because jobs has a default, a run with
    // `--processes 4` still gives a record with jobs equal to 1 beside processes equal to 4, so it
    // is the presence of processes that tells which way was asked for.
    jobs.conflicts = {"processes"};
    args.push_back(std::move(jobs));
    ArgSpec processes = value_option("processes", "processes", 0, "PROCESSES", ValueType::U16,
                                     "Extract files in this many child processes", heading_misc);
    processes.long_help =
        "Extract files in this many child processes.\n"
        "\n"
        "The files are split into as many runs of consecutive files, each extracted by a `zarn` process of its "
        "own; outputs keep the order of the files. Used when there are two or more files and none is read from "
        "standard input. Each child gives all its memory back when it ends, which suits very large batches. "
        "Cannot be combined with `--jobs`.";
    processes.conflicts = {"jobs"};
    args.push_back(std::move(processes));
    return command;
}

// Adds ten subcommands. Their names, order and hidden marks are repeated in build_cli_outline, and
// their names again in command_from_matches, so a new command needs an entry in all three places.
// Each command is completed as a local and moved into the tree last, after which the local must
// not be used.
CommandSpec define_subcommands(CommandSpec root) {
    CommandSpec extract = extract_args_augment(subcommand("extract", {}));
    extract.about =
        "Extract text, tables, images and metadata from documents: the same as giving the files without a "
        "command";
    root.subcommands.push_back(std::move(extract));

    CommandSpec render = subcommand("render", "Render a document's pages to PNG images");
    render.args.push_back(file_positional());
    ArgSpec render_output = value_option("output", "output", 'o', "DIR", ValueType::Path,
                                         "Directory to write page-N.png into (N counting from 0); made if missing");
    // Makes the parser responsible for the directory; render_from_matches fetches it with
    // required_text and would otherwise report it as missing.
    render_output.required = true;
    render.args.push_back(std::move(render_output));
    render.args.push_back(value_option("pages", "pages", 'p', "PAGES", ValueType::Text,
                                       R"(Pages to render, counting from 1, such as "1-5" or "3,7,9-12"; all when )"
                                       R"(omitted)"));
    ArgSpec dpi = value_option("dpi", "dpi", 0, "DPI", ValueType::U32, "Resolution in dots per inch");
    dpi.default_text = numeric_defaults().dpi;
    render.args.push_back(std::move(dpi));
    render.args.push_back(password_option());
    root.subcommands.push_back(std::move(render));

    // Kept in a variable because it is both the short text and the start of the long one. It has
    // no closing full stop, which is why the long text goes on with one before its blank line.
    const std::string fonts_about =
        "List the fonts a document's text uses, how each was resolved (Exact, Substituted or SyntheticFallback), "
        "the spans and pages it covers and a sample of its text";
    CommandSpec fonts =
        subcommand("fonts", fonts_about,
                   fonts_about +
                       ".\n\nExact: the font's own program draws the text. Substituted: a built-in face of the "
                       "same kind stands in for it. SyntheticFallback: a generic face stands in. With `--audit`, "
                       "every character is also checked for a glyph, and the report lists the characters no font "
                       "can draw and how much of the text needed a fallback font.");
    fonts.args.push_back(file_positional());
    fonts.args.push_back(report_output("Write the report to this file instead of standard output"));
    fonts.args.push_back(report_format("json", "Report format: json or text"));
    fonts.args.push_back(flag_option(
        "trace", "trace", 0,
        "Also show how each font was matched to a face: its name without a subset prefix, the built-in face "
        "its name matches, the face guessed from its characters, the fallback taken and the result. Ignored "
        "with `--audit`"));
    fonts.args.push_back(flag_option("audit", "audit", 0,
                                     "Check every character for a glyph and report the characters no font can "
                                     "draw, with a summary of fallback use. Slower"));
    fonts.args.push_back(password_option());
    root.subcommands.push_back(std::move(fonts));

    CommandSpec tables = subcommand("tables",
                                    "Write a document's tables as tab-separated values: the same as `zarn --out tsv "
                                    "FILE`");
    tables.args.push_back(file_positional());
    tables.args.push_back(report_output("Write the tables to this file instead of standard output"));
    tables.args.push_back(value_option("pages", "pages", 'p', "PAGES", ValueType::Text,
                                       R"(Pages to read, counting from 1, such as "1-5" or "3,7,9-12"; all when )"
                                       R"(omitted)"));
    tables.args.push_back(password_option());
    root.subcommands.push_back(std::move(tables));

    const std::string inspect_about =
        "Probe a document without extracting it all: its format, page count, whether it has text, looks scanned, "
        "has tables or is encrypted, and how its fonts resolve, as JSON";
    CommandSpec inspect = subcommand("inspect", inspect_about, inspect_about + ".");
    inspect.args.push_back(file_positional());
    inspect.args.push_back(flag_option("full", "full", 0,
                                       "Probe every page, not a sample of five (the first, three in the middle and "
                                       "the last)"));
    inspect.args.push_back(password_option());
    root.subcommands.push_back(std::move(inspect));

    CommandSpec images = subcommand("images",
                                    "List a document's images: format, width, height, bits per component and "
                                    "stored size. With `--extract`, also write each one to a file");
    images.args.push_back(file_positional());
    images.args.push_back(report_output("Write the listing to this file instead of standard output"));
    images.args.push_back(report_format("json", "Listing format: json or text"));
    images.args.push_back(
        value_option("extract", "extract", 0, "DIR", ValueType::Path,
                     "Write each image's stored bytes to this directory (made if missing), as image-N with the "
                     "extension of its format"));
    images.args.push_back(password_option());
    root.subcommands.push_back(std::move(images));

    CommandSpec metadata = subcommand("metadata",
                                      "Print a document's metadata: title, author, subject, creator, producer, "
                                      "dates, page count and further properties");
    metadata.args.push_back(file_positional());
    metadata.args.push_back(report_output("Write the report to this file instead of standard output"));
    metadata.args.push_back(report_format("json", "Report format: json or text"));
    metadata.args.push_back(password_option());
    root.subcommands.push_back(std::move(metadata));

    CommandSpec completions = subcommand("completions",
                                         "Print a completion script for a shell to standard output");
    // Hidden commands are left out of the completion scripts and of the visible tree, but
    // command_from_matches still accepts their names.
    completions.hidden = true;
    // Built with option directly, as the other choice arguments are options with a value name and
    // this one is positional. The type is therefore given as Choice here, and the list is set by
    // hand.
    ArgSpec shell = option("shell", {}, 0, "SHELL", ArgKind::Positional, ValueType::Choice,
                           "The shell: bash, elvish, fish, powershell or zsh");
    shell.choices = shell_choices();
    shell.required = true;
    completions.args.push_back(std::move(shell));
    root.subcommands.push_back(std::move(completions));

    // Takes no arguments, so its branch in command_from_matches returns an empty record without
    // looking at the matches.
    CommandSpec mangen = subcommand("mangen",
                                    "Print the manual page, in roff, to standard output; read it with `zarn mangen "
                                    "| man -l -`");
    mangen.hidden = true;
    root.subcommands.push_back(std::move(mangen));

    CommandSpec features = subcommand(
        "features",
        "Show which optional parts this binary was built with (built-in fonts, CJK fonts, the JBIG2 decoder), "
        "telling a part left out of the build apart from one turned off at run time");
    features.args.push_back(report_output("Write the report to this file instead of standard output"));
    ArgSpec json = hidden(flag_option("json", "json", 0,
                                      "Same as `--format json`"));
    json.conflicts = {"format"};
    features.args.push_back(std::move(json));
    // The default here is text, while fonts, images and metadata default to json.
    features.args.push_back(report_format("text", "Report format: text or json"));
    root.subcommands.push_back(std::move(features));
    return root;
}

// The whole tree, with the options and help texts of every subcommand. The subcommands and the
// root's own options go into separate lists, so the order of the two calls does not matter. The
// root's settings must stay equal to those in build_cli_outline, or the same command line could be
// read differently by the two trees.
CommandSpec build_cli_command() {
    CommandSpec root;
    root.name = std::string(program_name);
    root = define_subcommands(std::move(root));
    root = extract_args_augment(std::move(root));
    root.about = std::string(program_about);
    root.long_about.clear();
    root.version = version_text();
    // Options may come before a subcommand's name (`zarn -p 2 tables f`) and
    // are then the subcommand's; a subcommand name is recognised up to the
    // first file.
    root.options_carry_into_subcommand = true;
    root.suggest_subcommand_for_missing_file = true;
    return root;
}

// The root's options are complete here, but the subcommands have no arguments or texts. That is
// enough to parse a run that only names files and to notice a subcommand's name; parsing a
// subcommand's own options or printing its help takes the tree from build_cli_command.
CommandSpec build_cli_outline() {
    // The subcommands' names, in help order, and whether they are hidden:
    // all the parse of a plain run looks at. definition_test holds them to
    // define_subcommands.
    struct Outline {
        std::string_view name;
        bool hidden;
    };
    // Being static constexpr, the table costs nothing to set up per call. The views point at
    // literals, and the names are copied into strings below.
    static constexpr Outline subcommands[] = {
        {"extract", false}, {"render", false},     {"fonts", false},      {"tables", false}, {"inspect", false},
        {"images", false},  {"metadata", false},   {"completions", true}, {"mangen", true},  {"features", false},
    };
    CommandSpec root;
    root.name = std::string(program_name);
    root.subcommands.reserve(std::size(subcommands));
    for (const Outline& outline : subcommands) {
        // The reference is used only within this turn of the loop, since a later emplace_back
        // could invalidate it if the vector had to grow.
        CommandSpec& sub = root.subcommands.emplace_back();
        sub.name = std::string(outline.name);
        sub.hidden = outline.hidden;
    }
    root = extract_args_augment(std::move(root));
    root.about = std::string(program_about);
    root.version = version_text();
    root.options_carry_into_subcommand = true;
    root.suggest_subcommand_for_missing_file = true;
    return root;
}

// Serves the root and the extract subcommand alike, as both carry the same ids. It copies what was
// given without settling how options combine: shortcuts, `--out`, jobs and processes all arrive
// side by side. It can fail only where chunk_size, errors or jobs has no value, and each of these
// has a default.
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
    // The count is capped before it is narrowed. Without the cap, 256 uses of `-v` would wrap to 0
    // and turn the messages off; with it they give 255. The template argument is spelled out
    // because the literal 255 is an int, which need not match the type of the count.
    args.verbose = std::uint8_t(std::min<std::uint32_t>(matches.count("verbose"), 255));
    std::optional<ErrorFormat> errors = optional_choice<ErrorFormat>(matches, "errors", error_format_choices().size());
    if (!errors)
        return missing_argument("errors");
    args.errors = *errors;
    ZARN_TRY_ASSIGN(args.jobs, required_number<std::uint16_t>(matches, "jobs"));
    args.processes = optional_number<std::uint16_t>(matches, "processes");
    return args;
}

// Names are compared exactly with those set in define_subcommands. Each branch hands the matches
// to the reader for its record, and as_command wraps the result, so the caller sees one type
// whatever the command.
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
    // A name that is in the definition but has no branch above ends here as an ordinary error, not
    // as an abort. An empty name does too, so a run without a subcommand has to go to
    // extract_args_from_matches directly.
    return core::Error(core::format("unknown subcommand '{}'", name));
}

}  // namespace zarn::app::cli
