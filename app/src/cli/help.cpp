/*
 * Builds the help, usage, version and usage error texts as strings and hands them back; nothing is
 * printed here and no state is kept between calls. A path is first resolved to its command and the
 * words that invoke it, and the usage line is written from those. A help page starts with that
 * same usage line, then turns the command's arguments into entries grouped by section, measures
 * the entry names and writes the sections out. Widths have to be known before the first entry is
 * written, so measuring and writing are two separate loops. Long texts go through one wrapping
 * routine that counts code points, not bytes.
 */
#include "app/src/cli/help.h"

#include <algorithm>
#include <cstddef>

namespace zarn::app::cli {
namespace {

constexpr std::string_view help_command_about = "Print this message or the help of the given subcommand(s)";
// Where the text of an entry starts in the long form, below its name.
constexpr std::size_t long_text_indent = 10;
// Help lines are broken at this column. Help is built without a terminal
// (it may go to a pipe or a file), so the width is fixed.
constexpr std::size_t help_width = 100;
// The floor for the width of a text column. At indent 70 the text gets 40 columns, not the 30 left
// before help_width, so such lines may run to column 110.
constexpr std::size_t min_text_room = 40;

// The command a path leads to and the words that invoke it.
struct Target {
    // Borrowed from the caller's definition tree, so it is valid as long as that tree is. It is
    // not null: resolve starts it at the root.
    const CommandSpec* command;
    std::string invocation;
};

// Starts at the root and lets each path element replace the command and add its name, so the last
// one wins. The root is skipped by address and only in first place: {&root, &sub} and {&sub} both
// give "PROGRAM sub". The first word is `program`, not the root's own name. Path elements are
// dereferenced and must not be null.
Target resolve(const CommandSpec& root, const std::vector<const CommandSpec*>& path, std::string_view program) {
    Target target{&root, std::string(program)};
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i == 0 && path[i] == &root)
            continue;
        target.command = path[i];
        target.invocation += ' ';
        target.invocation += path[i]->name;
    }
    return target;
}

// Compares addresses, not names, so a path has to point into the same tree as `root`; a copy of
// the root would not count as the root.
bool is_root(const CommandSpec& root, const Target& target) { return target.command == &root; }

// An explicit value name is used as written; otherwise the id is upper-cased, so "out" gives
// "<OUT>". argument_display overwrites the first and last character for optional positionals and
// so relies on the brackets put on here.
std::string value_placeholder(const ArgSpec& arg) {
    std::string name = arg.value_name;
    if (name.empty()) {
        // ASCII upper case only: ids are identifiers, and <cctype> follows the locale.
        name = arg.id;
        for (char& c : name)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
    }
    return "<" + name + ">";
}

// Help shows an optional positional in brackets; a default makes it optional.
bool shown_required(const ArgSpec& arg) { return arg.required && !arg.default_text; }

// Names alone, as in "text, json", for the one-line summary; the help of each choice appears in
// the long description instead.
std::string possible_values_list(const ArgSpec& arg) {
    std::string out;
    for (const Choice& choice : arg.choices) {
        if (!out.empty())
            out += ", ";
        out += choice.name;
    }
    return out;
}

// One line of a help section: what to type, and what it does in each form.
struct Entry {
    // What the user types, also the text measured to align the summaries in a column.
    std::string name;
    std::string summary;      // the -h text
    std::string description;  // the --help text
};

struct Section {
    std::string title;
    std::vector<Entry> entries;
    bool commands = false;  // command lists keep the one-line layout in both forms
};

// The left column of an option entry: "-o, --out <OUT>", "-o <OUT>" without a long name, or "
// --out <OUT>" without a short one. A short_name of 0 means there is none.
std::string option_name(const ArgSpec& arg) {
    std::string out;
    if (arg.short_name != 0) {
        out += '-';
        out += arg.short_name;
        if (!arg.long_name.empty())
            out += ", ";
    } else {
        // Four spaces are as wide as "-o, ", so changing that separator means changing this
        // padding too.
        out += "    ";  // keeps long names in one column
    }
    if (!arg.long_name.empty()) {
        out += "--";
        out += arg.long_name;
    }
    if (takes_value(arg)) {
        out += ' ';
        out += value_placeholder(arg);
    }
    return out;
}

