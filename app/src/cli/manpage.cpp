#include "app/src/cli/manpage.h"

#include "app/src/cli/completion.h"
#include "app/src/cli/one_line.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::app::cli {
namespace {

// Text as roff prints it. A hyphen is written \- so option names and ranges
// copied from the page keep the ASCII hyphen-minus; the quotes and the grave
// accent are named, since groff otherwise turns them typographic.
std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\e";
            break;
        case '-':
            out += "\\-";
            break;
        case '\'':
            out += "\\(aq";
            break;
        case '`':
            out += "\\(ga";
            break;
        case '"':
            out += "\\(dq";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

// Groff may hyphenate a word at any letter, and "--pro-cesses" could not be
// typed as shown; \% at the start of a word forbids that. Words holding a
// hyphen or an underscore (option names, ranges, variable names, error
// codes) get it; a lone "-" has nothing to break.
constexpr std::string_view unbroken = "\\%";

std::string escape_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t')
            ++end;
        const std::string_view word = text.substr(start, end - start);
        if (word.size() > 1 && word.find_first_of("-_") != std::string_view::npos)
            out += unbroken;
        out += escape(word);
        while (end < text.size() && (text[end] == ' ' || text[end] == '\t'))
            out += text[end++];
        start = end;
    }
    return out;
}

// A quoted macro argument.
std::string argument(std::string_view text) {
    std::string out = "\"";
    out += escape(text);
    out += '"';
    return out;
}

bool is_space(char c) { return is_help_space(c); }

bool is_blank(std::string_view line) {
    for (char c : line)
        if (!is_space(c))
            return false;
    return true;
}

// One text line; a leading "." would make it a request, so \& goes first.
void text_line(std::string& out, std::string_view text) {
    const std::string escaped = escape_text(text);
    if (!escaped.empty() && escaped.front() == '.')
        out += "\\&";
    out += escaped;
    out += '\n';
}

// `text` with blank lines turned into `paragraph` requests (".PP" at the
// left margin, ".IP" inside an indented entry); other line breaks are kept
// and filled by roff.
void paragraphs(std::string& out, std::string_view text, std::string_view paragraph) {
    bool started = false;
    bool gap = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view current = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        while (!current.empty() && is_space(current.back()))
            current.remove_suffix(1);
        if (is_blank(current)) {
            gap = started;
            continue;
        }
        if (gap) {
            out += paragraph;
            out += '\n';
        }
        gap = false;
        started = true;
        text_line(out, current);
    }
}

std::string bold(std::string_view text) { return "\\fB" + escape(text) + "\\fR"; }
std::string italic(std::string_view text) { return "\\fI" + escape(text) + "\\fR"; }

// --- synopsis ---------------------------------------------------------------

// An option in the synopsis: "[-O|--out MODE]", with an unbreakable space
// before the value so a line never ends between an option and its value.
std::string synopsis_item(const ArgSpec& arg) {
    std::string item;
    if (arg.kind == ArgKind::Positional) {
        item = italic(value_name(arg));
        if (!arg.required)
            item = "[" + item + "]";
        if (arg.multiple)
            item += "...";
        return std::string(unbroken) + item;
    }
    if (arg.short_name != 0)
        item = bold(std::string("-") + arg.short_name);
    if (!arg.long_name.empty()) {
        if (!item.empty())
            item += '|';
        item += bold("--" + arg.long_name);
    }
    if (takes_value(arg))
        item += "\\ " + italic(value_name(arg));
    if (!arg.required)
        item = "[" + item + "]";
    if (arg.kind == ArgKind::Repeatable || arg.kind == ArgKind::Count)
        item += "...";
    return std::string(unbroken) + item;
}

// The usage of `command`, reached by `path`: options, then positional
// arguments, then the subcommand. Where a subcommand cannot follow the
// positional arguments (they exclude each other, or options before it are
// the subcommand's) the subcommand form gets a line of its own.
void synopsis(std::string& out, const CommandSpec& command, std::string_view path) {
    // Filled but not stretched to the right margin: spread-out items read badly.
    out += ".na\n";
    out += bold(path) + '\n';
    for (const ArgSpec& arg : command.args)
        if (arg.kind != ArgKind::Positional)
            out += synopsis_item(arg) + '\n';
    for (const ArgSpec& arg : command.args)
        if (arg.kind == ArgKind::Positional)
            out += synopsis_item(arg) + '\n';
    if (!command.subcommands.empty()) {
        if (command.args_conflict_with_subcommands || command.options_carry_into_subcommand) {
            out += ".br\n";
            out += bold(path) + ' ' + italic("COMMAND") + '\n';
        } else {
            out += '[';
            out += italic("COMMAND");
            out += "]\n";
        }
    }
    out += ".ad\n";
}

// --- argument entries -------------------------------------------------------

