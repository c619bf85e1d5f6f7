// A small command definition for the completion and manual-page tests: a
// root with a version, options of every kind and value type (a Choice among
// them, one hidden), two subcommands of which one is hidden, and help texts
// holding the characters that each output format must escape.
#pragma once

#include "app/src/cli/command.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarn::app::testing {

// Builds a fixed command tree as plain data and returns it by value, so each caller gets a tree of
// its own. The two sample helpers make one argument each from the fields common to its kind. The
// definition function pushes each result onto a command's list and then sets the rarer fields,
// such as a default or a heading, through args.back(). Those settings must therefore directly
// follow the push they belong to, or they land on another argument.
inline cli::ArgSpec sample_option(std::string id, char short_name, std::string value_name, cli::ArgKind kind,
                                  cli::ValueType type, std::string help) {
    cli::ArgSpec arg;
    // Copied before id is moved from below. The long name gets dashes while the id keeps its
    // underscores: "chunk_size" becomes "chunk-size".
    arg.long_name = id;
    for (char& c : arg.long_name)
        if (c == '_')
            c = '-';
    arg.id = std::move(id);
    // Callers pass 0 for an option without a short letter, as for "dpi".
    arg.short_name = short_name;
    arg.value_name = std::move(value_name);
    arg.kind = kind;
    arg.type = type;
    arg.help = std::move(help);
    return arg;
}

// Takes no long or short name, so both stay as a new ArgSpec has them.
inline cli::ArgSpec sample_positional(std::string id, std::string value_name, cli::ValueType type,
                                      std::string help) {
    cli::ArgSpec arg;
    arg.id = std::move(id);
    arg.value_name = std::move(value_name);
    arg.kind = cli::ArgKind::Positional;
    arg.type = type;
    arg.help = std::move(help);
    return arg;
}

inline cli::CommandSpec sample_definition() {
    using cli::ArgKind;
    using cli::ValueType;

    cli::CommandSpec render;
    render.name = "render";
    render.about = "Render pages to images";
    render.args.push_back(sample_positional("file", "FILE", ValueType::Path, "Input document"));
    render.args.back().required = true;
    // The root also has an "output" option with the letter 'o', but under another value name and
    // not required, so the two must be kept apart by command.
    render.args.push_back(
        sample_option("output", 'o', "DIR", ArgKind::Value, ValueType::Path, "Output directory. Created if missing"));
    render.args.back().required = true;
    render.args.push_back(sample_option("dpi", 0, "DPI", ArgKind::Value, ValueType::U32, "Render DPI"));
    render.args.back().default_text = "300";

    cli::CommandSpec dump;
    dump.name = "debug-dump";
    dump.about = "Dump the parser state";
    dump.hidden = true;
    // Flags take no value: they pass an empty value name, and Text merely fills the type
    // parameter.
    dump.args.push_back(sample_option("raw_tree", 0, "", ArgKind::Flag, ValueType::Text, "Dump the raw tree"));

    cli::CommandSpec root;
    root.name = "zarn";
    root.about = "Pull the text out of documents";
    root.long_about = "Pull the text out of documents.\n\nReads PDF and Office files; `render` draws pages instead.";
    root.version = "0.1.0-alpha.1";
    root.args_conflict_with_subcommands = true;
    // The list takes copies, so both subcommands must be complete by this point.
    root.subcommands = {render, dump};

    auto& args = root.args;
    args.push_back(sample_positional("files", "FILES", ValueType::Text, "Documents to read. Use - for stdin"));
    args.back().multiple = true;
    args.push_back(sample_option("out", 'O', "MODE", ArgKind::Value, ValueType::Choice, "Output mode"));
    // Each choice pairs a value with its help. The default is mentioned only in that help;
    // default_text is not set here.
    args.back().choices = {{"text", "Plain text (default)"}, {"json", "Full document JSON"}, {"md", "Markdown"}};
    args.back().heading = "Output mode";
    args.push_back(sample_option("legacy_json", 'j', "", ArgKind::Flag, ValueType::Text, "Same as --out json"));
    args.back().hidden = true;
    args.push_back(
        sample_option("chunk_size", 0, "CHUNK_SIZE", ArgKind::Value, ValueType::U64, "Chunk size in characters"));
    args.back().default_text = "2000";
    // The same heading as "out", though "legacy_json" without one stands between them, so
    // arguments of one heading are not always neighbours.
    args.back().heading = "Output mode";
    args.push_back(
        sample_option("pages", 'p', "PAGES", ArgKind::Value, ValueType::Text, "Page range (e.g. \"1-5\", \"3,7\")"));
    args.back().heading = "Filter";
    args.push_back(sample_option("hook", 0, "HOOK", ArgKind::Repeatable, ValueType::Text,
                                 "Post-processing hook, run as `sh -c '$HOOK'` (repeatable)"));
    args.push_back(sample_option("max_file_size", 0, "MAX_FILE_SIZE", ArgKind::Value, ValueType::Size,
                                 "Largest file to open (e.g. 256mb)"));
    args.back().heading = "Filter";
    args.push_back(sample_option("output", 'o', "OUTPUT", ArgKind::Value, ValueType::Path, "Output file"));
    args.push_back(sample_option("pretty", 0, "", ArgKind::Flag, ValueType::Text, "Pretty-print JSON"));
    args.push_back(sample_option("verbose", 'v', "", ArgKind::Count, ValueType::Text, "Show warnings on stderr"));
    // Holds a blank line, a line starting with a dot and a backslash, both of which roff would
    // otherwise read as markup.
    args.back().long_help =
        "Show warnings on stderr.\n\n.Once for warnings, twice for progress too.\nA path like C:\\temp is kept as is.";
    args.push_back(sample_option("jobs", 0, "JOBS", ArgKind::Value, ValueType::U16, "Worker threads"));
    args.back().default_text = "1";
    // The conflict is declared on both sides, and here it names an option that is pushed only
    // afterwards.
    args.back().conflicts = {"processes"};
    args.push_back(sample_option("processes", 0, "PROCESSES", ArgKind::Value, ValueType::U16, "Worker processes"));
    args.back().conflicts = {"jobs"};
    return root;
}

}  // namespace zarn::app::testing
