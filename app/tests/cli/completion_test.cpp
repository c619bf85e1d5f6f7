/*
 * Checks the generated completion scripts in three ways: as text, against golden files and
 * expected fragments; with a shell's own syntax check; and, for bash, by calling the completion
 * function and reading its candidates. The scripts come from a sample definition, from zarn's own,
 * or from one built in the test. Checks that need a shell are skipped when it is not on PATH. The
 * last tests look at visible_command_tree directly, with small helpers that build commands and
 * flatten the result into names.
 */
#include "app/src/cli/completion.h"

#include "app/src/cli/definition.h"
#include "app/tests/cli/sample_definition.h"
#include "app/tests/cli/shell_command.h"
#include "app/tests/format/temp_dir.h"
#include "app/tests/output/golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::app::cli {
namespace completion_test {

using testing::CommandRun;
using testing::on_path;
using testing::run;
using testing::sample_definition;

struct ShellCase {
    Shell shell;
    std::string_view golden;
};

// The order is relied on: all_scripts returns its scripts in it, and the registration test matches
// its fragments to it by index, so a shell inserted here needs a fragment at the same position
// there.
constexpr std::array<ShellCase, 5> shells = {{
    {Shell::Bash, "completion_zarn.bash"},
    {Shell::Elvish, "completion_zarn.elvish"},
    {Shell::Fish, "completion_zarn.fish"},
    {Shell::PowerShell, "completion_zarn.ps1"},
    {Shell::Zsh, "completion_zarn.zsh"},
}};

std::vector<std::string> all_scripts(std::string_view program) {
    std::vector<std::string> scripts;
    for (const ShellCase& c : shells)
        scripts.push_back(generate_completion(c.shell, sample_definition(), program));
    return scripts;
}

TEST(Completion, ScriptsMatchGoldenFiles) {
    for (const ShellCase& c : shells) {
        SCOPED_TRACE(c.golden);
        testing::expect_golden(std::string(c.golden), generate_completion(c.shell, sample_definition(), "zarn"));
    }
}

// The program is both the name looked up on PATH and the suffix of the test's name, so it must
// consist of characters GoogleTest accepts there: letters, digits and underscores.
struct SyntaxCase {
    Shell shell;
    std::string_view program;
    std::string_view check;  // run with the script's path appended
};

class CompletionSyntax : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(CompletionSyntax, ScriptPassesTheShellsOwnCheck) {
    const SyntaxCase& c = GetParam();
    if (!on_path(c.program))
        GTEST_SKIP() << c.program << " is not on PATH";
    testing::TempDir dir;
    const std::string path = dir.write("script", generate_completion(c.shell, sample_definition(), "zarn"));
    // The single quotes keep a temporary path with spaces one argument. For bash the command
    // becomes bash -n with the quoted path, which parses the script without running it.
    const CommandRun checked = run(std::string(c.check) + " '" + path + "'");
    EXPECT_EQ(checked.status, 0) << checked.output;
    // Silence is required too: a shell that only warns still exits with 0.
    EXPECT_EQ(checked.output, "");
}

// Elvish has no check of its own that runs outside its interactive editor:
// compiling the script needs the edit: module, which only the editor loads.
INSTANTIATE_TEST_SUITE_P(
    Completion, CompletionSyntax,
    ::testing::Values(SyntaxCase{Shell::Bash, "bash", "bash -n"},
                      SyntaxCase{Shell::Fish, "fish", "fish --no-execute"},
                      SyntaxCase{Shell::PowerShell, "pwsh",
                                 "pwsh -NoProfile -NonInteractive -Command '& { param($path) $errors = $null; "
                                 "[void][System.Management.Automation.Language.Parser]::ParseFile($path, [ref]$null, "
                                 "[ref]$errors); exit [int]($errors.Count -gt 0) }'"},
                      SyntaxCase{Shell::Zsh, "zsh", "zsh -n"}),
    [](const ::testing::TestParamInfo<SyntaxCase>& info) { return std::string(info.param.program); });

// Searches the whole script text, so a hidden name fails the test even in a comment or a
// description, not just as a candidate.
TEST(Completion, HiddenCommandsAndOptionsAreNeverOffered) {
    for (const std::string& script : all_scripts("zarn")) {
        for (std::string_view hidden : {"debug-dump", "legacy-json", "raw-tree"})
            EXPECT_EQ(script.find(hidden), std::string::npos) << hidden << " in\n" << script;
    }
}

TEST(Completion, RegistersTheGivenProgramNameNotTheRootName) {
    // One fragment per shell, in the order of `shells`. The hyphen shows the two uses of the name:
    // the registered command stays doc-x, while function names become _doc_x or __doc_x_at, with
    // an underscore in its place.
    const std::string_view registrations[] = {
        "complete -F _doc_x doc-x\n",
        "set edit:completion:arg-completer['doc-x'] = {|@words|\n",
        "complete -c doc-x -n \"__doc_x_at doc-x\" -l pretty -d 'Pretty-print JSON'",
        "Register-ArgumentCompleter -Native -CommandName 'doc-x' -ScriptBlock {\n",
        "    compdef _doc_x doc-x\n",
    };
    const std::vector<std::string> scripts = all_scripts("doc-x");
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        SCOPED_TRACE(shells[i].golden);
        EXPECT_NE(scripts[i].find(registrations[i]), std::string::npos) << scripts[i];
        EXPECT_EQ(scripts[i].find("zarn"), std::string::npos);
    }
}

