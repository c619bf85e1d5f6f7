/*
 * Runs the command-line parser over tables of words and compares the outcome with what each case
 * expects. The helpers build a small tool definition, and describe() folds the resulting matches
 * into one line, so that a case can hold words and result side by side. A parse ends in one of two
 * ways: matches are set on success, while usage errors, help and version set exit with a text and
 * a status. The tests therefore check which of the two is there before they read it.
 */
#include "app/src/cli/parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::app::cli {
namespace parser_test {

// Sets no long or short name, so messages show a positional by its value name: <FILE> when it is
// required, [FILES]... when it is optional and takes several words.
ArgSpec positional(std::string id, std::string value_name, ValueType type, bool required, bool multiple) {
    ArgSpec arg;
    arg.id = std::move(id);
    arg.value_name = std::move(value_name);
    arg.kind = ArgKind::Positional;
    arg.type = type;
    arg.required = required;
    arg.multiple = multiple;
    return arg;
}

// Derives the long name from the id, so the two differ where the id has an underscore: chunk_size
// is typed as --chunk-size but looked up in the matches as chunk_size. Options that pass 0 as
// short_name are used by their long name only.
ArgSpec option(std::string id, char short_name, std::string value_name, ArgKind kind,
               ValueType type = ValueType::Text) {
    ArgSpec arg;
    // Copied before id is moved from below; in the other order this would read a moved-from
    // string.
    arg.long_name = id;
    for (char& c : arg.long_name)
        if (c == '_')
            c = '-';
    arg.id = std::move(id);
    arg.short_name = short_name;
    arg.value_name = std::move(value_name);
    arg.kind = kind;
    arg.type = type;
    return arg;
}

CommandSpec command(std::string name, std::string about = "") {
    CommandSpec spec;
    spec.name = std::move(name);
    spec.about = std::move(about);
    return spec;
}

// A small tool shaped like a document extractor: files or a subcommand first,
// options of every kind and value type, defaults, a conflict and hidden parts.
CommandSpec tool() {
    CommandSpec root = command("tool", "Does things");
    root.version = "1.2.3";
    // With this set, a subcommand is recognized only as the very first word. After a file, an
    // option or "--", the word render is just another file.
    root.args_conflict_with_subcommands = true;
    // Takes any number of words, so a stray word at the root is a file and not an error. The test
    // for unknown words where only a subcommand fits builds a root without it.
    root.args.push_back(positional("files", "FILES", ValueType::Text, false, true));
    ArgSpec out = option("out", 'O', "MODE", ArgKind::Value, ValueType::Choice);
    // Order matters: number() gives a choice's position, so text is 0 and json is 1.
    out.choices = {{"text", "Plain"}, {"json", "Structured"}};
    root.args.push_back(out);
    ArgSpec json = option("json", 'j', "", ArgKind::Flag);
    // Hidden arguments still parse, and errors name them like others: -j and --json are accepted,
    // and giving both is reported as a repetition of '--json'.
    json.hidden = true;
    root.args.push_back(json);
    ArgSpec chunk_size = option("chunk_size", 0, "CHUNK_SIZE", ArgKind::Value, ValueType::U64);
    // Defaults are written as text, yet number("chunk_size") gives 2000 when nothing was typed.
    // The matches remember that the value was not given.
    chunk_size.default_text = "2000";
    root.args.push_back(chunk_size);
    root.args.push_back(option("pages", 'p', "PAGES", ArgKind::Value));
    root.args.push_back(option("hook", 0, "HOOK", ArgKind::Repeatable));
    root.args.push_back(option("max_file_size", 0, "MAX_FILE_SIZE", ArgKind::Value, ValueType::Size));
    root.args.push_back(option("output", 'o', "OUTPUT", ArgKind::Value, ValueType::Path));
    root.args.push_back(option("quiet", 'q', "", ArgKind::Flag));
    root.args.push_back(option("verbose", 'v', "", ArgKind::Count));
    ArgSpec jobs = option("jobs", 0, "JOBS", ArgKind::Value, ValueType::U16);
    jobs.default_text = "1";
    // Declared on one side only, but it holds in both orders, and the error names the later
    // argument first. The default of 1 does not count as a use of jobs; otherwise --processes
    // could never be given.
    jobs.conflicts = {"processes"};
    root.args.push_back(jobs);
    root.args.push_back(option("processes", 0, "PROCESSES", ArgKind::Value, ValueType::U16));

    CommandSpec render = command("render", "Draws pages");
    render.args.push_back(positional("file", "FILE", ValueType::Path, true, false));
    ArgSpec render_output = option("output", 'o', "DIR", ArgKind::Value, ValueType::Path);
    // Concerns render alone. The root has an option with the same id and letter, but it is a
    // separate, optional argument whose value is shown as OUTPUT instead of DIR.
    render_output.required = true;
    render.args.push_back(render_output);
    ArgSpec dpi = option("dpi", 0, "DPI", ArgKind::Value, ValueType::U32);
    dpi.default_text = "300";
    render.args.push_back(dpi);
    // Later tests reach render as subcommands[0] and shell as subcommands[1], so these two have to
    // stay first and in this order.
    root.subcommands.push_back(render);

    CommandSpec shell = command("shell", "Prints a script");
    // Hidden, but still usable: "shell zsh" parses and "help shell" prints its help.
    shell.hidden = true;
    ArgSpec shell_name = positional("shell", "SHELL", ValueType::Choice, true, false);
    shell_name.choices = {{"bash", ""}, {"zsh", ""}};
    shell.args.push_back(shell_name);
    root.subcommands.push_back(shell);

    CommandSpec features = command("features", "Reports features");
    ArgSpec features_json = option("json", 0, "", ArgKind::Flag);
    features_json.hidden = true;
    // The other side of this conflict has a default, which does not trigger it: "features --json"
    // parses and still reports format as text by default. Only a typed --format clashes.
    features_json.conflicts = {"format"};
    features.args.push_back(features_json);
    ArgSpec format = option("format", 0, "FORMAT", ArgKind::Value);
    format.default_text = "text";
    features.args.push_back(format);
    root.subcommands.push_back(features);

    // Takes no arguments, so a word after it is an error and its described part stays empty.
    root.subcommands.push_back(command("mangen", "Prints a manual"));
    return root;
}

// One line per parse: "id=value|value" for values ("~=" when defaulted),
// "id*N" for arguments without values, then "> sub:" and the subcommand's.
std::string describe(const Matches& matches, const std::vector<std::string>& ids) {
    std::string out;
    // Follows the order of the ids and not that of the words: "a.pdf -q b.pdf" lists both files
    // before quiet.
    for (const std::string& id : ids) {
        // Null means neither given nor defaulted; such an argument leaves no trace in the line.
        const ParsedArg* arg = matches.find(id);
        if (!arg)
            continue;
        out += out.empty() ? "" : " ";
        out += id;
        // No values marks a flag or a counted option, so -vvq shows quiet*1 and verbose*2. An
        // empty value is different: --output= holds one empty string and is shown as "output=".
        if (arg->values.empty()) {
            out += "*" + std::to_string(arg->occurrences);
            continue;
        }
        out += arg->from_default ? "~=" : "=";
        for (std::size_t i = 0; i < arg->values.size(); ++i)
            out += (i == 0 ? "" : "|") + arg->values[i];
    }
    return out;
}

std::vector<std::string> ids_of(const CommandSpec& command) {
    std::vector<std::string> ids;
    for (const ArgSpec& arg : command.args)
        ids.push_back(arg.id);
    return ids;
}

std::string describe(const CommandSpec& root, const Matches& matches) {
    std::string out = describe(matches, ids_of(root));
    if (const std::string* name = matches.subcommand_name()) {
        // The name picks the definition whose ids describe the inner matches. The matches
        // themselves are tested too, because take_subcommand() leaves the name behind when it
        // moves them out.
        for (const CommandSpec& sub : root.subcommands)
            if (sub.name == *name && matches.subcommand())
                out += " > " + sub.name + ": " + describe(*matches.subcommand(), ids_of(sub));
    }
    return out;
}

ParseResult parse(const CommandSpec& root, std::vector<std::string> words) {
    // The program name is fixed here, which is why expected usage lines begin with "tool" whatever
    // the test binary is called.
    return parse_command_line(root, "tool", words);
}

// The matches of the command that was parsed last (the subcommand, if any).
const Matches& innermost(const Matches& matches) {
    // Goes down until a level has no subcommand. The reference returned points into the argument,
    // so the matches passed in have to outlive it.
    return matches.subcommand() ? innermost(*matches.subcommand()) : matches;
}

// The part of a usage error before its usage line.
std::string error_head(const ParseExit& exit) { return exit.text.substr(0, exit.text.find("\n\nUsage: ")); }

TEST(ParserMatches, WordsBecomeValues) {
    // Arguments are described in definition order; chunk_size and jobs have defaults.
    struct Case {
        std::vector<std::string> words;
        std::string described;
    };
    // A value may be the next word, follow "=" or be joined to a short letter. Only the first "="
    // of a long option splits, so --output=a=b gives a=b, and -o=o.txt drops the sign. Letters in
    // a group are read one by one until one takes a value, and that one gets the rest: -qvox is
    // -q, -v and -o with x. A lone "-" is an ordinary word, either a file or a value, and after
    // "--" even --quiet is a file.
    const Case cases[] = {
        {{}, "chunk_size~=2000 jobs~=1"},
        {{"a.pdf", "b.pdf"}, "files=a.pdf|b.pdf chunk_size~=2000 jobs~=1"},
        {{"a.pdf", "-q", "b.pdf"}, "files=a.pdf|b.pdf chunk_size~=2000 quiet*1 jobs~=1"},
        {{"-", "a.pdf"}, "files=-|a.pdf chunk_size~=2000 jobs~=1"},
        {{"--", "--quiet", "-v", "-"}, "files=--quiet|-v|- chunk_size~=2000 jobs~=1"},
        {{"--output", "o.txt"}, "chunk_size~=2000 output=o.txt jobs~=1"},
        {{"--output=o.txt"}, "chunk_size~=2000 output=o.txt jobs~=1"},
        {{"--output=a=b"}, "chunk_size~=2000 output=a=b jobs~=1"},
        {{"--output="}, "chunk_size~=2000 output= jobs~=1"},
        {{"--output", "-"}, "chunk_size~=2000 output=- jobs~=1"},
        {{"-o", "o.txt"}, "chunk_size~=2000 output=o.txt jobs~=1"},
        {{"-oo.txt"}, "chunk_size~=2000 output=o.txt jobs~=1"},
        {{"-o=o.txt"}, "chunk_size~=2000 output=o.txt jobs~=1"},
        {{"-vvq"}, "chunk_size~=2000 quiet*1 verbose*2 jobs~=1"},
        {{"-vo", "x"}, "chunk_size~=2000 output=x verbose*1 jobs~=1"},
        {{"-qvox"}, "chunk_size~=2000 output=x quiet*1 verbose*1 jobs~=1"},
        {{"-j", "x.pdf"}, "files=x.pdf json*1 chunk_size~=2000 jobs~=1"},
        {{"--json"}, "json*1 chunk_size~=2000 jobs~=1"},
        {{"--hook", "a", "--hook", "b c"}, "chunk_size~=2000 hook=a|b c jobs~=1"},
        {{"-O", "json"}, "out=json chunk_size~=2000 jobs~=1"},
        {{"--chunk-size", "+500"}, "chunk_size=+500 jobs~=1"},
        {{"--jobs", "4"}, "chunk_size~=2000 jobs=4"},
        {{"--processes", "4"}, "chunk_size~=2000 jobs~=1 processes=4"},  // the default jobs does not conflict
        {{"--output", "\xff\xfe.txt"}, "chunk_size~=2000 output=\xff\xfe.txt jobs~=1"},  // paths are bytes
        {{"--pages", "d\xc3\xa9j\xc3\xa0"}, "chunk_size~=2000 pages=d\xc3\xa9j\xc3\xa0 jobs~=1"},
    };
    const CommandSpec root = tool();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        ParseResult result = parse(root, c.words);
        // The message is built only on failure, when matches are missing and exit holds the
        // reason; on success exit is never dereferenced.
        ASSERT_TRUE(result.matches) << result.exit->text;
        EXPECT_EQ(describe(root, *result.matches), c.described);
    }
}

