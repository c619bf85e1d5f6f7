/*
 * Feeds argument lists to the parser with zarn's own definition and checks the typed records that
 * result, beside direct checks of the definition's order, headings and help texts. The helpers
 * build on each other: parse yields matches or an exit, convert turns matches into the record of
 * the chosen subcommand or of a bare extraction, and extract_args unpacks an extraction. When a
 * step fails they return a placeholder record, so one broken case can cause further failures that
 * only echo it.
 */
#include "app/src/cli/definition.h"

#include "app/src/cli/parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace zarn::app::cli {
namespace definition_test {

// The list leaves out the program's name, which is passed by itself. Parsing uses the whole
// definition, not the outline; the outline test is what carries these results over to runs that
// use the outline.
ParseResult parse(const std::vector<std::string>& arguments) {
    return parse_command_line(build_cli_command(), "zarn", arguments);
}

// The record the dispatcher would build: the subcommand's when one was
// chosen, else the root's extraction settings.
Commands convert(const std::vector<std::string>& arguments) {
    ParseResult parsed = parse(arguments);
    // ASSERT macros cannot be used in a function that returns a value, so a failed parse is
    // recorded with ADD_FAILURE and an empty Mangen is returned. The test still fails, even one
    // that expects a Mangen.
    if (!parsed.matches) {
        ADD_FAILURE() << "parse failed: " << (parsed.exit ? parsed.exit->text : "");
        return Mangen{};
    }
    Matches& matches = *parsed.matches;
    core::Result<Commands> command = core::Error("unset");
    if (const std::string* name = matches.subcommand_name()) {
        // Copied because the pointer comes from `matches`, and the next line takes the nested
        // matches out of that object; the copy stays valid whatever this leaves behind.
        std::string chosen = *name;
        command = command_from_matches(chosen, *matches.take_subcommand());
    } else {
        auto args = extract_args_from_matches(matches);
        if (!args.ok())
            return Mangen{};
        command = Commands{std::move(args).value()};
    }
    if (!command.ok()) {
        ADD_FAILURE() << command.error().text();
        return Mangen{};
    }
    return std::move(command).value();
}

// Works for a bare invocation and for the extract subcommand, since both produce ExtractArgs. For
// another record get_if gives null, and a default record is returned after the failure is noted.
ExtractArgs extract_args(const std::vector<std::string>& arguments) {
    Commands command = convert(arguments);
    auto* args = std::get_if<ExtractArgs>(&command);
    if (!args) {
        ADD_FAILURE() << "not an extraction";
        return {};
    }
    return std::move(*args);
}

TEST(CliDefinition, RootCommand) {
    CommandSpec root = build_cli_command();
    EXPECT_EQ(root.name, "zarn");
    EXPECT_EQ(root.about, "Extract text, tables, and images from documents");
    EXPECT_EQ(root.long_about, "");
    // The commit differs from build to build, so only the text up to it is compared.
    EXPECT_TRUE(root.version.starts_with("0.1.0-alpha.1 (commit ")) << root.version;
    EXPECT_FALSE(root.args_conflict_with_subcommands);
    EXPECT_TRUE(root.options_carry_into_subcommand);
    EXPECT_TRUE(root.suggest_subcommand_for_missing_file);

    struct Sub {
        std::string_view name;
        bool hidden;
    };
    // The order counts: another test here reaches render, fonts and inspect as entries 1, 2 and 4,
    // and extract is taken as the first. completions and mangen are the two hidden ones.
    const Sub expected[] = {{"extract", false}, {"render", false},   {"fonts", false},    {"tables", false},
                            {"inspect", false}, {"images", false},   {"metadata", false}, {"completions", true},
                            {"mangen", true},   {"features", false}};
    ASSERT_EQ(root.subcommands.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(root.subcommands[i].name, expected[i].name);
        EXPECT_EQ(root.subcommands[i].hidden, expected[i].hidden);
        EXPECT_TRUE(root.subcommands[i].version.empty());
    }
}

// The outline stands in for the whole definition in every plain run, so it
// must agree with it on all that the parser reads: the root, its arguments
// and each subcommand's name and visibility.
TEST(CliDefinition, OutlineAgreesWithTheWholeDefinition) {
    const CommandSpec whole = build_cli_command();
    const CommandSpec outline = build_cli_outline();
    EXPECT_EQ(outline.name, whole.name);
    EXPECT_EQ(outline.about, whole.about);
    EXPECT_EQ(outline.version, whole.version);
    EXPECT_EQ(outline.args_conflict_with_subcommands, whole.args_conflict_with_subcommands);
    EXPECT_EQ(outline.options_carry_into_subcommand, whole.options_carry_into_subcommand);
    EXPECT_EQ(outline.suggest_subcommand_for_missing_file, whole.suggest_subcommand_for_missing_file);
    // Ends the test on a mismatch, before the loop could index past the shorter list; the argument
    // and choice counts below are guarded in the same way.
    ASSERT_EQ(outline.subcommands.size(), whole.subcommands.size());
    for (std::size_t i = 0; i < whole.subcommands.size(); ++i) {
        EXPECT_EQ(outline.subcommands[i].name, whole.subcommands[i].name);
        EXPECT_EQ(outline.subcommands[i].hidden, whole.subcommands[i].hidden);
    }
    ASSERT_EQ(outline.args.size(), whole.args.size());
    for (std::size_t i = 0; i < whole.args.size(); ++i) {
        // The outline's argument is set against the whole definition's at the same position, so
        // order matters as well. Help texts, headings and hidden marks are not compared; the
        // fields that are compared steer parsing, such as the kind, which decides whether the next
        // word is a value.
        const ArgSpec& a = outline.args[i];
        const ArgSpec& b = whole.args[i];
        SCOPED_TRACE(b.id);
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.long_name, b.long_name);
        EXPECT_EQ(a.short_name, b.short_name);
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.default_text, b.default_text);
        EXPECT_EQ(a.required, b.required);
        EXPECT_EQ(a.multiple, b.multiple);
        EXPECT_EQ(a.conflicts, b.conflicts);
        ASSERT_EQ(a.choices.size(), b.choices.size());
        for (std::size_t c = 0; c < b.choices.size(); ++c)
            EXPECT_EQ(a.choices[c].name, b.choices[c].name);
    }
}