// Keeps one blank line between paragraphs. An empty paragraph adds nothing, so optional parts can
// be passed without a check and leave no stray blank lines.
void append_paragraph(std::string& text, std::string_view paragraph) {
    if (paragraph.empty())
        return;
    if (!text.empty())
        text += "\n\n";
    text += paragraph;
}

// Fills both forms at once; render_help picks one later. With help "Output format", default "text"
// and choices text and json, the summary becomes "Output format [default: text] [possible values:
// text, json]", while the description gives the choices as a list and puts the default last.
Entry argument_entry(const ArgSpec& arg) {
    Entry entry;
    entry.name = arg.kind == ArgKind::Positional ? argument_display(arg) : option_name(arg);

    entry.summary = arg.help;
    auto append_note = [&](const std::string& note) {
        if (!entry.summary.empty())
            entry.summary += ' ';
        entry.summary += note;
    };
    if (arg.default_text)
        append_note("[default: " + *arg.default_text + "]");
    if (arg.type == ValueType::Choice && !arg.choices.empty())
        append_note("[possible values: " + possible_values_list(arg) + "]");

    // Without a long help the short one stands in, so the long page does not lose the explanation.
    append_paragraph(entry.description, arg.long_help.empty() ? arg.help : arg.long_help);
    if (arg.type == ValueType::Choice && !arg.choices.empty()) {
        std::string list = "Possible values:";
        for (const Choice& choice : arg.choices) {
            // A single newline keeps the list one paragraph; append_wrapped keeps these breaks and
            // indents each item.
            list += "\n- " + choice.name;
            if (!choice.help.empty())
                list += ": " + choice.help;
        }
        append_paragraph(entry.description, list);
    }
    if (arg.default_text)
        append_paragraph(entry.description, "[default: " + *arg.default_text + "]");
    return entry;
}

// Fixes the order of the page: commands, arguments, options, then the headed sections. `root`
// decides whether the version option is listed.
std::vector<Section> help_sections(const CommandSpec& command, bool root) {
    std::vector<Section> sections;

    if (!command.subcommands.empty()) {
        Section list{"Commands", {}, true};
        for (const CommandSpec& sub : command.subcommands)
            if (!sub.hidden)
                list.entries.push_back({sub.name, sub.about, sub.about});
        // Added after the visible subcommands, and also when each of them is hidden, because the
        // test above looks at the unfiltered list.
        list.entries.push_back({"help", std::string(help_command_about), std::string(help_command_about)});
        sections.push_back(std::move(list));
    }

    Section positionals{"Arguments", {}, false};
    Section options{"Options", {}, false};
    std::vector<Section> headed;
    for (const ArgSpec& arg : command.args) {
        if (arg.hidden)
            continue;
        if (arg.kind == ArgKind::Positional) {
            positionals.entries.push_back(argument_entry(arg));
            continue;
        }
        if (arg.heading.empty()) {
            options.entries.push_back(argument_entry(arg));
            continue;
        }
        // A linear search in a vector keeps the headings in order of first use, which a sorted map
        // would lose.
        auto section = std::find_if(headed.begin(), headed.end(),
                                    [&](const Section& s) { return s.title == arg.heading; });
        if (section == headed.end()) {
            headed.push_back({arg.heading, {}, false});
            // push_back may move the elements and invalidate the iterator, so it is taken again
            // from the new end.
            section = headed.end() - 1;
        }
        section->entries.push_back(argument_entry(arg));
    }
    // The built-in options follow the command's own ones without a heading. Because of this entry
    // the Options section is not empty and needs no check below.
    options.entries.push_back(
        {"-h, --help", "Print help (see more with '--help')", "Print help (see a summary with '-h')"});
    if (root && !command.version.empty())
        options.entries.push_back({"-V, --version", "Print version", "Print version"});

    if (!positionals.entries.empty())
        sections.push_back(std::move(positionals));
    sections.push_back(std::move(options));
    for (Section& section : headed)
        sections.push_back(std::move(section));
    return sections;
}