TEST(ParserMatches, SubcommandOnlyBeforeAnyArgument) {
    struct Case {
        std::vector<std::string> words;
        std::string described;
    };
    // The root's defaults are filled in even when a subcommand was chosen, so they stand before
    // ">" in those lines. What was typed after the subcommand's name goes to the subcommand:
    // features --json does not set the root's json.
    const Case cases[] = {
        {{"render", "x.pdf", "-o", "d"}, "chunk_size~=2000 jobs~=1 > render: file=x.pdf output=d dpi~=300"},
        {{"render", "-o", "d", "x.pdf", "--dpi", "0"}, "chunk_size~=2000 jobs~=1 > render: file=x.pdf output=d dpi=0"},
        {{"a.pdf", "render"}, "files=a.pdf|render chunk_size~=2000 jobs~=1"},
        {{"--quiet", "render", "x.pdf"}, "files=render|x.pdf chunk_size~=2000 quiet*1 jobs~=1"},
        {{"--", "render"}, "files=render chunk_size~=2000 jobs~=1"},
        {{"a.pdf", "help"}, "files=a.pdf|help chunk_size~=2000 jobs~=1"},
        {{"shell", "zsh"}, "chunk_size~=2000 jobs~=1 > shell: shell=zsh"},
        {{"features", "--json"}, "chunk_size~=2000 jobs~=1 > features: json*1 format~=text"},
        {{"mangen"}, "chunk_size~=2000 jobs~=1 > mangen: "},
    };
    const CommandSpec root = tool();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        ParseResult result = parse(root, c.words);
        ASSERT_TRUE(result.matches) << result.exit->text;
        EXPECT_EQ(describe(root, *result.matches), c.described);
    }
}