// Runs the bash script's completion function over `words` (a bash array
// body whose first word names the program and whose last word is the one
// being completed) inside the directory's "work" and returns the candidates,
// sorted and parted by spaces.
std::string bash_candidates(const testing::TempDir& dir, const std::string& script, std::string_view words) {
    // Imitates what bash sets up before it calls a completion function. For the words zarn --out
    // '' the array has three entries and COMP_CWORD is 2, the index of the empty last word. The
    // function called is an underscore plus the first word, _zarn, so the program name must be one
    // the script leaves unchanged. Changing into work makes file candidates relative names, and
    // LC_ALL=C sorts by byte value whatever the machine's locale.
    const std::string harness = dir.write("harness.bash", "source '" + script + "'\n" + "cd '" + dir.path("work") +
                                                              "' || exit 1\n"
                                                              "COMP_WORDS=(" +
                                                              std::string(words) +
                                                              ")\n"
                                                              "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                                                              "_${COMP_WORDS[0]}\n"
                                                              "printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort | "
                                                              "paste -s -d ' '\n");
    const CommandRun completed = run("bash '" + harness + "'");
    EXPECT_EQ(completed.status, 0) << completed.output;
    std::string output = completed.output;
    // With no candidates printf still prints one empty line; dropping the trailing newlines turns
    // that into "", which the cases expect when nothing is offered.
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

TEST(Completion, BashOffersWhatTheParserAccepts) {
    if (!on_path("bash"))
        GTEST_SKIP() << "bash is not on PATH";
    testing::TempDir dir;
    // The script and the harness lie beside work, not in it, so they never show up as file
    // candidates.
    const std::string script = dir.write("zarn.bash", generate_completion(Shell::Bash, sample_definition(), "zarn"));
    std::filesystem::create_directories(dir.path("work/docs"));
    dir.write("work/a.pdf", "");
    dir.write("work/notes.txt", "");

    // Spelled in the sort's byte order: a second hyphen sorts before letters, and capitals before
    // small letters, so -V comes before -h.
    constexpr std::string_view root_options =
        "--chunk-size --help --hook --jobs --max-file-size --out --output --pages --pretty --processes --verbose "
        "--version -O -V -h -o -p -v";
    struct Case {
        std::string_view words;
        std::string_view candidates;
    };
    // The first text is pasted into a bash array, so '' stands for an empty word: the cursor after
    // a space with nothing typed yet. In this definition even an option given to the root ends the
    // choice of subcommands: after --pretty, r no longer matches render, and no file starts with
    // r, so nothing is offered.
    const Case cases[] = {
        // Subcommands and files first; options once a "-" is typed.
        {"zarn ''", "a.pdf docs help notes.txt render"},
        {"zarn r", "render"},
        {"zarn -", root_options},
        {"zarn --o", "--out --output"},
        // Choice values, also after "=", which bash splits into a word.
        {"zarn --out ''", "json md text"},
        {"zarn -O j", "json"},
        {"zarn --out =", "json md text"},
        {"zarn --out = m", "md"},
        // Paths complete files; numbers, sizes and free text nothing.
        {"zarn --output ''", "a.pdf docs notes.txt"},
        {"zarn --output n", "notes.txt"},
        {"zarn --chunk-size ''", ""},
        {"zarn --max-file-size ''", ""},
        {"zarn --pages ''", ""},
        {"zarn --hook x --hook ''", ""},
        // An option value is not mistaken for a subcommand or a file.
        {"zarn --pages render ''", "a.pdf docs notes.txt"},
        // Once the root has an argument, a subcommand name is a file name.
        {"zarn --pretty r", ""},
        {"zarn a.pdf ''", "a.pdf docs notes.txt"},
        {"zarn --pretty render -", root_options},
        // A lone "-" is standard input, an argument; after "--" every word is.
        {"zarn - ''", "a.pdf docs notes.txt"},
        {"zarn -- ''", "a.pdf docs notes.txt"},
        {"zarn -- -", ""},
        {"zarn -- --pretty r", ""},
        // Inside a subcommand: its own options, its positional, then nothing.
        {"zarn render -", "--dpi --help --output -h -o"},
        {"zarn render --dpi ''", ""},
        {"zarn render -o ''", "a.pdf docs notes.txt"},
        {"zarn render ''", "a.pdf docs notes.txt"},
        {"zarn render a.pdf ''", ""},
        {"zarn render --dpi 72 a.pdf -", "--dpi --help --output -h -o"},
        // The parser's help subcommand takes a visible subcommand's name.
        {"zarn help ''", "render"},
        {"zarn help render ''", ""},
        // A hidden subcommand is not known, so it reads as a file.
        {"zarn debug-dump -", root_options},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        // Exact equality, so an extra candidate fails as surely as a missing one.
        EXPECT_EQ(bash_candidates(dir, script, c.words), c.candidates);
    }
}

// The words of a candidate list, for lists too long to spell out.
std::vector<std::string> words_of(const std::string& candidates) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < candidates.size()) {
        // find gives npos at the last word, and min turns that into the end of the text. For "a
        // bc" the cuts are 0 to 1 and 2 to 4, then start is 5 and the loop ends; an empty list
        // yields no words.
        const std::size_t end = std::min(candidates.find(' ', start), candidates.size());
        words.push_back(candidates.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// Compares whole words, which a plain text search could not: --json would be found inside --jsonl.
bool has_word(const std::vector<std::string>& words, std::string_view word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// The scripts zarn installs: the output shortcuts the documentation uses are
// offered, hidden commands and options are not.
TEST(Completion, ZarnOffersTheShortcutsAndNothingHidden) {
    for (const ShellCase& c : shells) {
        SCOPED_TRACE(c.golden);
        // Uses the program's own definition instead of the sample, so renaming one of the options
        // or values below fails here.
        const std::string script = generate_completion(c.shell, build_cli_command(), "zarn");
        for (std::string_view offered : {"jsonl", "markdown", "image-dir", "chunk-by"})
            EXPECT_NE(script.find(offered), std::string::npos) << offered;
        // The fish script's own comment names the completions directory.
        EXPECT_EQ(script.find("mangen"), std::string::npos);
    }

    // Placed after the loop so that the text checks still run for the five shells on a machine
    // without bash.
    if (!on_path("bash"))
        GTEST_SKIP() << "bash is not on PATH";
    testing::TempDir dir;
    const std::string script = dir.write("zarn.bash", generate_completion(Shell::Bash, build_cli_command(), "zarn"));
    std::filesystem::create_directories(dir.path("work"));
    struct Case {
        std::string_view words;
        std::vector<std::string_view> offered;
        std::vector<std::string_view> not_offered;
    };
    const Case cases[] = {
        {"zarn -", {"-j", "-J", "--json", "--jsonl", "-t", "-m", "--image-dir", "-q"}, {}},
        {"zarn extract -", {"-j", "-J", "--json", "--jsonl"}, {}},
        {"zarn ''", {"extract", "render", "tables", "features"}, {"mangen", "completions"}},
        // features keeps --json only as a hidden spelling of --format json.
        {"zarn features --", {"--format", "--output"}, {"--json"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        const std::string candidates = bash_candidates(dir, script, c.words);
        const std::vector<std::string> words = words_of(candidates);
        for (std::string_view word : c.offered)
            EXPECT_TRUE(has_word(words, word)) << word << " not in " << candidates;
        for (std::string_view word : c.not_offered)
            EXPECT_FALSE(has_word(words, word)) << word << " in " << candidates;
    }
}

TEST(Completion, BashDescendsWhereOptionsMayPrecedeTheSubcommand) {
    if (!on_path("bash"))
        GTEST_SKIP() << "bash is not on PATH";
    // This local hides the run function imported at the top; the shell is started inside
    // bash_candidates, which still sees that function.
    CommandSpec run;
    run.name = "run";
    ArgSpec fast;
    fast.id = "fast";
    fast.long_name = "fast";
    fast.kind = ArgKind::Flag;
    run.args = {fast};
    ArgSpec files;
    files.id = "files";
    files.kind = ArgKind::Positional;
    files.multiple = true;
    // Its kind is left at the default, and the cases depend on that being an option with a value:
    // the 3 after --level must be skipped as its value, not taken as the first file.
    ArgSpec level;
    level.id = "level";
    level.long_name = "level";
    level.type = ValueType::U32;
    CommandSpec root;
    root.name = "tool";
    root.args = {level, files};
    root.subcommands = {run};

    testing::TempDir dir;
    const std::string script = dir.write("tool.bash", generate_completion(Shell::Bash, root, "tool"));
    std::filesystem::create_directories(dir.path("work"));
    dir.write("work/readme", "");
    struct Case {
        std::string_view words;
        std::string_view candidates;
    };
    // After --level 3 a subcommand may still follow, so r offers both run and the file readme.
    // Once readme stands as a file, run is just another file name, and the options offered are the
    // root's, with --level.
    const Case cases[] = {
        {"tool --level 3 r", "readme run"},
        {"tool --level 3 run -", "--fast --help -h"},
        {"tool readme r", "readme"},
        {"tool readme run -", "--help --level -h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(bash_candidates(dir, script, c.words), c.candidates);
    }
}

// Flattens arguments into texts such as --quiet/-q, so one comparison covers names, letters and
// order. An argument without a long name shows its id, as the help subcommand's positional does
// with command.
std::vector<std::string> arg_names(const CommandSpec& command) {
    std::vector<std::string> names;
    for (const ArgSpec& arg : command.args) {
        std::string name = arg.long_name.empty() ? arg.id : "--" + arg.long_name;
        if (arg.short_name != 0)
            name += std::string("/-") + arg.short_name;
        names.push_back(name);
    }
    return names;
}

std::vector<std::string> subcommand_names(const CommandSpec& command) {
    std::vector<std::string> names;
    for (const CommandSpec& subcommand : command.subcommands)
        names.push_back(subcommand.name);
    return names;
}

ArgSpec flag(std::string long_name, char short_name, bool hidden = false) {
    ArgSpec arg;
    // Must come before the move in the next line, which may leave the parameter empty.
    arg.id = long_name;
    arg.long_name = std::move(long_name);
    arg.short_name = short_name;
    arg.kind = ArgKind::Flag;
    arg.hidden = hidden;
    return arg;
}

CommandSpec command(std::string name, std::vector<ArgSpec> args, std::vector<CommandSpec> subcommands = {},
                    bool hidden = false) {
    CommandSpec built;
    built.name = std::move(name);
    built.args = std::move(args);
    built.subcommands = std::move(subcommands);
    built.hidden = hidden;
    return built;
}

TEST(VisibleCommandTree, AddsTheParsersOwnArgumentsAndDropsHiddenOnes) {
    struct Case {
        std::string name;
        CommandSpec root;
        std::vector<std::string> root_args;
        std::vector<std::string> subcommands;
    };
    CommandSpec versioned = command("tool", {flag("quiet", 'q'), flag("secret", 's', true)});
    versioned.version = "1.0";
    // The hidden --verbose is dropped from the tree yet keeps its letter: -h is taken by --host
    // and -V by --verbose, so the added --help and --version come without short names.
    CommandSpec claims_names = command("tool", {flag("host", 'h'), flag("verbose", 'V', true)});
    claims_names.version = "1.0";
    const Case cases[] = {
        {"version adds -V/--version after -h/--help", versioned, {"--quiet/-q", "--help/-h", "--version/-V"}, {}},
        {"no version, no --version", command("tool", {flag("quiet", 'q')}), {"--quiet/-q", "--help/-h"}, {}},
        {"short names already taken, even by hidden options",
         claims_names,
         {"--host/-h", "--help", "--version"},
         {}},
        {"own --help kept as defined", command("tool", {flag("help", 'x')}), {"--help/-x"}, {}},
        {"option without a name left out",
         command("tool", {flag("", 0), flag("quiet", 0)}),
         {"--quiet", "--help/-h"},
         {}},
        {"help subcommand added after the visible ones",
         command("tool", {}, {command("run", {}), command("secret", {}, {}, true)}),
         {"--help/-h"},
         {"run", "help"}},
        {"only hidden subcommands still get help",
         command("tool", {}, {command("secret", {}, {}, true)}),
         {"--help/-h"},
         {"help"}},
        {"own help subcommand kept", command("tool", {}, {command("help", {})}), {"--help/-h"}, {"help"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandSpec tree = visible_command_tree(c.root);
        EXPECT_EQ(arg_names(tree), c.root_args);
        EXPECT_EQ(subcommand_names(tree), c.subcommands);
    }
}

TEST(VisibleCommandTree, HelpSubcommandChoosesAmongVisibleSubcommands) {
    CommandSpec run = command("run", {flag("fast", 'f')}, {command("now", {})});
    run.about = "Run it";
    // The hidden secret stands between run and list, so dropping it must close the gap: run, list
    // and help end up at 0, 1 and 2.
    const CommandSpec tree =
        visible_command_tree(command("tool", {}, {run, command("secret", {}, {}, true), command("list", {})}));
    // Has to end the test on a mismatch, since the lines below index up to 2.
    ASSERT_EQ(subcommand_names(tree), (std::vector<std::string>{"run", "list", "help"}));
    EXPECT_EQ(arg_names(tree.subcommands[0]), (std::vector<std::string>{"--fast/-f", "--help/-h"}));
    // Every command with subcommands has its own.
    EXPECT_EQ(subcommand_names(tree.subcommands[0]), (std::vector<std::string>{"now", "help"}));

    const CommandSpec& help = tree.subcommands[2];
    // The added help takes just its positional, without a --help of its own.
    EXPECT_EQ(arg_names(help), std::vector<std::string>{"command"});
    const ArgSpec& target = help.args[0];
    EXPECT_EQ(target.kind, ArgKind::Positional);
    EXPECT_EQ(target.type, ValueType::Choice);
    // The choices are run and list; neither the hidden secret nor help itself is among them.
    ASSERT_EQ(target.choices.size(), 2u);
    EXPECT_EQ(target.choices[0].name, "run");
    EXPECT_EQ(target.choices[0].help, "Run it");
    EXPECT_EQ(target.choices[1].name, "list");
}

}  // namespace completion_test
}  // namespace zarn::app::cli