// Columns are counted in code points: every byte but a UTF-8 continuation byte.
std::size_t display_width(std::string_view text) {
    // "é" is the two bytes C3 A9: A9 & C0 is 80 and is not counted, so the width is 1. Characters
    // that a terminal draws two columns wide count as one as well.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

// Appends text that starts at column `indent` (already reached), breaking
// lines at spaces to stay within help_width; every later line starts at
// `indent` too. Blank lines stay empty rather than carry trailing spaces.
void append_wrapped(std::string& out, std::string_view text, std::size_t indent) {
    // A deep indent still leaves room for a few words per line.
    const std::size_t room = help_width > indent + min_text_room ? help_width - indent : min_text_room;
    // Byte offset of the current source line. Zero marks the first line, whose indent the caller
    // has already written.
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        std::string_view line = end == std::string_view::npos ? text.substr(start) : text.substr(start, end - start);
        if (start != 0 && !line.empty())
            out.append(indent, ' ');
        std::size_t column = 0;
        // The end of the line is handled by clamping: a failed find gives line.size(), and the
        // next word_start is one past it, which ends the loop. Runs of spaces yield empty words
        // that are skipped, so they shrink to one space and leading spaces disappear.
        for (std::size_t word_start = 0; word_start <= line.size();) {
            std::size_t word_end = std::min(line.find(' ', word_start), line.size());
            std::string_view word = line.substr(word_start, word_end - word_start);
            word_start = word_end + 1;
            if (word.empty())
                continue;
            std::size_t width = display_width(word);
            // The 1 is the space before the word. With room 90 and column 85, a word of 4 fits
            // exactly (85 + 1 + 4) and one of 5 moves to the next line. Testing column first lets
            // a word longer than the room stand on its own line instead of causing an empty one.
            if (column > 0 && column + 1 + width > room) {
                out += '\n';
                out.append(indent, ' ');
                column = 0;
            } else if (column > 0) {
                out += ' ';
                ++column;
            }
            out += word;
            column += width;
        }
        if (end == std::string_view::npos)
            break;
        out += '\n';
        start = end + 1;
    }
}

// `width` must be at least the display width of the name, or the unsigned subtraction below wraps
// around. render_help passes the maximum over the group, which guarantees it.
void append_one_line_entry(std::string& out, const Entry& entry, std::size_t width) {
    out += "  ";
    out += entry.name;
    if (!entry.summary.empty()) {
        // Two columns before the name and two after the widest one make the text start at width +
        // 4. For width 20 and a name of 15, 7 spaces are added: 2 + 15 + 7 = 24.
        out.append(width - display_width(entry.name) + 2, ' ');
        append_wrapped(out, entry.summary, width + 4);
    }
    out += '\n';
}

// The name has a line to itself, so its length does not matter for alignment.
void append_long_entry(std::string& out, const Entry& entry) {
    out += "  ";
    out += entry.name;
    out += '\n';
    if (!entry.description.empty()) {
        out.append(long_text_indent, ' ');
        append_wrapped(out, entry.description, long_text_indent);
        out += '\n';
    }
}

}  // namespace