TEST(ParserMatches, WithoutTheSettingOptionsMayPrecedeASubcommand) {
    // args_conflict_with_subcommands keeps its default here. An option then no longer rules out a
    // subcommand, but a file still does: "-q go" runs go, while "a go" is two files. Since options
    // do not carry over either, quiet stays with the root.
    CommandSpec root = command("run");
    root.args.push_back(positional("files", "FILES", ValueType::Text, false, true));
    root.args.push_back(option("quiet", 'q', "", ArgKind::Flag));
    root.subcommands.push_back(command("go"));
    struct Case {
        std::vector<std::string> words;
        std::string described;
    };
    const Case cases[] = {
        {{"-q", "go"}, "quiet*1 > go: "},
        {{"go"}, " > go: "},
        {{"a", "go"}, "files=a|go"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        ParseResult result = parse(root, c.words);
        ASSERT_TRUE(result.matches) << result.exit->text;
        EXPECT_EQ(describe(root, *result.matches), c.described);
    }
}

// The tool with options that carry into subcommands and mistyped
// subcommands caught, as zarn's own root has them.
CommandSpec carrying_tool() {
    CommandSpec root = tool();
    // tool() sets this, and there an option in front of render turns render into a file. It is
    // cleared so that options may come first.
    root.args_conflict_with_subcommands = false;
    // Hands options typed before the subcommand to it: with "-o d render x.pdf" the output belongs
    // to render, and the root is left with its defaults.
    root.options_carry_into_subcommand = true;
    root.suggest_subcommand_for_missing_file = true;
    return root;
}

TEST(ParserMatches, OptionsBeforeASubcommandAreItsOwn) {
    struct Case {
        std::vector<std::string> words;
        std::string described;
    };
    // Whose option it is becomes clear only when the subcommand's name turns up. --dpi is unknown
    // to the root, yet it is accepted in front of render, and 50 is read as its value and not as a
    // file. If no subcommand follows, the options stay with the root, as quiet does in "-q --
    // render".
    const Case cases[] = {
        // The root keeps none of them, only its defaults.
        {{"-o", "d", "render", "x.pdf"}, "chunk_size~=2000 jobs~=1 > render: file=x.pdf output=d dpi~=300"},
        // An option only the subcommand knows.
        {{"--dpi", "50", "render", "x.pdf", "-o", "d"},
         "chunk_size~=2000 jobs~=1 > render: file=x.pdf output=d dpi=50"},
        {{"--dpi=50", "-od", "render", "x.pdf"}, "chunk_size~=2000 jobs~=1 > render: file=x.pdf output=d dpi=50"},
        // After a file or "--", a subcommand name is a file.
        {{"a.pdf", "render"}, "files=a.pdf|render chunk_size~=2000 jobs~=1"},
        {{"-q", "--", "render"}, "files=render chunk_size~=2000 quiet*1 jobs~=1"},
        // A value that happens to be a subcommand name stays a value.
        {{"-o", "render", "a.pdf"}, "files=a.pdf chunk_size~=2000 output=render jobs~=1"},
    };
    const CommandSpec root = carrying_tool();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        ParseResult result = parse(root, c.words);
        ASSERT_TRUE(result.matches) << result.exit->text;
        EXPECT_EQ(describe(root, *result.matches), c.described);
    }
}