// The table fixes the sequence, not just the set, so an option added to the definition needs a row
// at the same position. The sequence is not strictly grouped by heading: errors belongs to "Output
// formatting" but stands between verbose and jobs, which are under "Misc". A short name of 0 means
// there is none.
TEST(CliDefinition, ExtractionOptionsInHelpOrder) {
    struct Option {
        std::string_view id;
        std::string_view long_name;
        char short_name;
        std::string_view heading;
        ArgKind kind;
        bool hidden;
    };
    const Option expected[] = {
        {"files", "", 0, "", ArgKind::Positional, false},
        {"out", "out", 'O', "Output mode", ArgKind::Value, false},
        {"json_shortcut", "json", 'j', "Output mode", ArgKind::Flag, false},
        {"jsonl_shortcut", "jsonl", 'J', "Output mode", ArgKind::Flag, false},
        {"tsv_shortcut", "tables", 't', "Output mode", ArgKind::Flag, false},
        {"markdown_shortcut", "markdown", 'm', "Output mode", ArgKind::Flag, false},
        {"chunk_by", "chunk-by", 0, "Output mode", ArgKind::Value, false},
        {"chunk_size", "chunk-size", 0, "Output mode", ArgKind::Value, false},
        {"pages", "pages", 'p', "Filter", ArgKind::Value, false},
        {"input_format", "input-format", 'F', "Filter", ArgKind::Value, false},
        {"password", "password", 0, "Filter", ArgKind::Value, false},
        {"ocr", "ocr", 0, "Hooks", ArgKind::Value, false},
        {"hook", "hook", 0, "Hooks", ArgKind::Repeatable, false},
        {"ocr_all", "ocr-all", 0, "Hooks", ArgKind::Flag, false},
        {"hook_image_dir", "hook-image-dir", 0, "Hooks", ArgKind::Value, false},
        {"hook_timeout", "hook-timeout", 0, "Hooks", ArgKind::Value, false},
        {"max_file_size", "max-file-size", 0, "Resource limits", ArgKind::Value, false},
        {"max_pages", "max-pages", 0, "Resource limits", ArgKind::Value, false},
        {"no_tables", "no-tables", 0, "Resource limits", ArgKind::Flag, false},
        {"no_images", "no-images", 0, "Resource limits", ArgKind::Flag, false},
        {"no_presentation", "no-presentation", 0, "Output formatting", ArgKind::Flag, false},
        {"raw_spans", "raw-spans", 0, "Output formatting", ArgKind::Flag, false},
        {"pretty", "pretty", 0, "Output formatting", ArgKind::Flag, false},
        {"output", "output", 'o', "Output formatting", ArgKind::Value, false},
        {"image_dir", "image-dir", 0, "Output formatting", ArgKind::Value, false},
        {"quiet", "quiet", 'q', "Misc", ArgKind::Flag, false},
        {"verbose", "verbose", 'v', "Misc", ArgKind::Count, false},
        {"errors", "errors", 0, "Output formatting", ArgKind::Value, false},
        {"jobs", "jobs", 0, "Misc", ArgKind::Value, false},
        {"processes", "processes", 0, "Misc", ArgKind::Value, false},
    };
    CommandSpec root = build_cli_command();
    ASSERT_EQ(root.args.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const ArgSpec& arg = root.args[i];
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(arg.id, expected[i].id);
        EXPECT_EQ(arg.long_name, expected[i].long_name);
        EXPECT_EQ(arg.short_name, expected[i].short_name);
        EXPECT_EQ(arg.heading, expected[i].heading);
        EXPECT_EQ(arg.kind, expected[i].kind);
        EXPECT_EQ(arg.hidden, expected[i].hidden);
        EXPECT_FALSE(arg.required);
    }
    // `extract` carries exactly the same options.
    const CommandSpec& extract = root.subcommands.front();
    ASSERT_EQ(extract.args.size(), root.args.size());
    for (std::size_t i = 0; i < root.args.size(); ++i)
        EXPECT_EQ(extract.args[i].id, root.args[i].id);
}