std::string argument_display(const ArgSpec& arg) {
    if (arg.kind == ArgKind::Positional) {
        std::string name = value_placeholder(arg);
        if (!shown_required(arg)) {
            // <NAME> becomes [NAME] for an optional positional.
            name.front() = '[';
            name.back() = ']';
        }
        // The dots come after the bracket swap, which needs the closing bracket to be the last
        // character still.
        if (arg.multiple)
            name += "...";
        return name;
    }
    // One spelling is enough to name an option in a message, so the long name wins and the short
    // one is used without it.
    std::string out;
    if (arg.long_name.empty()) {
        // The braces build a string of two characters; an option without a long name must
        // therefore have a short one.
        out = {'-', arg.short_name};
    } else {
        out = "--";
        out += arg.long_name;
    }
    if (takes_value(arg)) {
        out += ' ';
        out += value_placeholder(arg);
    }
    return out;
}

std::string render_usage(const CommandSpec& root, const std::vector<const CommandSpec*>& path,
                         std::string_view program) {
    Target target = resolve(root, path, program);
    const CommandSpec& command = *target.command;
    // -h is always there, so there are always options.
    std::string out = "Usage: " + target.invocation + " [OPTIONS]";
    // Options and positionals take separate passes, so required options come first whatever the
    // order of definition. Hidden ones are shown here as well, since the command cannot be run
    // without them.
    for (const ArgSpec& arg : command.args)
        if (arg.kind != ArgKind::Positional && shown_required(arg)) {
            out += ' ';
            out += argument_display(arg);
        }
    // A hidden positional stays out of the line unless the user has to give it.
    for (const ArgSpec& arg : command.args)
        if (arg.kind == ArgKind::Positional && (!arg.hidden || shown_required(arg))) {
            out += ' ';
            out += argument_display(arg);
        }
    if (!command.subcommands.empty())
        out += " [COMMAND]";
    out += '\n';
    return out;
}

std::string render_help(const CommandSpec& root, const std::vector<const CommandSpec*>& path, bool long_form,
                        std::string_view program) {
    Target target = resolve(root, path, program);
    const CommandSpec& command = *target.command;

    std::string out = render_usage(root, path, program);
    // Both branches are members of the command, so the reference binds to one of them without a
    // copy.
    const std::string& about = long_form && !command.long_about.empty() ? command.long_about : command.about;
    if (!about.empty()) {
        out += '\n';
        append_wrapped(out, about, 0);
        out += '\n';
    }

    std::vector<Section> sections = help_sections(command, is_root(root, target));
    // Commands line up among themselves, arguments and options across all
    // their sections: option names are long enough to squeeze the commands.
    std::size_t command_width = 0;
    std::size_t argument_width = 0;
    for (const Section& section : sections) {
        // A reference, so the loop below raises the maximum of the right group: names of 15 and 10
        // columns in two argument sections share a width of 15.
        std::size_t& width = section.commands ? command_width : argument_width;
        for (const Entry& entry : section.entries)
            width = std::max(width, display_width(entry.name));
    }

    for (const Section& section : sections) {
        out += '\n';
        out += section.title;
        out += ":\n";
        for (std::size_t i = 0; i < section.entries.size(); ++i) {
            if (section.commands || !long_form) {
                append_one_line_entry(out, section.entries[i], section.commands ? command_width : argument_width);
                continue;
            }
            // Blank lines go between long entries, not before the first, which follows its title
            // directly.
            if (i != 0)
                out += '\n';
            append_long_entry(out, section.entries[i]);
        }
    }
    return out;
}

std::string render_version(const CommandSpec& root) { return root.name + " " + root.version + "\n"; }

std::string render_usage_error(const CommandSpec& root, const std::vector<const CommandSpec*>& path,
                               std::string_view program, std::string_view message,
                               const std::vector<std::string>& tips) {
    std::string out = "error: ";
    out += message;
    out += '\n';
    // Each tip brings the blank line before it. Without tips, the newline after the loop still
    // separates the message from the usage line.
    for (const std::string& tip : tips)
        out += "\n  tip: " + tip + "\n";
    out += '\n';
    out += render_usage(root, path, program);
    out += "\nFor more information, try '--help'.\n";
    return out;
}

}  // namespace zarn::app::cli