std::string entry_tag(const ArgSpec& arg) {
    if (arg.kind == ArgKind::Positional)
        return synopsis_item(arg);
    std::string tag;
    if (arg.short_name != 0)
        tag = std::string(unbroken) + bold(std::string("-") + arg.short_name);
    if (!arg.long_name.empty()) {
        if (!tag.empty())
            tag += ", ";
        tag += std::string(unbroken) + bold("--" + arg.long_name);
    }
    if (takes_value(arg))
        tag += ' ' + italic(value_name(arg));
    return tag;
}

void entry(std::string& out, const ArgSpec& arg) {
    out += ".TP\n";
    out += entry_tag(arg) + '\n';
    paragraphs(out, arg.long_help.empty() ? arg.help : arg.long_help, ".IP");
    if (arg.default_text) {
        out += ".IP\n";
        out += "Default: " + bold(*arg.default_text) + '\n';
    }
    if (arg.type == ValueType::Choice && !arg.choices.empty()) {
        // The values as a tight bullet list: .PD 0 drops the space between items.
        out += ".IP\n"
               "Possible values:\n"
               ".RS\n"
               ".PD 0\n";
        for (const Choice& choice : arg.choices) {
            out += ".IP \\(bu 2\n";
            out += bold(choice.name);
            const std::string help = one_line(choice.help);
            if (!help.empty())
                out += ": " + escape_text(help);
            out += '\n';
        }
        out += ".PD\n"
               ".RE\n";
    }
}

// Positional arguments first, then the options without a heading, then each
// heading's options under a bold caption, headings in order of first use.
void entries(std::string& out, const CommandSpec& command) {
    for (const ArgSpec& arg : command.args)
        if (arg.kind == ArgKind::Positional)
            entry(out, arg);
    std::vector<std::string_view> headings;
    for (const ArgSpec& arg : command.args) {
        if (arg.kind == ArgKind::Positional)
            continue;
        if (arg.heading.empty()) {
            entry(out, arg);
            continue;
        }
        bool known = false;
        for (std::string_view heading : headings)
            known = known || heading == arg.heading;
        if (!known)
            headings.push_back(arg.heading);
    }
    for (std::string_view heading : headings) {
        out += ".PP\n";
        out += bold(heading) + '\n';
        for (const ArgSpec& arg : command.args)
            if (arg.kind != ArgKind::Positional && arg.heading == heading)
                entry(out, arg);
    }
}

std::string description_of(const CommandSpec& command) {
    return command.long_about.empty() ? command.about : command.long_about;
}

void subcommand_sections(std::string& out, const CommandSpec& command, const std::string& path) {
    for (const CommandSpec& subcommand : command.subcommands) {
        const std::string sub_path = path + ' ' + subcommand.name;
        out += ".SS " + argument(sub_path) + '\n';
        const std::string description = description_of(subcommand);
        paragraphs(out, description, ".PP");
        if (!is_blank(description))
            out += ".PP\n";
        synopsis(out, subcommand, sub_path);
        entries(out, subcommand);
        subcommand_sections(out, subcommand, sub_path);
    }
}

// A term on one line: its spaces are unbreakable, so a command line in an
// example is never cut in two.
std::string unbroken_term(std::string_view term) {
    std::string out = "\\fB";
    std::size_t start = 0;
    while (start <= term.size()) {
        const std::size_t end = std::min(term.find(' ', start), term.size());
        if (start > 0)
            out += "\\ ";
        out += escape_text(term.substr(start, end - start));
        start = end + 1;
    }
    out += "\\fR";
    return out;
}

void added_section(std::string& out, const ManualSection& section) {
    out += ".SH " + argument(section.title) + '\n';
    paragraphs(out, section.text, ".PP");
    for (const ManualEntry& entry : section.entries) {
        out += ".TP\n";
        out += unbroken_term(entry.term) + '\n';
        paragraphs(out, entry.text, ".IP");
    }
}

}  // namespace

std::string render_manpage(const CommandSpec& root, std::span<const ManualSection> sections) {
    const CommandSpec tree = visible_command_tree(root);
    const std::string source = root.version.empty() ? root.name : root.name + ' ' + root.version;
    std::string out;
    out += ".TH " + argument(root.name) + " 1 \"\" " + argument(source) + " \"\"\n";

    out += ".SH NAME\n";
    const std::string about = one_line(tree.about);
    text_line(out, about.empty() ? tree.name : tree.name + " - " + about);

    out += ".SH SYNOPSIS\n";
    synopsis(out, tree, tree.name);

    const std::string description = description_of(tree);
    if (!is_blank(description)) {
        out += ".SH DESCRIPTION\n";
        paragraphs(out, description, ".PP");
    }

    if (!tree.args.empty()) {
        out += ".SH OPTIONS\n";
        entries(out, tree);
    }

    if (!tree.subcommands.empty()) {
        out += ".SH SUBCOMMANDS\n";
        subcommand_sections(out, tree, tree.name);
    }

    for (const ManualSection& section : sections)
        added_section(out, section);

    if (!root.version.empty()) {
        out += ".SH VERSION\n";
        text_line(out, root.version);
    }
    return out;
}

}  // namespace zarn::app::cli