TEST(CliDefinition, LongTextsOfJobsAndSubcommands) {
    CommandSpec root = build_cli_command();
    // Looks an argument up by id and returns a copy. The id must be one the root has, since the
    // search result is dereferenced without a test for the end.
    auto arg = [&](std::string_view id) {
        return *std::find_if(root.args.begin(), root.args.end(), [&](const ArgSpec& a) { return a.id == id; });
    };
    // The long help opens with the short one as a sentence and names the conflict.
    EXPECT_TRUE(arg("jobs").long_help.starts_with(arg("jobs").help + ".\n\n"));
    EXPECT_TRUE(arg("jobs").long_help.ends_with("Cannot be combined with `--processes`."));
    EXPECT_TRUE(arg("processes").long_help.starts_with(arg("processes").help + ".\n\n"));
    EXPECT_TRUE(arg("processes").long_help.ends_with("Cannot be combined with `--jobs`."));

    // Three shapes of long text: fonts continues after a blank line, inspect repeats its short
    // text with a full stop, and render leaves the long text empty. The indices follow the order
    // checked in RootCommand.
    const CommandSpec& fonts = root.subcommands[2];
    EXPECT_TRUE(fonts.long_about.starts_with(fonts.about + ".\n\n")) << fonts.long_about;
    const CommandSpec& inspect = root.subcommands[4];
    EXPECT_EQ(inspect.long_about, inspect.about + ".");
    EXPECT_EQ(root.subcommands[1].long_about, "");
}

TEST(CliDefinition, BareInvocationDefaults) {
    ExtractArgs args = extract_args({});
    EXPECT_TRUE(args.files.empty());
    // Two kinds of absence: options without a default stay empty, while chunk_size, errors and
    // jobs are filled in. jobs is 1 although --processes conflicts with it; a default does not
    // count as given, or the later case with --processes 0 would be refused.
    EXPECT_FALSE(args.out);
    EXPECT_FALSE(args.chunk_by);
    EXPECT_EQ(args.chunk_size, 2000u);
    EXPECT_EQ(args.verbose, 0);
    EXPECT_EQ(args.errors, ErrorFormat::Human);
    EXPECT_EQ(args.jobs, 1);
    EXPECT_FALSE(args.processes);
    EXPECT_FALSE(args.max_file_size);
    EXPECT_TRUE(args.hook.empty());
}