TEST(ParserErrors, OptionsBeforeASubcommandThatItDoesNotTake) {
    struct Case {
        std::vector<std::string> words;
        std::string head;
        std::string message;
    };
    // The subcommand decides what is allowed: -q is refused before render although the root has
    // it. Repetition is counted across the subcommand's name, so one -o before render and one
    // after are the same argument twice. The message then shows it as render's '--output <DIR>',
    // not as the root's '--output <OUTPUT>'.
    const Case cases[] = {
        {{"-q", "render", "x.pdf", "-o", "d"},
         "error: unexpected argument '-q' found\n\n  tip: '-q' was given before 'render', which does not take it",
         "unexpected argument '-q' found; '-q' was given before 'render', which does not take it"},
        {{"--pages", "2", "features"},
         "error: unexpected argument '--pages' found\n\n  tip: '--pages' was given before 'features', which does "
         "not take it",
         "unexpected argument '--pages' found; '--pages' was given before 'features', which does not take it"},
        {{"-o", "d", "render", "x.pdf", "-o", "e"}, "error: the argument '--output <DIR>' cannot be used multiple times",
         "the argument '--output <DIR>' cannot be used multiple times"},
    };
    const CommandSpec root = carrying_tool();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        ParseResult result = parse(root, c.words);
        ASSERT_TRUE(result.exit);
        EXPECT_EQ(result.exit->status, 2);
        EXPECT_EQ(error_head(*result.exit), c.head);
        EXPECT_NE(result.exit->text.find("Usage: tool "), std::string::npos);
        // message is the one-line form of the same error: no "error: " in front, no usage line,
        // and the tip joined on with a semicolon.
        EXPECT_EQ(result.exit->message, c.message);
    }
}

// A word where a subcommand may stand that is one slip from a subcommand's
// name is refused with a suggestion, unless it names a file (tested end to
// end, where the working directory is the test's); other words are files.
TEST(ParserErrors, MistypedSubcommandWhereAFileCouldStand) {
    const CommandSpec root = carrying_tool();
    // One letter is missing from render. The -q in front does not prevent the check, since a
    // subcommand may still follow options here.
    ParseResult typo = parse(root, {"-q", "rendr", "x.pdf"});
    ASSERT_TRUE(typo.exit);
    EXPECT_EQ(typo.exit->status, 2);
    EXPECT_EQ(error_head(*typo.exit), "error: unrecognized subcommand 'rendr'\n\n  tip: did you mean 'render'?");
    EXPECT_EQ(typo.exit->message, "unrecognized subcommand 'rendr'; did you mean 'render'?");

    // Three ways for a word to stay a file: it resembles no subcommand, it follows another file,
    // or it follows "--". The first list spells out its type because the loop could not deduce one
    // from bare braces.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"report.pdf"}, {"a.pdf", "rendr"}, {"--", "rendr"}}) {
        SCOPED_TRACE(::testing::PrintToString(words));
        ParseResult files = parse(root, words);
        ASSERT_TRUE(files.matches) << files.exit->text;
        // "--" is not itself a file, so a case that starts with it has one file fewer than words:
        // {"--", "rendr"} is two words and one file.
        EXPECT_EQ(files.matches->values("files").size(), words.size() - (words[0] == "--" ? 1 : 0));
    }
    // Without the setting the typo is a file like any other.
    ParseResult plain = parse(tool(), {"rendr"});
    ASSERT_TRUE(plain.matches);
    EXPECT_EQ(plain.matches->values("files"), std::vector<std::string>{"rendr"});
}

