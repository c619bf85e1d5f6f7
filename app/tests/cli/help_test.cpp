/*
 * Compares complete rendered texts with expected strings, so one changed space or blank line in
 * help, usage, version or error output fails a test. The helpers arg and command build bare specs,
 * which the tests extend field by field; pack joins them into the command tree that most tests
 * render. A renderer takes the root, a path of pointers to subcommands and the program name to
 * print, and an empty path stands for the root itself. The pointers lead into the root's own
 * subcommands, so the root must stay alive and its list must not grow while a path is in use.
 */
#include "app/src/cli/help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::app::cli {
namespace help_test {

// Sets only the six fields that nearly every case needs; the caller assigns required, multiple,
// hidden, type, choices, defaults, heading and long help afterwards. An empty long name or a short
// name of 0 means that form does not exist: arg("level", "", 'l', "N", ...) is shown as "-l <N>".
ArgSpec arg(std::string id, std::string long_name, char short_name, std::string value_name, ArgKind kind,
            std::string help) {
    ArgSpec spec;
    spec.id = std::move(id);
    spec.long_name = std::move(long_name);
    spec.short_name = short_name;
    spec.value_name = std::move(value_name);
    spec.kind = kind;
    spec.help = std::move(help);
    return spec;
}

CommandSpec command(std::string name, std::string about) {
    CommandSpec spec;
    spec.name = std::move(name);
    spec.about = std::move(about);
    return spec;
}

// An archiver: every way an argument can look in help, two headings used out
// of order, hidden parts and a help text long enough to wrap.
CommandSpec pack() {
    CommandSpec root = command("pack", "Packs files");
    // Only the long form prints this text; the short form keeps to the one-line about. The blank
    // line inside it must survive as a paragraph break, and the second paragraph is long enough to
    // be wrapped.
    root.long_about =
        "Packs files into one archive.\n\nThe archive keeps the order of the files, their modification times and "
        "their permissions, but not their owners.";
    root.version = "2.0";
    ArgSpec inputs = arg("inputs", "", 0, "INPUTS", ArgKind::Positional, "Files to pack");
    // Multiple without required gives square brackets and dots, "[INPUTS]...".
    inputs.multiple = true;
    root.args.push_back(inputs);
    ArgSpec level = arg("level", "level", 'l', "LEVEL", ArgKind::Value, "How hard to compress");
    level.type = ValueType::Choice;
    // The short form lists just the names, "[possible values: fast, best]"; the long form gives
    // each value a line with its description.
    level.choices = {{"fast", "Quick, larger output"}, {"best", "Slow, smallest output"}};
    level.default_text = "fast";
    // Sections follow the first use of their heading. Compression is met here, Misc at threads and
    // Compression again at block, so block must join level's section ahead of Misc.
    level.heading = "Compression";
    root.args.push_back(level);
    ArgSpec secret = arg("secret", "secret", 0, "", ArgKind::Flag, "Never shown");
    // Neither form may show this argument, and it must leave no empty row behind.
    secret.hidden = true;
    root.args.push_back(secret);
    root.args.push_back(arg("verbose", "verbose", 'v', "", ArgKind::Count, "Say more"));
    ArgSpec threads = arg("threads", "threads", 0, "THREADS", ArgKind::Value, "Worker threads");
    threads.type = ValueType::U16;
    threads.default_text = "1";
    threads.heading = "Misc";
    // Replaces the short help in the long form, where the default follows as a paragraph of its
    // own.
    threads.long_help = "Worker threads.\n\nMore threads use more memory.";
    root.args.push_back(threads);
    // The wrapping sample. In the short form the text starts after 27 columns and its first line
    // ends at column 99; in the long form the indent is 10 and "hold" moves down because it would
    // end at column 101. The expected texts therefore fit a limit of 99 or 100 columns.
    ArgSpec block = arg("block", "block", 0, "BLOCK", ArgKind::Value,
                        "Block size (e.g., \"64k\", \"1mb\"). Larger blocks compress better but every reader has to "
                        "hold a whole block in memory while it unpacks one file");
    block.type = ValueType::Size;
    block.heading = "Compression";
    root.args.push_back(block);
    // The id contains "hidden" but the argument is visible. With no long name it is listed as "-x"
    // alone, and the id does not appear.
    root.args.push_back(arg("exclude_hidden", "", 'x', "", ArgKind::Flag, "Leave out hidden files"));

    CommandSpec list = command("list", "Lists an archive");
    ArgSpec archive = arg("archive", "", 0, "ARCHIVE", ArgKind::Positional, "The archive");
    archive.required = true;
    list.args.push_back(archive);
    // The empty value name makes the placeholder come from the argument's own name in capitals,
    // "<FORMAT>". The empty help text must leave no padding at the end of the row in the short
    // form.
    ArgSpec format = arg("format", "format", 'f', "", ArgKind::Repeatable, "");
    format.required = true;
    list.args.push_back(format);
    // The list is copied in at index 0, which is where the subcommand tests take its address.
    root.subcommands.push_back(list);
    CommandSpec debug = command("debug", "Internal");
    // Keeps debug out of the Commands section, while the visible list is still there to be named.
    debug.hidden = true;
    root.subcommands.push_back(debug);
    return root;
}

// Arguments and options share one text column across all headings, set by the widest entry: "
// --threads <THREADS>" is 25 wide, plus 2 spaces. Commands are aligned separately. The built-in
// help and version rows close the Options section, before the custom headings.
TEST(ParserHelp, ShortFormOfTheRoot) {
    const CommandSpec root = pack();
    EXPECT_EQ(render_help(root, {}, false, "pack"),
              "Usage: pack [OPTIONS] [INPUTS]... [COMMAND]\n"
              "\n"
              "Packs files\n"
              "\n"
              "Commands:\n"
              "  list  Lists an archive\n"
              "  help  Print this message or the help of the given subcommand(s)\n"
              "\n"
              "Arguments:\n"
              "  [INPUTS]...              Files to pack\n"
              "\n"
              "Options:\n"
              "  -v, --verbose            Say more\n"
              "  -x                       Leave out hidden files\n"
              "  -h, --help               Print help (see more with '--help')\n"
              "  -V, --version            Print version\n"
              "\n"
              "Compression:\n"
              "  -l, --level <LEVEL>      How hard to compress [default: fast] [possible values: fast, best]\n"
              "      --block <BLOCK>      "
              "Block size (e.g., \"64k\", \"1mb\"). Larger blocks compress better but every\n"
              "                           reader has to hold a whole block in memory while it unpacks one file\n"
              "\n"
              "Misc:\n"
              "      --threads <THREADS>  Worker threads [default: 1]\n");
}

// Here each description moves to its own lines with an indent of 10, and a blank line parts the
// entries. The commands keep their compact rows, and the help row now points back to '-h'.
TEST(ParserHelp, LongFormOfTheRoot) {
    const CommandSpec root = pack();
    EXPECT_EQ(render_help(root, {}, true, "pack"),
              "Usage: pack [OPTIONS] [INPUTS]... [COMMAND]\n"
              "\n"
              "Packs files into one archive.\n"
              "\n"
              "The archive keeps the order of the files, their modification times and their permissions, but not\n"
              "their owners.\n"
              "\n"
              "Commands:\n"
              "  list  Lists an archive\n"
              "  help  Print this message or the help of the given subcommand(s)\n"
              "\n"
              "Arguments:\n"
              "  [INPUTS]...\n"
              "          Files to pack\n"
              "\n"
              "Options:\n"
              "  -v, --verbose\n"
              "          Say more\n"
              "\n"
              "  -x\n"
              "          Leave out hidden files\n"
              "\n"
              "  -h, --help\n"
              "          Print help (see a summary with '-h')\n"
              "\n"
              "  -V, --version\n"
              "          Print version\n"
              "\n"
              "Compression:\n"
              "  -l, --level <LEVEL>\n"
              "          How hard to compress\n"
              "\n"
              "          Possible values:\n"
              "          - fast: Quick, larger output\n"
              "          - best: Slow, smallest output\n"
              "\n"
              "          [default: fast]\n"
              "\n"
              "      --block <BLOCK>\n"
              "          Block size (e.g., \"64k\", \"1mb\"). Larger blocks compress better but every reader has to\n"
              "          hold a whole block in memory while it unpacks one file\n"
              "\n"
              "Misc:\n"
              "      --threads <THREADS>\n"
              "          Worker threads.\n"
              "\n"
              "          More threads use more memory.\n"
              "\n"
              "          [default: 1]\n");
}

// The root's version is not inherited: list has none, so there is no -V row. The usage starts with
// the given "./pack", not the root's name, and puts the required option before the positional
// although list declares them the other way round.
TEST(ParserHelp, SubcommandHasItsOwnUsageAndNoVersion) {
    const CommandSpec root = pack();
    const std::string expected =
        "Usage: ./pack list [OPTIONS] --format <FORMAT> <ARCHIVE>\n"
        "\n"
        "Lists an archive\n"
        "\n"
        "Arguments:\n"
        "  <ARCHIVE>              The archive\n"
        "\n"
        "Options:\n"
        "  -f, --format <FORMAT>\n"
        "  -h, --help             Print help (see more with '--help')\n";
    EXPECT_EQ(render_help(root, {&root.subcommands[0]}, false, "./pack"), expected);
    // A path may also start at the root itself.
    EXPECT_EQ(render_help(root, {&root, &root.subcommands[0]}, false, "./pack"), expected);
}

TEST(ParserHelp, UsageLines) {
    CommandSpec root = command("tool", "");
    CommandSpec plain = command("plain", "");
    ArgSpec required_many = arg("names", "", 0, "NAMES", ArgKind::Positional, "");
    required_many.required = true;
    required_many.multiple = true;
    ArgSpec defaulted = arg("mode", "", 0, "MODE", ArgKind::Positional, "");
    // Required but with a default, so the user may leave it out and the usage shows "[MODE]"
    // rather than "<MODE>".
    defaulted.required = true;
    defaulted.default_text = "auto";
    ArgSpec hidden_optional = arg("extra", "", 0, "EXTRA", ArgKind::Positional, "");
    // Must be absent from the usage line altogether.
    hidden_optional.hidden = true;
    ArgSpec short_only = arg("level", "", 'l', "N", ArgKind::Value, "");
    short_only.required = true;
    CommandSpec shapes = command("shapes", "");
    shapes.args = {short_only, required_many, defaulted, hidden_optional};
    // The cases below keep pointers into this vector, so it has to be filled before them and left
    // unchanged after.
    root.subcommands = {plain, shapes};

    struct Case {
        std::vector<const CommandSpec*> path;
        std::string usage;
    };
    // The plain command shows that "[OPTIONS]" appears even without arguments of its own. For
    // shapes, the required "-l <N>" is written out after "[OPTIONS]", and the positionals follow
    // in declaration order.
    const Case cases[] = {
        {{}, "Usage: tool [OPTIONS] [COMMAND]\n"},
        {{&root.subcommands[0]}, "Usage: tool plain [OPTIONS]\n"},
        {{&root.subcommands[1]}, "Usage: tool shapes [OPTIONS] -l <N> <NAMES>... [MODE]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.usage);
        EXPECT_EQ(render_usage(root, c.path, "tool"), c.usage);
    }
}

// The long name wins over the short one, and only kinds that take a value get a placeholder: the
// value name if there is one, else the name in capitals, as "hook" gives "<HOOK>". For
// positionals, angle brackets mean required, square brackets optional, and dots that several are
// taken.
TEST(ParserHelp, ArgumentDisplayNames) {
    ArgSpec file = arg("file", "", 0, "FILE", ArgKind::Positional, "");
    file.required = true;
    ArgSpec files = arg("files", "", 0, "FILES", ArgKind::Positional, "");
    files.multiple = true;
    struct Case {
        ArgSpec spec;
        std::string shown;
    };
    const Case cases[] = {
        {arg("jobs", "jobs", 'j', "JOBS", ArgKind::Value, ""), "--jobs <JOBS>"},
        {arg("hook", "hook", 0, "", ArgKind::Repeatable, ""), "--hook <HOOK>"},
        {arg("output", "", 'o', "OUT", ArgKind::Value, ""), "-o <OUT>"},
        {arg("pretty", "pretty", 'p', "", ArgKind::Flag, ""), "--pretty"},
        {arg("verbose", "", 'v', "", ArgKind::Count, ""), "-v"},
        {file, "<FILE>"},
        {files, "[FILES]..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(argument_display(c.spec), c.shown);
    }
}

TEST(ParserHelp, VersionAndErrorFrame) {
    const CommandSpec root = pack();
    EXPECT_EQ(render_version(root), "pack 2.0\n");
    // Each tip becomes a separate paragraph between the message and the usage line; the usage is
    // the same one the help prints.
    EXPECT_EQ(render_usage_error(root, {}, "pack", "something is wrong", {"try this", "or that"}),
              "error: something is wrong\n"
              "\n"
              "  tip: try this\n"
              "\n"
              "  tip: or that\n"
              "\n"
              "Usage: pack [OPTIONS] [INPUTS]... [COMMAND]\n"
              "\n"
              "For more information, try '--help'.\n");
}

}  // namespace help_test
}  // namespace zarn::app::cli
