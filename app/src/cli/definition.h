// zarn's command line as data: the root command with its extraction options,
// the ten subcommands, the value lists of --out, --chunk-by and --errors, and
// the records the dispatcher works from once the parser has filled them.
//
// The definition is built fresh by each caller (the entry point, and the
// completion and manual-page commands) and never runs program logic; the
// parser checks values, ranges and conflicts against it.
#pragma once

#include "app/src/cli/command.h"
#include "app/src/cli/completion.h"
#include "app/src/cli/parser.h"
#include "app/src/output/chunkers.h"
#include "core/src/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zarn::app::cli {

// The codes are the order of the values in help and are part of the interface.
enum class OutputMode : std::uint8_t { Text = 0, Json = 1, Jsonl = 2, Tsv = 3, Markdown = 4, Chunks = 5 };

enum class ErrorFormat : std::uint8_t { Human = 0, Json = 1 };

// The chunk strategies are the chunk writer's own list.
using app::ChunkBy;

// "text", "json", "jsonl", "tsv", "markdown", "chunks": the value on the
// command line.
std::string_view output_mode_value(OutputMode mode);

// "Text", "Json", ...: how driver messages name a mode.
std::string_view output_mode_title(OutputMode mode);

// The parsed extraction settings of the bare invocation and of `extract`.
struct ExtractArgs {
    std::vector<std::string> files;
    std::optional<OutputMode> out;
    bool json_shortcut = false;
    bool jsonl_shortcut = false;
    bool tsv_shortcut = false;
    bool markdown_shortcut = false;
    std::optional<ChunkBy> chunk_by;
    std::uint64_t chunk_size = 2000;
    std::optional<std::string> pages;
    std::optional<std::string> input_format;
    std::optional<std::string> password = {};
    std::optional<std::string> ocr;
    std::vector<std::string> hook;
    bool ocr_all = false;
    std::optional<std::string> hook_image_dir;
    std::optional<std::uint64_t> hook_timeout;  // seconds
    std::optional<std::uint64_t> max_file_size;  // bytes
    std::optional<std::uint64_t> max_pages;
    bool no_tables = false;
    bool no_images = false;
    bool no_presentation = false;
    bool raw_spans = false;
    bool pretty = false;
    std::optional<std::string> output;
    std::optional<std::string> image_dir;
    bool quiet = false;
    std::uint8_t verbose = 0;
    ErrorFormat errors = ErrorFormat::Human;
    std::uint16_t jobs = 1;
    std::optional<std::uint16_t> processes;
};

struct Render {
    std::string file;
    std::string output;  // directory
    std::optional<std::string> pages;
    std::uint32_t dpi = 300;
    std::optional<std::string> password = {};
};

struct Fonts {
    std::string file;
    std::optional<std::string> output;
    std::string format = "json";  // checked by the report, not the parser
    bool trace = false;
    bool audit = false;
    std::optional<std::string> password = {};
};

struct Tables {
    std::string file;
    std::optional<std::string> output;
    std::optional<std::string> pages = {};  // the syntax of extraction's --pages
    std::optional<std::string> password = {};
};

struct Inspect {
    std::string file;
    bool full = false;
    std::optional<std::string> password = {};
};

struct Images {
    std::string file;
    std::optional<std::string> output;
    std::string format = "json";
    std::optional<std::string> extract;  // directory to dump images into
    std::optional<std::string> password = {};
};

struct Metadata {
    std::string file;
    std::optional<std::string> output;
    std::string format = "json";
    std::optional<std::string> password = {};
};

struct Completions {
    Shell shell = Shell::Bash;
};

struct Mangen {};

struct Features {
    std::optional<std::string> output;
    bool json = false;
    std::string format = "text";
};

// One alternative per subcommand, in the order of the help listing.
using Commands =
    std::variant<ExtractArgs, Render, Fonts, Tables, Inspect, Images, Metadata, Completions, Mangen, Features>;

// The whole definition: root `zarn` with its subcommands and extraction options.
CommandSpec build_cli_command();

// The root as build_cli_command makes it, but with each subcommand only its
// name and whether it is hidden: enough to parse a command line that names
// no subcommand and has no error, help or version, at a fraction of the
// cost. Any other parse must be made again against the whole definition.
CommandSpec build_cli_outline();

// Appends the ten subcommands to `root`, in help order.
CommandSpec define_subcommands(CommandSpec root);

// Appends the 30 extraction arguments (the FILES positional and 29 options)
// to `command`, in help order.
CommandSpec extract_args_augment(CommandSpec command);

// The record of the command on which the extraction options were defined.
// Fails only when the matches lack a value the definition always supplies:
// "the following required argument was not provided: {id}". A value of the
// wrong kind under an id is a programming error and aborts the process with
// "Mismatch between definition and access of `{id}`. {reason}".
core::Result<ExtractArgs> extract_args_from_matches(Matches& matches);

// The record of the subcommand `name` from its own matches; the same failure
// contract. Unknown names fail with "unknown subcommand '{}'".
core::Result<Commands> command_from_matches(std::string_view name, Matches& matches);

}  // namespace zarn::app::cli