TEST(ParserMatches, NumbersAndChoicePositions) {
    struct Case {
        std::vector<std::string> words;
        std::string id;
        std::uint64_t number;
    };
    // Covers the largest value of each integer type: 65535 for U16, 4294967295 for U32 and
    // 18446744073709551615 for U64. One plus sign and leading zeros are accepted, so +007 is 7.
    // Size units are powers of 1024: 4k is 4096, and 256mb is 256 << 20, or 268435456. For choices
    // the number is the position in the list.
    const Case cases[] = {
        {{"--jobs", "0"}, "jobs", 0},
        {{"--jobs", "65535"}, "jobs", 65535},
        {{"--jobs", "+007"}, "jobs", 7},
        {{}, "jobs", 1},
        {{}, "chunk_size", 2000},
        {{"--chunk-size", "+500"}, "chunk_size", 500},
        {{"--chunk-size", "0"}, "chunk_size", 0},
        {{"--chunk-size", "18446744073709551615"}, "chunk_size", 18446744073709551615ull},
        {{"--max-file-size", "4k"}, "max_file_size", 4096},
        {{"--max-file-size=256mb"}, "max_file_size", 256ull << 20},
        {{"--out", "text"}, "out", 0},
        {{"--out", "json"}, "out", 1},
        {{"render", "f", "-o", "d"}, "dpi", 300},
        {{"render", "f", "-o", "d", "--dpi", "4294967295"}, "dpi", 4294967295ull},
        {{"shell", "zsh"}, "shell", 1},
    };
    const CommandSpec root = tool();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        ParseResult result = parse(root, c.words);
        ASSERT_TRUE(result.matches) << result.exit->text;
        // dpi and shell belong to a subcommand and can be read only from its matches; without a
        // subcommand, innermost gives back the root's own.
        EXPECT_EQ(innermost(*result.matches).number(c.id), c.number);
    }
}

TEST(ParserMatches, CountsStopAt255) {
    struct Case {
        std::vector<std::string> words;
        std::uint32_t count;
    };
    // The count stays at 255 and does not wrap: 300 uses would come out as 44 modulo 256. Separate
    // words and one group of 300 letters are counted alike, and an option that was not used counts
    // as 0.
    const Case cases[] = {
        {{}, 0},
        {{"-vv"}, 2},
        {{"-v", "-v", "--verbose"}, 3},
        {std::vector<std::string>(300, "-v"), 255},
        {{"-" + std::string(300, 'v')}, 255},
    };
    const CommandSpec root = tool();
    for (const auto& c : cases) {
        // Traces the number of words and not the words, since one case has 300 of them.
        SCOPED_TRACE(c.words.size());
        ParseResult result = parse(root, c.words);
        ASSERT_TRUE(result.matches) << result.exit->text;
        EXPECT_EQ(result.matches->count("verbose"), c.count);
    }
}