TEST(CliDefinition, ExtractionValues) {
    struct Case {
        std::vector<std::string> arguments;
        std::function<void(const ExtractArgs&)> check;
    };
    // Several rows sit at the edges of what is taken: a leading plus is allowed, so +500 gives
    // 500; 0 passes; and 65535 is the largest value for --jobs, with 65536 listed among the usage
    // errors.
    const Case cases[] = {
        {{"a.pdf", "b.pdf"}, [](const ExtractArgs& a) { EXPECT_EQ(a.files, (std::vector<std::string>{"a.pdf", "b.pdf"})); }},
        {{"-j", "a"}, [](const ExtractArgs& a) {
             // A shortcut is recorded as its own flag and not translated into `out`, so code that
             // uses the record has to look at both.
             EXPECT_TRUE(a.json_shortcut);
             EXPECT_FALSE(a.out);
         }},
        {{"--out", "chunks", "--chunk-by", "size", "a"}, [](const ExtractArgs& a) {
             EXPECT_EQ(a.out, OutputMode::Chunks);
             EXPECT_EQ(a.chunk_by, ChunkBy::Size);
         }},
        {{"--chunk-size", "+500", "a"}, [](const ExtractArgs& a) { EXPECT_EQ(a.chunk_size, 500u); }},
        {{"--chunk-size", "0", "a"}, [](const ExtractArgs& a) { EXPECT_EQ(a.chunk_size, 0u); }},
        {{"-vv", "a"}, [](const ExtractArgs& a) { EXPECT_EQ(a.verbose, 2); }},
        {{"-v", "-v", "-v", "a"}, [](const ExtractArgs& a) { EXPECT_EQ(a.verbose, 3); }},
        {{"--hook", "x", "--hook", "y z", "a"},
         [](const ExtractArgs& a) { EXPECT_EQ(a.hook, (std::vector<std::string>{"x", "y z"})); }},
        {{"--max-file-size", "1mb", "--max-pages", "7", "a"}, [](const ExtractArgs& a) {
             // The suffix is binary: 1mb is 1 << 20, or 1,048,576 bytes, not a million.
             EXPECT_EQ(a.max_file_size, 1u << 20);
             EXPECT_EQ(a.max_pages, 7u);
         }},
        {{"--jobs", "65535", "a"}, [](const ExtractArgs& a) { EXPECT_EQ(a.jobs, 65535); }},
        {{"--processes", "0", "a"}, [](const ExtractArgs& a) { EXPECT_EQ(a.processes, 0); }},
        {{"--errors", "json", "--hook-timeout", "18446744073709551615", "a"}, [](const ExtractArgs& a) {
             EXPECT_EQ(a.errors, ErrorFormat::Json);
             // This is 2^64 - 1, the largest unsigned 64-bit value; reading it through a signed
             // number or a double would not give it back exactly.
             EXPECT_EQ(a.hook_timeout, 18446744073709551615ull);
         }},
        {{"-o", "out.txt", "--image-dir", "img", "-p", "1-2", "-F", "md", "--password", "pw", "a"},
         [](const ExtractArgs& a) {
             EXPECT_EQ(a.output, "out.txt");
             EXPECT_EQ(a.image_dir, "img");
             EXPECT_EQ(a.pages, "1-2");
             EXPECT_EQ(a.input_format, "md");
             EXPECT_EQ(a.password, "pw");
         }},
        // A subcommand name is one only before the first file; after
        // "--" every word is a file.
        {{"a.md", "render"}, [](const ExtractArgs& a) { EXPECT_EQ(a.files, (std::vector<std::string>{"a.md", "render"})); }},
        {{"--pretty", "--", "render", "a.md"}, [](const ExtractArgs& a) {
             EXPECT_TRUE(a.pretty);
             EXPECT_EQ(a.files, (std::vector<std::string>{"render", "a.md"}));
         }},
        // Options before `extract` are its own.
        {{"--pretty", "-p", "2", "extract", "-j", "a.md"}, [](const ExtractArgs& a) {
             // Settings from both sides of the name end up in one record: --pretty and -p 2 from
             // before it, -j from after.
             EXPECT_TRUE(a.pretty);
             EXPECT_TRUE(a.json_shortcut);
             EXPECT_EQ(a.pages, "2");
             EXPECT_EQ(a.files, (std::vector<std::string>{"a.md"}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        c.check(extract_args(c.arguments));
    }
}

TEST(CliDefinition, ExtractSubcommandMatchesBareInvocation) {
    std::vector<std::string> options = {"-J", "--no-tables", "-q", "--jobs", "4", "a.md", "b.md"};
    std::vector<std::string> with_extract = options;
    // Made from a copy of the same list, so the subcommand's name is the only difference between
    // the two runs.
    with_extract.insert(with_extract.begin(), "extract");
    ExtractArgs bare = extract_args(options);
    ExtractArgs sub = extract_args(with_extract);
    EXPECT_EQ(sub.files, bare.files);
    EXPECT_EQ(sub.jsonl_shortcut, bare.jsonl_shortcut);
    EXPECT_EQ(sub.no_tables, bare.no_tables);
    EXPECT_EQ(sub.quiet, bare.quiet);
    EXPECT_EQ(sub.jobs, bare.jobs);
}

TEST(CliDefinition, UsageErrors) {
    // Choices are case-sensitive, so JSON and Bash are unknown. 65536 and 4294967296 are one past
    // the 16-bit and 32-bit limits, and -1, 1e3, 72.5 and 12q are not accepted as values. --pages
    // and -j may be given once, unlike -v and --hook. render needs its -o and completions its
    // shell, while mangen takes no argument and tables no --pretty. --jobs excludes --processes,
    // and --json excludes --format.
    const std::vector<std::string> cases[] = {
        {"--out", "JSON", "a"},
        {"--jobs", "2", "--processes", "2", "a"},
        {"--jobs", "65536", "a"},
        {"--jobs", "-1", "a"},
        {"--chunk-size", "1e3", "a"},
        {"--max-file-size", "12q", "a"},
        {"--pages", "1", "--pages", "2", "a"},
        {"-j", "-j", "a"},
        {"render", "a.pdf"},
        {"render", "a.pdf", "-o", "d", "--dpi", "4294967296"},
        {"render", "a.pdf", "-o", "d", "--dpi", "72.5"},
        {"features", "--json", "--format", "json"},
        {"completions"},
        {"completions", "Bash"},
        {"mangen", "x"},
        {"tables", "a.pdf", "--pretty"},
        // Before a subcommand, an option it does not take, or one it takes
        // given again after its name.
        {"--pretty", "render", "a.md", "-o", "d"},
        {"-v", "tables", "a.xls"},
        {"--dpi", "50", "tables", "a.pdf"},
        {"-p", "1", "tables", "-p", "2", "a.pdf"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        ParseResult parsed = parse(arguments);
        // Without an exit the two lines below would read an empty optional, so an argument list
        // that is wrongly accepted ends the whole test here.
        ASSERT_TRUE(parsed.exit);
        EXPECT_EQ(parsed.exit->status, 2);
        EXPECT_TRUE(parsed.exit->to_stderr);
    }
}

TEST(CliDefinition, SubcommandRecords) {
    {
        Commands command = convert({"render", "a.pdf", "-o", "out"});
        auto* render = std::get_if<Render>(&command);
        // get_if gives null for another record, so this assertion must come before the fields are
        // read; the blocks below follow the same pattern.
        ASSERT_TRUE(render);
        EXPECT_EQ(render->file, "a.pdf");
        EXPECT_EQ(render->output, "out");
        EXPECT_FALSE(render->pages);
        // 300 is filled in when --dpi is absent; the next block shows that 0 is taken as given and
        // not replaced by it.
        EXPECT_EQ(render->dpi, 300u);
    }
    {
        Commands command = convert({"render", "a.pdf", "-o", "out", "--dpi", "0", "-p", "2-3"});
        auto* render = std::get_if<Render>(&command);
        ASSERT_TRUE(render);
        EXPECT_EQ(render->dpi, 0u);
        EXPECT_EQ(render->pages, "2-3");
    }
    {
        Commands command = convert({"fonts", "a.pdf", "--trace", "--audit"});
        auto* fonts = std::get_if<Fonts>(&command);
        ASSERT_TRUE(fonts);
        // The default differs between commands: json for fonts and metadata, text for features.
        EXPECT_EQ(fonts->format, "json");
        EXPECT_TRUE(fonts->trace);
        EXPECT_TRUE(fonts->audit);
        EXPECT_FALSE(fonts->output);
    }
    {
        Commands command = convert({"tables", "a.pdf", "-o", "t.tsv"});
        auto* tables = std::get_if<Tables>(&command);
        ASSERT_TRUE(tables);
        EXPECT_EQ(tables->output, "t.tsv");
        EXPECT_FALSE(tables->pages);
        EXPECT_FALSE(tables->password);
    }
    {
        Commands command = convert({"tables", "a.pdf", "-p", "2-3", "--password", "pw"});
        auto* tables = std::get_if<Tables>(&command);
        ASSERT_TRUE(tables);
        EXPECT_EQ(tables->pages, "2-3");
        EXPECT_EQ(tables->password, "pw");
    }
    {
        Commands command = convert({"images", "a.pdf", "--extract", "dir", "--format", "yaml"});
        auto* images = std::get_if<Images>(&command);
        ASSERT_TRUE(images);
        EXPECT_EQ(images->extract, "dir");
        EXPECT_EQ(images->format, "yaml");  // the report checks it, not the parser
    }
    {
        Commands command = convert({"features", "--json"});
        auto* features = std::get_if<Features>(&command);
        ASSERT_TRUE(features);
        // --json sets its own flag and leaves format at its default, text, so code that looked
        // only at format would miss the request.
        EXPECT_TRUE(features->json);
        EXPECT_EQ(features->format, "text");
    }
    {
        Commands command = convert({"metadata", "a.pdf"});
        auto* metadata = std::get_if<Metadata>(&command);
        ASSERT_TRUE(metadata);
        EXPECT_EQ(metadata->format, "json");
    }
    {
        Commands command = convert({"inspect", "a.pdf", "--full"});
        auto* inspect = std::get_if<Inspect>(&command);
        ASSERT_TRUE(inspect);
        EXPECT_TRUE(inspect->full);
    }
    // A failed parse also returns a Mangen, but convert has then recorded a failure, so the test
    // cannot pass by accident.
    EXPECT_TRUE(std::holds_alternative<Mangen>(convert({"mangen"})));
}

// Every command that opens a document takes extraction's --password.
TEST(CliDefinition, PasswordOnEveryCommandThatOpensADocument) {
    const std::vector<std::string> password = {"--password", "pw"};
    auto with_password = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), password.begin(), password.end());
        return convert(arguments);
    };
    // std::get throws when the record is of another type; GoogleTest reports that as a failure of
    // this test, and the remaining lines do not run.
    EXPECT_EQ(std::get<Render>(with_password({"render", "a.pdf", "-o", "d"})).password, "pw");
    EXPECT_EQ(std::get<Fonts>(with_password({"fonts", "a.pdf"})).password, "pw");
    EXPECT_EQ(std::get<Tables>(with_password({"tables", "a.pdf"})).password, "pw");
    EXPECT_EQ(std::get<Inspect>(with_password({"inspect", "a.pdf"})).password, "pw");
    EXPECT_EQ(std::get<Images>(with_password({"images", "a.pdf"})).password, "pw");
    EXPECT_EQ(std::get<Metadata>(with_password({"metadata", "a.pdf"})).password, "pw");
}

// Options given before a subcommand's name are the subcommand's, also those
// only the subcommand knows (the root would refuse --dpi on its own).
TEST(CliDefinition, OptionsBeforeTheSubcommandAreItsOwn) {
    {
        // 2 and t.tsv must be read as option values; if either were taken as a file, tables would
        // be just another file name.
        Commands command = convert({"--pages", "2", "-o", "t.tsv", "tables", "a.xls"});
        auto* tables = std::get_if<Tables>(&command);
        ASSERT_TRUE(tables);
        EXPECT_EQ(tables->file, "a.xls");
        EXPECT_EQ(tables->pages, "2");
        EXPECT_EQ(tables->output, "t.tsv");
    }
    {
        // Three placements in one line: --dpi with its value in the next word, so 50 must not be
        // taken for a file; --password with its value joined by an equals sign; and -o after the
        // name. They end up in the same record.
        Commands command = convert({"--dpi", "50", "--password=pw", "render", "a.pdf", "-o", "d"});
        auto* render = std::get_if<Render>(&command);
        ASSERT_TRUE(render);
        EXPECT_EQ(render->dpi, 50u);
        EXPECT_EQ(render->password, "pw");
        EXPECT_EQ(render->output, "d");
    }
    {
        Commands command = convert({"--format", "text", "metadata", "a.pdf"});
        auto* metadata = std::get_if<Metadata>(&command);
        ASSERT_TRUE(metadata);
        // json is the default here, so text proves that the option reached the subcommand.
        EXPECT_EQ(metadata->format, "text");
    }
}

TEST(CliDefinition, CompletionShells) {
    struct Case {
        std::string name;
        Shell shell;
    };
    // The accepted names are in lower case, with powershell as one word; Bash with a capital is
    // among the usage errors.
    const Case cases[] = {{"bash", Shell::Bash},
                          {"elvish", Shell::Elvish},
                          {"fish", Shell::Fish},
                          {"powershell", Shell::PowerShell},
                          {"zsh", Shell::Zsh}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Commands command = convert({"completions", c.name});
        auto* completions = std::get_if<Completions>(&command);
        ASSERT_TRUE(completions);
        EXPECT_EQ(completions->shell, c.shell);
    }
}

}  // namespace definition_test
}  // namespace zarn::app::cli