TEST(ParserMatches, QueriesTellGivenFromDefaulted) {
    // The definition is a temporary that is gone after this statement, so the result must hold
    // nothing that points into it.
    ParseResult result = parse(tool(), {"--jobs", "3", "-q", "--hook", "a", "--hook", "b"});
    ASSERT_TRUE(result.matches);
    Matches& matches = *result.matches;

    // given() is true only for what was typed, while find() also returns defaults. Code that needs
    // to know whether the user chose a value therefore has to ask given() or look at from_default.
    EXPECT_TRUE(matches.given("jobs"));
    EXPECT_FALSE(matches.given("chunk_size"));  // defaulted
    ASSERT_NE(matches.find("chunk_size"), nullptr);
    EXPECT_TRUE(matches.find("chunk_size")->from_default);
    // pages was not given and has no default: each query answers with null or nullopt, so the
    // result has to be tested before it is used.
    EXPECT_EQ(matches.find("pages"), nullptr);
    EXPECT_EQ(matches.value("pages"), nullptr);
    EXPECT_EQ(matches.number("pages"), std::nullopt);
    EXPECT_TRUE(matches.flag("quiet"));
    EXPECT_FALSE(matches.flag("json"));
    EXPECT_EQ(matches.subcommand_name(), nullptr);

    // Taking moves the text out of the matches, so a second look finds none. The queries above
    // have to come first, and a caller can take each argument's text once.
    EXPECT_EQ(matches.take_values("hook"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(matches.values("hook").empty());
    EXPECT_EQ(matches.take_value("jobs"), "3");
    EXPECT_EQ(matches.take_value("jobs"), std::nullopt);
    EXPECT_EQ(matches.number("jobs"), 3u);  // numbers stay when the text is taken
}

TEST(ParserMatches, SubcommandMatchesCopyAndMoveOut) {
    ParseResult result = parse(tool(), {"render", "f.pdf", "-o", "d"});
    ASSERT_TRUE(result.matches);
    // Made before the subcommand is taken out of the original; the last two checks depend on this
    // order.
    Matches copy = *result.matches;
    // Ownership passes to the caller. The original keeps the subcommand's name but loses its
    // matches, so a name does not prove that subcommand() is non-null.
    std::unique_ptr<Matches> taken = result.matches->take_subcommand();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(result.matches->subcommand(), nullptr);
    EXPECT_EQ(*result.matches->subcommand_name(), "render");
    EXPECT_EQ(*taken->value("file"), "f.pdf");
    ASSERT_NE(copy.subcommand(), nullptr);  // the copy owns its own subcommand
    EXPECT_EQ(*copy.subcommand()->value("output"), "d");
}

TEST(ParserErrors, UsageErrors) {
    // A word that starts with a hyphen is not taken as a value, except for a lone "-": "--jobs -1"
    // lacks a value, while --jobs=-1 supplies one that is no unsigned number. The form is judged
    // before the range, so 99999999999999999999x is not a number, while 65536 is out of range.
    struct Case {
        std::vector<std::string> words;
        std::string head;   // the text before the usage line
        // Names the command whose arguments were being read: "tool render" once render was
        // recognized, but plain "tool" for a bad name after help.
        std::string usage;  // the usage line's invocation
    };
    // Text values have to be valid UTF-8, and each bad byte is shown as U+FFFD; path values,
    // tested above, take raw bytes. The literal "a\xff" "b" is split because the b would otherwise
    // be read as a further hex digit. An unknown letter inside a group is named alone, so -vx
    // complains about -x and gives no tip on passing the word as a value, unlike a bare -x.
    const Case cases[] = {
        // Unknown names, with a suggestion when one is close.
        {{"--ouput", "x"}, "error: unexpected argument '--ouput' found\n\n  tip: a similar argument exists: '--output'",
         "tool"},
        {{"--verbsoe"}, "error: unexpected argument '--verbsoe' found\n\n  tip: a similar argument exists: '--verbose'",
         "tool"},
        {{"--Quiet"}, "error: unexpected argument '--Quiet' found\n\n  tip: a similar argument exists: '--quiet'",
         "tool"},
        {{"--zzz=1"},
         "error: unexpected argument '--zzz' found\n\n  tip: to pass '--zzz=1' as a value, use '-- --zzz=1'",
         "tool"},
        {{"-x"}, "error: unexpected argument '-x' found\n\n  tip: to pass '-x' as a value, use '-- -x'", "tool"},
        {{"-vx"}, "error: unexpected argument '-x' found", "tool"},
        {{"-\xc3\xa9"},
         "error: unexpected argument '-\xc3\xa9' found\n\n  tip: to pass '-\xc3\xa9' as a value, use '-- -\xc3\xa9'",
         "tool"},
        // Missing values: a word that looks like an option is not taken as one.
        {{"--output"}, "error: a value is required for '--output <OUTPUT>' but none was supplied", "tool"},
        {{"-o"}, "error: a value is required for '--output <OUTPUT>' but none was supplied", "tool"},
        {{"--output", "--quiet"},
         "error: a value is required for '--output <OUTPUT>' but none was supplied\n\n"
         "  tip: to pass '--quiet' as the value, use '--output=--quiet'",
         "tool"},
        {{"--jobs", "-1"},
         "error: a value is required for '--jobs <JOBS>' but none was supplied\n\n"
         "  tip: to pass '-1' as the value, use '--jobs=-1'",
         "tool"},
        {{"--quiet=yes"}, "error: unexpected value 'yes' for '--quiet' found; no more were expected", "tool"},
        {{"--help=x"}, "error: unexpected value 'x' for '--help' found; no more were expected", "tool"},
        // Value types.
        {{"--jobs=-1"}, "error: invalid value '-1' for '--jobs <JOBS>': not an unsigned decimal integer", "tool"},
        {{"--jobs", "65536"}, "error: invalid value '65536' for '--jobs <JOBS>': out of range (0 to 65535)", "tool"},
        {{"--jobs", "99999999999999999999x"},
         "error: invalid value '99999999999999999999x' for '--jobs <JOBS>': not an unsigned decimal integer", "tool"},
        {{"--jobs=+"}, "error: invalid value '+' for '--jobs <JOBS>': not an unsigned decimal integer", "tool"},
        {{"--jobs=++1"}, "error: invalid value '++1' for '--jobs <JOBS>': not an unsigned decimal integer", "tool"},
        {{"--jobs", " 1"}, "error: invalid value ' 1' for '--jobs <JOBS>': not an unsigned decimal integer", "tool"},
        {{"--jobs="}, "error: invalid value '' for '--jobs <JOBS>': not an unsigned decimal integer", "tool"},
        {{"--chunk-size", "1e3"},
         "error: invalid value '1e3' for '--chunk-size <CHUNK_SIZE>': not an unsigned decimal integer", "tool"},
        {{"--chunk-size", "18446744073709551616"},
         "error: invalid value '18446744073709551616' for '--chunk-size <CHUNK_SIZE>': "
         "out of range (0 to 18446744073709551615)",
         "tool"},
        {{"--max-file-size", "12xb"},
         "error: invalid value '12xb' for '--max-file-size <MAX_FILE_SIZE>': "
         "unknown size unit: xb (expected kb, mb, gb)",
         "tool"},
        {{"--pages", "a\xff" "b"}, "error: invalid value 'a\xef\xbf\xbd" "b' for '--pages <PAGES>': not valid UTF-8",
         "tool"},
        {{"\xc0\xaf"}, "error: invalid value '\xef\xbf\xbd\xef\xbf\xbd' for '[FILES]...': not valid UTF-8", "tool"},
        {{"--out", "JSON"},
         "error: invalid value 'JSON' for '--out <MODE>'\n  [possible values: text, json]\n\n"
         "  tip: a similar value exists: 'json'",
         "tool"},
        {{"--out", "yaml"}, "error: invalid value 'yaml' for '--out <MODE>'\n  [possible values: text, json]", "tool"},
        // Repetition and conflicts.
        {{"--pages", "1", "--pages", "2"}, "error: the argument '--pages <PAGES>' cannot be used multiple times",
         "tool"},
        {{"-j", "--json"}, "error: the argument '--json' cannot be used multiple times", "tool"},
        {{"-jj"}, "error: the argument '--json' cannot be used multiple times", "tool"},
        {{"--jobs", "2", "--processes", "3"},
         "error: the argument '--processes <PROCESSES>' cannot be used with '--jobs <JOBS>'", "tool"},
        {{"--processes", "3", "--jobs", "2"},
         "error: the argument '--jobs <JOBS>' cannot be used with '--processes <PROCESSES>'", "tool"},
        // Subcommands: only their own arguments, their own requirements.
        {{"render", "x.pdf"}, "error: the following required arguments were not provided:\n  --output <DIR>",
         "tool render"},
        {{"render"}, "error: the following required arguments were not provided:\n  --output <DIR>\n  <FILE>",
         "tool render"},
        {{"render", "x", "-o", "d", "--quiet"}, "error: unexpected argument '--quiet' found", "tool render"},
        {{"render", "x", "-o", "d", "-V"}, "error: unexpected argument '-V' found", "tool render"},
        {{"render", "x", "-o", "d", "--version"}, "error: unexpected argument '--version' found", "tool render"},
        {{"render", "x", "y", "-o", "d"}, "error: unexpected argument 'y' found", "tool render"},
        {{"render", "x", "-o", "d", "--dpi", "72.5"},
         "error: invalid value '72.5' for '--dpi <DPI>': not an unsigned decimal integer", "tool render"},
        {{"render", "x", "-o", "d", "--dpi", "4294967296"},
         "error: invalid value '4294967296' for '--dpi <DPI>': out of range (0 to 4294967295)", "tool render"},
        {{"shell"}, "error: the following required arguments were not provided:\n  <SHELL>", "tool shell"},
        {{"shell", "Bash"},
         "error: invalid value 'Bash' for '<SHELL>'\n  [possible values: bash, zsh]\n\n"
         "  tip: a similar value exists: 'bash'",
         "tool shell"},
        {{"mangen", "x"}, "error: unexpected argument 'x' found", "tool mangen"},
        {{"features", "--json", "--format", "text"},
         "error: the argument '--format <FORMAT>' cannot be used with '--json'", "tool features"},
        {{"features", "--format=json", "--json"},
         "error: the argument '--json' cannot be used with '--format <FORMAT>'", "tool features"},
        {{"help", "rendr"}, "error: unrecognized subcommand 'rendr'\n\n  tip: a similar subcommand exists: 'render'",
         "tool"},
        {{"help", "render", "x"}, "error: unrecognized subcommand 'x'", "tool"},
        // Errors are reported in command-line order, before a later --help.
        {{"--jobs", "x", "--help"}, "error: invalid value 'x' for '--jobs <JOBS>': not an unsigned decimal integer",
         "tool"},
    };
    const CommandSpec root = tool();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        ParseResult result = parse(root, c.words);
        ASSERT_FALSE(result.matches);
        ASSERT_TRUE(result.exit);
        EXPECT_EQ(result.exit->status, 2);
        EXPECT_TRUE(result.exit->to_stderr);
        EXPECT_EQ(error_head(*result.exit), c.head);
        // "[OPTIONS]" has to follow the invocation directly, so an expected "tool" does not match
        // a usage line that starts with "tool render".
        EXPECT_NE(result.exit->text.find("\n\nUsage: " + c.usage + " [OPTIONS]"), std::string::npos)
            << result.exit->text;
    }
}

TEST(ParserErrors, UnknownWordWhereOnlyASubcommandFits) {
    // This root has no positional argument, so a word that names no subcommand cannot be a file
    // and is an error.
    CommandSpec root = command("tool", "Does things");
    root.subcommands.push_back(command("render"));
    root.subcommands.push_back(command("secret"));
    root.subcommands.back().hidden = true;
    struct Case {
        std::string word;
        std::string head;
    };
    // help is built in: it is suggested for hlep although this root does not define it. Both hlep
    // and secrte are one swap of neighbouring letters away from a name, so it is the hidden mark
    // and not the distance that denies secrte a tip.
    const Case cases[] = {
        {"rendr", "error: unrecognized subcommand 'rendr'\n\n  tip: a similar subcommand exists: 'render'"},
        {"hlep", "error: unrecognized subcommand 'hlep'\n\n  tip: a similar subcommand exists: 'help'"},
        {"secrte", "error: unrecognized subcommand 'secrte'"},  // hidden names are not offered
        {"zzz", "error: unrecognized subcommand 'zzz'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        ParseResult result = parse(root, {c.word});
        ASSERT_TRUE(result.exit);
        EXPECT_EQ(result.exit->status, 2);
        EXPECT_EQ(error_head(*result.exit), c.head);
    }
}

TEST(ParserErrors, WholeTextOfAUsageError) {
    ParseResult result = parse(tool(), {"--ouput", "x"});
    ASSERT_TRUE(result.exit);
    // Blank lines part the blocks; error_head() relies on the one in front of "Usage: ". Optional
    // parts stand in brackets, and the hidden json option is not mentioned.
    EXPECT_EQ(result.exit->text,
              "error: unexpected argument '--ouput' found\n"
              "\n"
              "  tip: a similar argument exists: '--output'\n"
              "\n"
              "Usage: tool [OPTIONS] [FILES]... [COMMAND]\n"
              "\n"
              "For more information, try '--help'.\n");

    // A named copy, because the command path below holds a pointer into its subcommands.
    const CommandSpec root = tool();
    // Gives an error raised outside the parser the same layout. The caller passes the bare
    // message, and the path selects the usage line: with render in it, the required --output <DIR>
    // and <FILE> are spelled out.
    ParseExit conversion = usage_error_exit(root, {&root.subcommands[0]}, "tool", "the value is unusable");
    EXPECT_EQ(conversion.status, 2);
    EXPECT_TRUE(conversion.to_stderr);
    EXPECT_EQ(conversion.text,
              "error: the value is unusable\n"
              "\n"
              "Usage: tool render [OPTIONS] --output <DIR> <FILE>\n"
              "\n"
              "For more information, try '--help'.\n");
}

TEST(ParserExits, HelpAndVersion) {
    const CommandSpec root = tool();
    // render_help takes the path of commands below the root as pointers; these have to point into
    // the definition that is passed along with them.
    const CommandSpec* render = &root.subcommands[0];
    const CommandSpec* shell = &root.subcommands[1];
    struct Case {
        std::vector<std::string> words;
        std::string text;
    };
    // -h maps to false as the third argument of render_help, --help and the help command to true.
    // Parsing stops at the request, so "--help --jobs x" never reaches the bad number, while
    // "--jobs x --help" among the usage errors fails on it. Letters in front of h or V in a group
    // do not get in the way, as -vh and -qV show.
    const Case cases[] = {
        {{"-h"}, render_help(root, {}, false, "tool")},
        {{"-vh"}, render_help(root, {}, false, "tool")},
        {{"--help", "--jobs", "x"}, render_help(root, {}, true, "tool")},
        {{"a.pdf", "--help"}, render_help(root, {}, true, "tool")},
        {{"help"}, render_help(root, {}, true, "tool")},
        {{"help", "render"}, render_help(root, {render}, true, "tool")},
        {{"help", "shell"}, render_help(root, {shell}, true, "tool")},
        {{"render", "-h"}, render_help(root, {render}, false, "tool")},
        {{"render", "--help"}, render_help(root, {render}, true, "tool")},
        {{"shell", "--help"}, render_help(root, {shell}, true, "tool")},  // required SHELL not yet checked
        {{"-V"}, "tool 1.2.3\n"},
        {{"-qV"}, "tool 1.2.3\n"},
        {{"--version"}, "tool 1.2.3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        ParseResult result = parse(root, c.words);
        // Help and version leave matches unset just as errors do, so a caller has to deal with
        // exit first and tell the two kinds apart by status and to_stderr.
        ASSERT_FALSE(result.matches);
        ASSERT_TRUE(result.exit);
        EXPECT_EQ(result.exit->status, 0);
        EXPECT_FALSE(result.exit->to_stderr);
        EXPECT_EQ(result.exit->text, c.text);
    }
}

TEST(ParserExits, ProgramNameComesFromTheCaller) {
    ParseResult result = parse_command_line(tool(), "/usr/bin/tool2", {"render", "-h"});
    ASSERT_TRUE(result.exit);
    // The usage line repeats the program name as it was passed, directory included, followed by
    // the subcommand; the definition's own name does not appear in it.
    EXPECT_TRUE(result.exit->text.starts_with("Usage: /usr/bin/tool2 render [OPTIONS] --output <DIR> <FILE>\n"));
    result = parse_command_line(tool(), "tool2", {"--version"});
    ASSERT_TRUE(result.exit);
    EXPECT_EQ(result.exit->text, "tool 1.2.3\n");  // the version names the program, not the file
}

}  // namespace parser_test
}  // namespace zarn::app::cli
