/*
 * Turns a command definition into a completion script for bash, elvish, fish, PowerShell or zsh.
 * generate_completion copies the definition without its hidden parts, adds the parser's own help
 * and version entries, flattens the tree into nodes and hands these to one generator per shell.
 * The scripts share one design: a walk over the words before the cursor finds the innermost
 * subcommand and what has been given to it, then a test on that subcommand picks the candidates.
 * Walk and choice meet in a few script variables (cmd, pending, seen, npos, ended), so both halves
 * of a generator must agree on their meaning. Nodes point into the copied tree, which must outlive
 * them unchanged.
 */
#include "app/src/cli/completion.h"

#include "app/src/cli/one_line.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::app::cli {
namespace {

// Texts of the parser's own additions, as listed in scripts and the manual.
constexpr std::string_view help_flag_help = "Print help";
constexpr std::string_view version_flag_help = "Print version";
constexpr std::string_view help_command_about = "Print the help of the program or of one of its subcommands";
constexpr std::string_view help_command_argument_help = "The subcommand to describe";

// Looks at this command's own arguments, not at those of its subcommands. The name is given
// without dashes and must not be empty, since positionals have an empty long name and would match.
bool uses_long_name(const CommandSpec& command, std::string_view name) {
    for (const ArgSpec& arg : command.args)
        if (arg.long_name == name)
            return true;
    return false;
}

// Must not be asked about 0, which is the value of every argument without a short name. The
// callers ask about 'h' and 'V'; the comparison is case-sensitive, so an option -v leaves -V free.
bool uses_short_name(const CommandSpec& command, char name) {
    for (const ArgSpec& arg : command.args)
        if (arg.short_name == name)
            return true;
    return false;
}

// A flag the parser adds; `command` is the definition as given, so a hidden
// argument that claims a name keeps it.
ArgSpec builtin_flag(const CommandSpec& command, std::string_view name, char short_name, std::string_view help) {
    ArgSpec flag;
    flag.id = std::string(name);
    flag.long_name = std::string(name);
    // A short name already taken stays with its owner and the flag keeps just its long form: with
    // an option -h for a height, the added flag answers to --help alone.
    if (!uses_short_name(command, short_name))
        flag.short_name = short_name;
    // A Flag takes no value, so the scripts do not treat the word after it as one.
    flag.kind = ArgKind::Flag;
    flag.help = std::string(help);
    return flag;
}

// The parser's `help` subcommand; its argument names a subcommand, so the
// visible ones are its choices.
CommandSpec help_command(const std::vector<CommandSpec>& visible_subcommands) {
    CommandSpec help;
    help.name = "help";
    help.about = std::string(help_command_about);
    // Without visible subcommands there is nothing to choose from, so the command gets no argument
    // at all instead of one with an empty choice list.
    if (visible_subcommands.empty())
        return help;
    ArgSpec target;
    target.id = "command";
    target.value_name = "COMMAND";
    target.kind = ArgKind::Positional;
    target.type = ValueType::Choice;
    target.help = std::string(help_command_argument_help);
    // The list is taken before the help command itself joins it, so "help" is not among its own
    // choices. `multiple` stays false: after one name nothing more is completed.
    for (const CommandSpec& subcommand : visible_subcommands)
        target.choices.push_back(Choice{subcommand.name, subcommand.about});
    help.args.push_back(std::move(target));
    return help;
}

// Recursive copy of what may be shown. Fields not copied here keep their defaults in the result.
// The tests for names already in use look at `command`, not at `copy`, because a hidden argument
// or subcommand is gone from the copy but is still known to the parser.
CommandSpec visible_copy(const CommandSpec& command) {
    CommandSpec copy;
    copy.name = command.name;
    copy.about = command.about;
    copy.long_about = command.long_about;
    copy.version = command.version;
    copy.args_conflict_with_subcommands = command.args_conflict_with_subcommands;
    for (const ArgSpec& arg : command.args) {
        // An option without a name cannot be given, so there is nothing to show.
        const bool nameless = arg.kind != ArgKind::Positional && arg.long_name.empty() && arg.short_name == 0;
        // The relative order of the arguments that stay is kept, and the scripts count positionals
        // by that order.
        if (!arg.hidden && !nameless)
            copy.args.push_back(arg);
    }
    for (const CommandSpec& subcommand : command.subcommands)
        if (!subcommand.hidden)
            copy.subcommands.push_back(visible_copy(subcommand));
    // Added at each level of the recursion, after the command's own arguments, so --help is
    // offered for subcommands too. The version flag is not added here, because it belongs to the
    // root alone.
    if (!uses_long_name(command, "help"))
        copy.args.push_back(builtin_flag(command, "help", 'h', help_flag_help));
    bool has_help_command = false;
    // A hidden subcommand called "help" counts as well and keeps the generated one out.
    for (const CommandSpec& subcommand : command.subcommands)
        has_help_command = has_help_command || subcommand.name == "help";
    // The test is on the subcommands as given, hidden ones included. A command whose single
    // subcommand is hidden still gets `help`, then without an argument. The added command does not
    // pass through visible_copy, so it has no --help flag of its own.
    if (!command.subcommands.empty() && !has_help_command)
        copy.subcommands.push_back(help_command(copy.subcommands));
    return copy;
}

// One command of the tree with what the scripts need of it.
struct Node {
    // The walk in each script builds the same text by appending a space and the subcommand's word
    // to its cmd variable, so "zarn tables" here must equal what the script arrives at after
    // reading `zarn tables`.
    std::string path;  // the program name and the subcommand names leading here
    // This and the argument pointers below refer into the command tree and own nothing.
    const CommandSpec* command = nullptr;
    std::vector<const ArgSpec*> options;
    std::vector<const ArgSpec*> positionals;
};

// Parents come before their children, so the root is the first node; the if/elif generators rely
// on the index alone to know which arm opens the chain. The addresses stay valid because the tree
// is not modified while nodes exist.
void collect_nodes(const CommandSpec& command, const std::string& path, std::vector<Node>& nodes) {
    Node node;
    node.path = path;
    node.command = &command;
    // Declaration order is kept in both lists. The index of a positional in its list is therefore
    // the number of positionals typed before it, which is what the scripts count in npos.
    for (const ArgSpec& arg : command.args)
        (arg.kind == ArgKind::Positional ? node.positionals : node.options).push_back(&arg);
    nodes.push_back(std::move(node));
    for (const CommandSpec& subcommand : command.subcommands)
        collect_nodes(subcommand, path + ' ' + subcommand.name, nodes);
}

// What can be offered for a value. Each generator translates these three cases into its shell's
// own means, so the choice is made in one place and does not differ between shells.
enum class ValueCompletion : std::uint8_t { Choices, Files, Nothing };

// Flags and counts have a type as well, by default Text, though it means nothing for them. For
// options, callers check takes_value before they use the result.
ValueCompletion value_completion(const ArgSpec& arg) {
    switch (arg.type) {
    case ValueType::Choice:
        return ValueCompletion::Choices;
    case ValueType::Path:
        return ValueCompletion::Files;
    case ValueType::Text:
        // Positional text is the command's operands, in practice file names;
        // an option's text (a page range, a password) has nothing to offer.
        return arg.kind == ArgKind::Positional ? ValueCompletion::Files : ValueCompletion::Nothing;
    case ValueType::U16:
    case ValueType::U32:
    case ValueType::U64:
    case ValueType::Size:
        return ValueCompletion::Nothing;
    }
    // Reached only by a value that is none of the enumerators, since each of them returns above.
    return ValueCompletion::Nothing;
}

// The names an option answers to, long before short: "--out", "-O".
std::vector<std::string> names_of(const ArgSpec& arg) {
    // For an option of a visible tree the result has at least one name, because visible_copy drops
    // those with neither. The generators depend on that where the joined names form a case
    // pattern, which must not be empty.
    std::vector<std::string> names;
    if (!arg.long_name.empty())
        names.push_back("--" + arg.long_name);
    if (arg.short_name != 0)
        names.push_back(std::string("-") + arg.short_name);
    return names;
}

// Takes in all options of the node, flags and counts as well as those with a value. Moving the
// strings is fine because names_of returns a fresh vector that the loop keeps alive.
std::vector<std::string> option_names(const Node& node) {
    std::vector<std::string> names;
    for (const ArgSpec* arg : node.options)
        for (std::string& name : names_of(*arg))
            names.push_back(std::move(name));
    return names;
}

// The names after which the next word is a value and not an argument of its own. Callers also test
// the result for emptiness, to leave out a branch that would otherwise have an empty pattern or
// list.
std::vector<std::string> value_option_names(const Node& node) {
    std::vector<std::string> names;
    for (const ArgSpec* arg : node.options)
        if (takes_value(*arg))
            for (std::string& name : names_of(*arg))
                names.push_back(std::move(name));
    return names;
}

// Includes the generated `help`, since the node points into the visible copy.
std::vector<std::string> subcommand_names(const Node& node) {
    std::vector<std::string> names;
    for (const CommandSpec& subcommand : node.command->subcommands)
        names.push_back(subcommand.name);
    return names;
}

std::vector<std::string> choice_names(const ArgSpec& arg) {
    std::vector<std::string> names;
    for (const Choice& choice : arg.choices)
        names.push_back(choice.name);
    return names;
}

// A subcommand name is recognised before the command's first argument when
// arguments conflict with subcommands, otherwise before its first positional
// argument; never after "--", from where every word is positional.
bool descends_only_when_fresh(const Node& node) { return node.command->args_conflict_with_subcommands; }

// Whether positional argument `index` also takes every later word: the last
// one, when it is `multiple`.
bool is_open_ended(const Node& node, std::size_t index) {
    // The first test also guards the access: an index past the end does not reach the element
    // unless the two sizes match. With positionals {output, inputs...} index 0 gives false and
    // index 1 gives true; `multiple` on any but the last has no effect here.
    return index + 1 == node.positionals.size() && node.positionals[index]->multiple;
}

// Whether a word can fall past the last positional argument, where nothing
// is left to complete: always, unless the last one takes every later word.
bool has_closed_end(const Node& node) {
    // The emptiness test must come first, as back() on an empty vector is undefined. Without
    // positionals, the very first operand is already past the end.
    return node.positionals.empty() || !node.positionals.back()->multiple;
}

// Options are offered for an empty word only where nothing else could come.
bool offers_options_only(const Node& node) {
    // When this holds, the generators drop the requirement that the word begin with "-", so
    // pressing Tab after a space lists the options at once. A command that also takes operands or
    // subcommands offers those first.
    return node.positionals.empty() && node.command->subcommands.empty();
}

// Cuts at the first blank line, before one_line sees the text, because one_line's result is meant
// to be a single line in the script. "Print pages.\n\nMore about it." passes on "Print pages."
// alone.
std::string first_paragraph(std::string_view text) {
    const std::size_t end = text.find("\n\n");
    return one_line(end == std::string_view::npos ? text : text.substr(0, end));
}

// Falls back to the long text when the short one is empty. Both may be empty; the result is then
// empty and the generators leave the description out or, for PowerShell, show the name.
std::string summary(const ArgSpec& arg) { return first_paragraph(arg.help.empty() ? arg.long_help : arg.help); }

// Same fallback for a command: `about` first, then the first paragraph of `long_about`.
std::string summary(const CommandSpec& command) {
    return first_paragraph(command.about.empty() ? command.long_about : command.about);
}

// The program name as part of a shell function name.
std::string identifier(std::string_view name) {
    // Works byte by byte in ASCII, without the locale: "my-tool.exe" becomes "my_tool_exe", and a
    // letter of two UTF-8 bytes becomes two underscores. A leading digit is kept, as the callers
    // put one or two underscores in front.
    std::string out;
    for (char c : name) {
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        out += word ? c : '_';
    }
    return out;
}

// Words every shell here reads literally without quotes.
bool is_plain_word(std::string_view text) {
    // An empty text needs quotes, otherwise the word would vanish from the command line.
    if (text.empty())
        return false;
    for (char c : text) {
        // Characters with a meaning in one of the shells are absent from this list, among them the
        // space, "$", "*", "~", "=" and the quotes. Adding one here changes the output of both
        // sh_quote and fish_quote.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || c == '.' || c == '/' || c == ',' || c == '+' || c == ':' || c == '@';
        if (!plain)
            return false;
    }
    return true;
}

// POSIX single quotes, for bash and zsh.
std::string sh_quote(std::string_view text) {
    // Quoting also makes a text literal inside a case pattern, where "*" or "|" would otherwise
    // act as pattern syntax. The path "zarn tables" has a space and comes out as 'zarn tables';
    // --out stays bare.
    if (is_plain_word(text))
        return std::string(text);
    std::string out = "'";
    for (char c : text) {
        // A single quote cannot be escaped inside single quotes, so the string is closed, an
        // escaped quote added and the string opened again: it's becomes 'it'\''s'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

// Fish single quotes, where only \' and \\ are escapes.
std::string fish_quote(std::string_view text) {
    // Shares the plain-word shortcut with sh_quote, but the escapes differ: it's becomes 'it\'s'
    // and a\b becomes 'a\\b'.
    if (is_plain_word(text))
        return std::string(text);
    std::string out = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '\'';
    return out;
}

// Fish double quotes, where \", \$ and \\ are escapes.
std::string fish_double_quote(std::string_view text) {
    // Used around text that already holds single-quoted parts, such as a condition with a quoted
    // path. Single quotes need no escape here, while "$" does, because fish expands variables in
    // double quotes.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '$' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// Elvish single quotes, where a doubled quote is a quote.
std::string elvish_quote(std::string_view text) {
    // Quotes even plain words, so the callers can place the result next to other syntax without a
    // further check. it's becomes 'it''s'.
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

// PowerShell single quotes. PowerShell also closes a single-quoted string at
// the typographic quotes U+2018 to U+201B, so those are doubled as well.
std::string powershell_quote(std::string_view text) {
    // Like elvish_quote this has no shortcut for plain words: a bare word in a PowerShell
    // expression would be read as a command or cause a syntax error.
    std::string out = "'";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'') {
            out += "''";
            continue;
        }
        // These quotes are the UTF-8 bytes E2 80 98 to E2 80 9B. The length test keeps the two
        // lookups inside the text, so a sequence cut off at the end is copied as it stands. Both
        // sides of the range test are plain char, so it holds whether char is signed or not.
        const bool typographic = c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
                                 text[i + 2] >= '\x98' && text[i + 2] <= '\x9B';
        if (typographic) {
            const std::string_view quote = text.substr(i, 3);
            out += quote;
            out += quote;
            // Steps over the two bytes already copied; the loop's own increment passes the first
            // one.
            i += 2;
            continue;
        }
        out += c;
    }
    out += '\'';
    return out;
}

// The caller supplies its shell's quoting, so words must arrive unquoted. The separator is written
// as is and stands between words only: {"--out", "-O"} with "|" and sh_quote gives --out|-O. No
// words give an empty text.
std::string join(const std::vector<std::string>& words, std::string_view separator,
                 std::string (*quote)(std::string_view)) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            out += separator;
        out += quote(words[i]);
    }
    return out;
}

// Indents by four spaces per level. A text with line breaks inside gets the indent on its first
// line alone, so wrapped_line writes the indent of its continuation lines itself.
void line(std::string& out, int depth, std::string_view text) {
    out.append(std::size_t(depth) * 4, ' ');
    out += text;
    out += '\n';
}

// `head` followed by the quoted words, continued on further lines (ending in
// a backslash) once a line grows past 100 columns.
void wrapped_line(std::string& out, int depth, std::string_view head, const std::vector<std::string>& words,
                  std::string (*quote)(std::string_view)) {
    std::string text(head);
    std::size_t width = std::size_t(depth) * 4 + text.size();
    for (const std::string& word : words) {
        const std::string quoted = quote(word);
        // Counts the space before the word, so a word that ends exactly in column 100 still fits.
        // The second condition keeps the first word on the head's line however long it is, as a
        // break there would leave the head alone. Breaks fall between quoted words, where a
        // backslash before the line end continues the command.
        if (width + 1 + quoted.size() > 100 && width > std::size_t(depth) * 4 + head.size()) {
            text += " \\\n";
            text.append(std::size_t(depth + 1) * 4, ' ');
            // A continuation line starts one level deeper and already has its indent, so the word
            // that follows gets no extra space.
            width = std::size_t(depth + 1) * 4;
        } else {
            text += ' ';
            width += 1;
        }
        text += quoted;
        width += quoted.size();
    }
    line(out, depth, text);
}

std::string replace_all(std::string text, std::string_view key, std::string_view value) {
    // The search resumes behind the inserted value, so a value that contains the key is not
    // expanded again and the loop ends. The key must not be empty, since an empty key is found
    // everywhere.
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

std::string number(std::size_t value) { return std::to_string(value); }

// One level for lines kept in a list before they are written. append_chain indents such a list as
// a whole, so lines inside a nested block carry their extra level themselves.
constexpr std::string_view indent = "    ";

// One arm of an if/elif chain: its test, parentheses included, and its body
// lines, indented relative to the arm.
struct Branch {
    std::string test;
    std::vector<std::string> lines;
};

// The branches as one chain at `depth` with `otherwise` as its else arm, in
// the syntax elvish and PowerShell share but for `elif`; without branches,
// `otherwise` stands on its own.
void append_chain(std::string& out, int depth, std::string_view elif, const std::vector<Branch>& branches,
                  const std::vector<std::string>& otherwise) {
    // Without a branch there is no `if` for an else to belong to, so the lines are written at the
    // outer depth.
    if (branches.empty()) {
        for (const std::string& text : otherwise)
            line(out, depth, text);
        return;
    }
    for (std::size_t i = 0; i < branches.size(); ++i) {
        // Each later arm closes the one before on the same line, because elvish accepts `elif`
        // only directly after the closing brace. With "elif" the second arm starts as "} elif
        // (test) {".
        const std::string keyword = i == 0 ? std::string("if") : "} " + std::string(elif);
        line(out, depth, keyword + " " + branches[i].test + " {");
        for (const std::string& text : branches[i].lines)
            line(out, depth + 1, text);
    }
    // An empty else arm is left out, and the closing brace below then ends the last branch.
    if (!otherwise.empty()) {
        line(out, depth, "} else {");
        for (const std::string& text : otherwise)
            line(out, depth + 1, text);
    }
    line(out, depth, "}");
}

// --- bash -------------------------------------------------------------------

constexpr std::string_view bash_helpers = R"(@FN@_offer() {
    local prefix=$1 word
    shift
    for word in "$@"; do
        if [[ $word == "$prefix"* ]]; then
            COMPREPLY+=("$word")
        fi
    done
}

@FN@_files() {
    local name
    compopt -o filenames 2>/dev/null
    while IFS= read -r name; do
        COMPREPLY+=("$name")
    done < <(compgen -f -- "$1")
}

@FN@() {
    local cur=${COMP_WORDS[COMP_CWORD]} cmd=@ROOT@ pending='' word
    local -i i seen=0 npos=0 ended=0
    COMPREPLY=()

    # Follow the words before the cursor into the innermost subcommand,
    # stepping over option values. `seen` tells whether that command has an
    # argument yet, `npos` counts its positional arguments and `ended` is set
    # after "--". A lone "-" (standard input) is positional.
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ -n $pending ]]; then
            # "--name=value" arrives as three words; the value is yet to come.
            [[ $word == '=' ]] || pending=''
            continue
        fi
        if ((ended)); then
            ((npos += 1))
            continue
        fi
        if [[ $word == -- ]]; then
            ended=1
            continue
        fi
        case $cmd in
)";

// Writes this command's arm of the `case $cmd in` inside the loop over earlier words. If -p takes
// a value, `zarn tables -p 2 f` goes: "tables" makes cmd "zarn tables" and clears the counters,
// "-p" sets pending, "2" clears it, and "f" raises npos to 1.
void append_bash_walk(std::string& out, const Node& node) {
    line(out, 2, sh_quote(node.path) + ")");
    line(out, 3, "case $word in");
    const std::vector<std::string> value_options = value_option_names(node);
    if (!value_options.empty()) {
        // Must stand before the "-?*" arm: the first matching pattern wins, and the general one
        // would take these names as flags, so their values would be counted as operands.
        line(out, 3, join(value_options, "|", sh_quote) + ")");
        line(out, 4, "pending=$word");
        line(out, 4, "seen=1");
        line(out, 4, ";;");
    }
    // The "?" asks for one character after the dash, which lets a lone "-" fall through to the arm
    // for operands. Short options with the value attached, as in -p2, also land here and rightly
    // leave pending empty.
    line(out, 3, "-?*)");
    line(out, 4, "seen=1");
    line(out, 4, ";;");
    line(out, 3, "*)");
    if (!node.command->subcommands.empty()) {
        // The chosen variable decides how long subcommand names stay recognised: `seen` is set by
        // options too, while `npos` is raised by operands only.
        line(out, 4, descends_only_when_fresh(node) ? "if ((seen == 0)); then" : "if ((npos == 0)); then");
        const int depth = 5;
        line(out, depth, "case $word in");
        line(out, depth, join(subcommand_names(node), "|", sh_quote) + ")");
        // The new cmd is the path of the child node, so the next word is judged by the child's
        // arm. Both counters describe the innermost command and start over; `continue` keeps the
        // subcommand's name from being counted as an operand below.
        line(out, depth + 1, "cmd=\"$cmd $word\"");
        line(out, depth + 1, "seen=0");
        line(out, depth + 1, "npos=0");
        line(out, depth + 1, "continue");
        line(out, depth + 1, ";;");
        line(out, depth, "esac");
        line(out, 4, "fi");
    }
    // A word that named no subcommand falls out of the inner case and arrives here, where it
    // counts as an operand.
    line(out, 4, "seen=1");
    line(out, 4, "((npos += 1))");
    line(out, 4, ";;");
    line(out, 3, "esac");
    line(out, 3, ";;");
}

// Completes one operand position. For positionals {count, files...} with count a number, index 0
// writes nothing and index 1 writes a block under ((npos >= 1)), so the third file is completed
// like the first.
void append_bash_slot(std::string& out, const std::string& fn, const Node& node, std::size_t index) {
    const ArgSpec& arg = *node.positionals[index];
    const ValueCompletion completion = value_completion(arg);
    if (completion == ValueCompletion::Nothing)
        return;
    const std::string test = is_open_ended(node, index) ? ">=" : "==";
    line(out, 2, "if ((npos " + test + " " + number(index) + ")); then");
    if (completion == ValueCompletion::Choices)
        wrapped_line(out, 3, fn + "_offer \"$cur\"", choice_names(arg), sh_quote);
    else
        line(out, 3, fn + "_files \"$cur\"");
    line(out, 2, "fi");
}

// Writes this command's arm of the second `case $cmd in`, run once after the walk. The order
// matters: a value still owed to an option comes first, then options, and only then subcommands
// and operands, since the earlier cases return before the later ones are tried.
void append_bash_complete(std::string& out, const std::string& fn, const Node& node) {
    line(out, 1, sh_quote(node.path) + ")");
    const std::vector<std::string> value_options = value_option_names(node);
    if (!value_options.empty()) {
        line(out, 2, "case $pending in");
        // Options that take a file share one arm because their bodies are equal; each option with
        // choices needs an arm with its own list.
        std::vector<std::string> file_options;
        bool any_without_candidates = false;
        for (const ArgSpec* arg : node.options) {
            if (!takes_value(*arg))
                continue;
            switch (value_completion(*arg)) {
            case ValueCompletion::Choices:
                line(out, 2, join(names_of(*arg), "|", sh_quote) + ")");
                wrapped_line(out, 3, fn + "_offer \"$cur\"", choice_names(*arg), sh_quote);
                line(out, 3, "return 0");
                line(out, 3, ";;");
                break;
            case ValueCompletion::Files:
                for (std::string& name : names_of(*arg))
                    file_options.push_back(std::move(name));
                break;
            case ValueCompletion::Nothing:
                any_without_candidates = true;
                break;
            }
        }
        if (!file_options.empty()) {
            line(out, 2, join(file_options, "|", sh_quote) + ")");
            line(out, 3, fn + "_files \"$cur\"");
            line(out, 3, "return 0");
            line(out, 3, ";;");
        }
        if (any_without_candidates) {
            // Matches any pending option, so it must be the last arm. An empty pending does not
            // match "?*" and goes on to the code after the case.
            line(out, 2, "?*)");
            line(out, 3, "# A number or free text: nothing to offer.");
            line(out, 3, "return 0");
            line(out, 3, ";;");
        }
        line(out, 2, "esac");
    }
    // The check on `ended` stays even here, because after "--" a word is an operand and no longer
    // an option.
    if (offers_options_only(node)) {
        line(out, 2, "if ((!ended)); then");
        wrapped_line(out, 3, fn + "_offer \"$cur\"", option_names(node), sh_quote);
        line(out, 2, "fi");
        line(out, 2, ";;");
        return;
    }
    if (!node.options.empty()) {
        // A lone "-" under the cursor counts as the start of an option here, unlike in the walk,
        // because the word is not finished yet. The return keeps file names from joining the
        // options.
        line(out, 2, "if ((!ended)) && [[ $cur == -* ]]; then");
        wrapped_line(out, 3, fn + "_offer \"$cur\"", option_names(node), sh_quote);
        line(out, 3, "return 0");
        line(out, 2, "fi");
    }
    // No return follows this block: where a subcommand may stand, the first operand may stand too,
    // so both sets of candidates are collected.
    if (!node.command->subcommands.empty()) {
        line(out, 2, descends_only_when_fresh(node) ? "if ((!ended && seen == 0)); then"
                                                    : "if ((!ended && npos == 0)); then");
        wrapped_line(out, 3, fn + "_offer \"$cur\"", subcommand_names(node), sh_quote);
        line(out, 2, "fi");
    }
    // Not guarded by `ended`, since after "--" operands are exactly what is expected.
    for (std::size_t i = 0; i < node.positionals.size(); ++i)
        append_bash_slot(out, fn, node, i);
    line(out, 2, ";;");
}

// The pieces must follow this order. The helper text ends inside the open loop and its `case $cmd
// in`, the walk arms fill it, the text after them closes both and opens the second case, and the
// completion arms fill that one. For zarn the function is _zarn, with _zarn_offer and _zarn_files
// as helpers.
void append_bash(std::string& out, const std::vector<Node>& nodes, std::string_view program) {
    const std::string fn = "_" + identifier(program);
    out += "# bash completion for " + one_line(program) + ".\n";
    out += "# Load it with `source`, or install it in the bash-completion directory.\n\n";
    out += replace_all(replace_all(std::string(bash_helpers), "@FN@", fn), "@ROOT@", sh_quote(program));
    for (const Node& node : nodes)
        append_bash_walk(out, node);
    // Bash splits "--name=" at the "=" sign, so directly after it the word under the cursor is "="
    // itself. It is emptied here, before the arms use it as a prefix, or no candidate would match.
    out += "        esac\n"
           "    done\n"
           "    # The cursor right after \"--name=\".\n"
           "    if [[ -n $pending && $cur == '=' ]]; then\n"
           "        cur=''\n"
           "    fi\n"
           "\n"
           "    case $cmd in\n";
    for (const Node& node : nodes)
        append_bash_complete(out, fn, node);
    out += "    esac\n"
           "    return 0\n"
           "}\n"
           "\n";
    out += "complete -F " + fn + " " + sh_quote(program) + "\n";
}

// --- zsh --------------------------------------------------------------------

// An entry of a _describe list: "name:description", colons in the name escaped.
std::string zsh_described(std::string_view name, std::string_view description) {
    // The first unescaped colon ends the name, so only the name needs escapes: "a:b" with the help
    // "Pick it" gives a\:b:Pick it, which sh_quote then wraps because of the backslash and the
    // space. Without a description the separating colon is left out as well.
    std::string entry;
    for (char c : name) {
        if (c == ':' || c == '\\')
            entry += '\\';
        entry += c;
    }
    if (!description.empty()) {
        entry += ':';
        entry += description;
    }
    return sh_quote(entry);
}

// Entries must come already quoted, as zsh_described returns them; each is written as one array
// element on a line of its own.
void append_zsh_array(std::string& out, int depth, std::string_view name, const std::vector<std::string>& entries) {
    line(out, depth, std::string(name) + "=(");
    for (const std::string& entry : entries)
        line(out, depth + 1, entry);
    line(out, depth, ")");
}

std::vector<std::string> zsh_choice_entries(const ArgSpec& arg) {
    std::vector<std::string> entries;
    for (const Choice& choice : arg.choices)
        entries.push_back(zsh_described(choice.name, one_line(choice.help)));
    return entries;
}

// The script's ret starts at 1 and becomes 0 when _describe has added matches. The function
// returns it, which tells zsh's completion system whether anything was found.
void append_zsh_options(std::string& out, int depth, const Node& node) {
    std::vector<std::string> entries;
    for (const ArgSpec* arg : node.options)
        for (const std::string& name : names_of(*arg))
            entries.push_back(zsh_described(name, summary(*arg)));
    append_zsh_array(out, depth, "option_list", entries);
    line(out, depth, "_describe -t options 'option' option_list && ret=0");
}

// Ends inside the open loop and case, which append_zsh_walk fills. The loop starts at 2 because
// zsh arrays count from 1 and the first word is the program; it stops before CURRENT, the word
// being completed. Pending is cleared by any word, without bash's test for "=", since zsh keeps
// "--name=value" in one word.
constexpr std::string_view zsh_head = R"(#compdef @PROG@

# zsh completion for @NAME@.
# Install it as @FN@ in a directory on $fpath, or load it with `source`.

@FN@() {
    local cmd=@ROOT@ pending='' word
    # Not "options" or "commands": zsh already uses those names.
    local -a option_list value_list command_list
    integer i seen=0 npos=0 ended=0 ret=1

    # Follow the words before the cursor into the innermost subcommand,
    # stepping over option values. `seen` tells whether that command has an
    # argument yet, `npos` counts its positional arguments and `ended` is set
    # after "--". A lone "-" (standard input) is positional.
    for (( i = 2; i < CURRENT; i++ )); do
        word=${words[i]}
        if [[ -n $pending ]]; then
            pending=''
            continue
        fi
        if (( ended )); then
            (( npos += 1 ))
            continue
        fi
        if [[ $word == -- ]]; then
            ended=1
            continue
        fi
        case $cmd in
)";

// Same walk as in bash, with the same order of arms. A complete "--name=value" matches the general
// option pattern, not the list of names, so it leaves pending empty and the next word is read as
// an argument.
void append_zsh_walk(std::string& out, const Node& node) {
    line(out, 2, "(" + sh_quote(node.path) + ")");
    line(out, 3, "case $word in");
    const std::vector<std::string> value_options = value_option_names(node);
    if (!value_options.empty()) {
        line(out, 3, "(" + join(value_options, "|", sh_quote) + ")");
        line(out, 4, "pending=$word");
        line(out, 4, "seen=1");
        line(out, 4, ";;");
    }
    line(out, 3, "(-?*)");
    line(out, 4, "seen=1");
    line(out, 4, ";;");
    line(out, 3, "(*)");
    if (!node.command->subcommands.empty()) {
        line(out, 4, descends_only_when_fresh(node) ? "if (( seen == 0 )); then" : "if (( npos == 0 )); then");
        const int depth = 5;
        line(out, depth, "case $word in");
        // On a match, `continue` goes to the next word of the walk; any other word leaves the case
        // and is counted as an operand.
        line(out, depth, "(" + join(subcommand_names(node), "|", sh_quote) + ")");
        line(out, depth + 1, "cmd=\"$cmd $word\"");
        line(out, depth + 1, "seen=0");
        line(out, depth + 1, "npos=0");
        line(out, depth + 1, "continue");
        line(out, depth + 1, ";;");
        line(out, depth, "esac");
        line(out, 4, "fi");
    }
    line(out, 4, "seen=1");
    line(out, 4, "(( npos += 1 ))");
    line(out, 4, ";;");
    line(out, 3, "esac");
    line(out, 3, ";;");
}

// Unlike the bash version this also writes a block when there is nothing to offer: _message then
// shows the value's name as a hint. It adds no match, so ret stays as it was.
void append_zsh_slot(std::string& out, const Node& node, std::size_t index) {
    const ArgSpec& arg = *node.positionals[index];
    const std::string test = is_open_ended(node, index) ? ">=" : "==";
    line(out, 2, "if (( npos " + test + " " + number(index) + " )); then");
    switch (value_completion(arg)) {
    case ValueCompletion::Choices:
        append_zsh_array(out, 3, "value_list", zsh_choice_entries(arg));
        line(out, 3, "_describe -t values " + sh_quote(value_name(arg)) + " value_list && ret=0");
        break;
    case ValueCompletion::Files:
        line(out, 3, "_files && ret=0");
        break;
    case ValueCompletion::Nothing:
        line(out, 3, "_message " + sh_quote(value_name(arg)));
        break;
    }
    line(out, 2, "fi");
}

void append_zsh_complete(std::string& out, const Node& node) {
    line(out, 1, "(" + sh_quote(node.path) + ")");
    if (!value_option_names(node).empty()) {
        line(out, 2, "case $pending in");
        for (const ArgSpec* arg : node.options) {
            if (!takes_value(*arg))
                continue;
            // Each option gets an arm of its own, also one without candidates, because its message
            // names its own value. No catch-all arm is needed for that reason.
            line(out, 2, "(" + join(names_of(*arg), "|", sh_quote) + ")");
            switch (value_completion(*arg)) {
            case ValueCompletion::Choices:
                append_zsh_array(out, 3, "value_list", zsh_choice_entries(*arg));
                line(out, 3, "_describe -t values " + sh_quote(value_name(*arg)) + " value_list && ret=0");
                break;
            case ValueCompletion::Files:
                line(out, 3, "_files && ret=0");
                break;
            case ValueCompletion::Nothing:
                line(out, 3, "_message " + sh_quote(value_name(*arg)));
                break;
            }
            // Ends the function after an option's value, so that options, subcommands and operands
            // are not offered in its place.
            line(out, 3, "return $ret");
            line(out, 3, ";;");
        }
        line(out, 2, "esac");
    }
    if (offers_options_only(node)) {
        line(out, 2, "if (( ! ended )); then");
        append_zsh_options(out, 3, node);
        line(out, 2, "fi");
        line(out, 2, ";;");
        return;
    }
    if (!node.options.empty()) {
        // Tests PREFIX, the part of the word before the cursor, so text after the cursor does not
        // affect the choice.
        line(out, 2, "if (( ! ended )) && [[ $PREFIX == -* ]]; then");
        append_zsh_options(out, 3, node);
        line(out, 3, "return $ret");
        line(out, 2, "fi");
    }
    // As in bash, subcommands do not end the arm: operands at the same position are added to them
    // below.
    if (!node.command->subcommands.empty()) {
        line(out, 2, descends_only_when_fresh(node) ? "if (( ! ended && seen == 0 )); then"
                                                    : "if (( ! ended && npos == 0 )); then");
        std::vector<std::string> entries;
        for (const CommandSpec& subcommand : node.command->subcommands)
            entries.push_back(zsh_described(subcommand.name, summary(subcommand)));
        append_zsh_array(out, 3, "command_list", entries);
        line(out, 3, "_describe -t commands 'command' command_list && ret=0");
        line(out, 2, "fi");
    }
    for (std::size_t i = 0; i < node.positionals.size(); ++i)
        append_zsh_slot(out, node, i);
    line(out, 2, ";;");
}

// The head leaves the loop and its case open; the walks, the closing text and the completion arms
// must follow in this order. The unquoted name goes only into comments, the quoted one into lines
// that zsh reads.
void append_zsh(std::string& out, const std::vector<Node>& nodes, std::string_view program) {
    const std::string fn = "_" + identifier(program);
    std::string head = replace_all(std::string(zsh_head), "@FN@", fn);
    head = replace_all(std::move(head), "@PROG@", sh_quote(program));
    head = replace_all(std::move(head), "@NAME@", one_line(program));
    out += replace_all(std::move(head), "@ROOT@", sh_quote(program));
    for (const Node& node : nodes)
        append_zsh_walk(out, node);
    // For "--out=fi" pending becomes "--out", and compset moves "--out=" out of PREFIX, so the
    // value is matched against "fi" alone. This has to come before the case, whose arms test
    // pending. The walk cannot do it, as it stops before the word under the cursor.
    out += "        esac\n"
           "    done\n"
           "    # \"--name=value\" is one word: complete the part after the \"=\".\n"
           "    if [[ -z $pending && $PREFIX == --*=* ]]; then\n"
           "        pending=${PREFIX%%=*}\n"
           "        compset -P 1 '*='\n"
           "    fi\n"
           "\n"
           "    case $cmd in\n";
    for (const Node& node : nodes)
        append_zsh_complete(out, node);
    out += "    esac\n"
           "    return $ret\n"
           "}\n"
           "\n"
           "# Autoloaded from $fpath the file is the function's body: define it and\n"
           "# complete. Loaded with `source`, register it.\n";
    out += "if [[ ${funcstack[1]} == " + fn + " ]]; then\n";
    out += "    " + fn + " \"$@\"\n";
    out += "else\n";
    out += "    compdef " + fn + " " + sh_quote(program) + "\n";
    out += "fi\n";
}

// --- fish -------------------------------------------------------------------

constexpr std::string_view fish_head = R"(# fish completion for @NAME@.
# Install it as @FILE@.fish in ~/.config/fish/completions, or load it with `source`.

# Succeeds when the word under the cursor belongs to the command $argv[1]:
# "@NAME@" or a path such as "@NAME@ SUBCOMMAND". A second argument narrows
# it: "fresh" when the command has no argument yet, "first" when it has no
# positional argument yet (both never after "--"), "pos N" when the word
# would be positional argument N (from 0), "from N" when it would be
# argument N or a later one. A lone "-" (standard input) is positional.
function @FN@_at
    set -l tokens (commandline -opc)
    set -e tokens[1]
    set -l cmd @ROOT@
    set -l pending 0
    set -l seen 0
    set -l npos 0
    set -l ended 0
    for token in $tokens
        if test $pending = 1
            set pending 0
            continue
        end
        if test $ended = 1
            set npos (math $npos + 1)
            continue
        end
        if test "x$token" = x--
            set ended 1
            continue
        end
)";

// Here the arms form an if/else if chain, so the first node must open it; append_fish closes it
// with one `end` after the last node.
void append_fish_walk(std::string& out, const Node& node, bool first) {
    line(out, 2, std::string(first ? "if" : "else if") + " test \"$cmd\" = " + fish_quote(node.path));
    const std::vector<std::string> value_options = value_option_names(node);
    // The option test opens the inner chain when no option takes a value, and otherwise continues
    // it. A fixed "else if" would have no `if` before it.
    std::string keyword = "if";
    if (!value_options.empty()) {
        line(out, 3, "if contains -- $token " + join(value_options, " ", fish_quote));
        line(out, 4, "set pending 1");
        line(out, 4, "set seen 1");
        keyword = "else if";
    }
    // Comes after the list of value options for the same reason as in bash: this pattern matches
    // their names too. A lone "-" does not match and is counted as an operand.
    line(out, 3, keyword + " string match -q -- '-?*' $token");
    line(out, 4, "set seen 1");
    if (!node.command->subcommands.empty()) {
        const std::string test = descends_only_when_fresh(node) ? "test $seen = 0" : "test $npos = 0";
        line(out, 3, "else if " + test + "; and contains -- $token " + join(subcommand_names(node), " ", fish_quote));
        // Only one arm of the chain runs, so no `continue` is needed to keep the name from being
        // counted.
        line(out, 4, "set cmd \"$cmd $token\"");
        line(out, 4, "set seen 0");
        line(out, 4, "set npos 0");
    }
    line(out, 3, "else");
    line(out, 4, "set seen 1");
    line(out, 4, "set npos (math $npos + 1)");
    line(out, 3, "end");
}

// The -a list of a Choice: each name with its description after a tab, in
// fish's own quoting, then quoted once more as the argument of -a.
std::string fish_choices(const ArgSpec& arg) {
    // A choice json with the help "JSON lines" adds json\t'JSON lines' to the list. The outer
    // quoting doubles the backslash, fish undoes that when it reads the script, and the list
    // itself is expanded when completion runs.
    std::string list;
    for (const Choice& choice : arg.choices) {
        if (!list.empty())
            list += ' ';
        list += fish_quote(choice.name);
        const std::string help = one_line(choice.help);
        // The backslash and the t are written as two characters outside the single quotes, since
        // fish turns them into a tab only when they are unquoted.
        if (!help.empty())
            list += "\\t" + fish_quote(help);
    }
    return fish_double_quote(list);
}

// Fish has no single completion function here: each subcommand, option and operand position is a
// `complete` line of its own, with a condition that calls the _at function. Its status decides
// whether the line applies to the word under the cursor.
void append_fish_complete(std::string& out, const std::string& fn, const Node& node, std::string_view program) {
    const std::string head = "complete -c " + fish_quote(program) + " -n ";
    const std::string at = fn + "_at " + fish_quote(node.path);
    for (const CommandSpec& subcommand : node.command->subcommands) {
        // The condition is a command kept as a string, so it is quoted as a whole and the path
        // inside it once more: "__zarn_at 'zarn tables' first". The inner quotes keep the path
        // together as $argv[1].
        std::string entry = head + fish_double_quote(at + (descends_only_when_fresh(node) ? " fresh" : " first"));
        // Quoted twice because fish reads the text twice, once as an argument of `complete` and
        // once when it expands the candidate list. A plain name is left bare by both.
        entry += " -a " + fish_quote(fish_quote(subcommand.name));
        const std::string about = summary(subcommand);
        if (!about.empty())
            entry += " -d " + fish_quote(about);
        line(out, 0, entry);
    }
    for (const ArgSpec* arg : node.options) {
        std::string entry = head + fish_double_quote(at);
        if (arg->short_name != 0)
            entry += " -s " + fish_quote(std::string(1, arg->short_name));
        if (!arg->long_name.empty())
            entry += " -l " + fish_quote(arg->long_name);
        const std::string help = summary(*arg);
        if (!help.empty())
            entry += " -d " + fish_quote(help);
        // -x asks for a value and rules out file names, -r -F asks for a value and allows them.
        // Flags and counts get none of these, so fish does not expect a word after them.
        if (takes_value(*arg)) {
            switch (value_completion(*arg)) {
            case ValueCompletion::Choices:
                entry += " -x -a " + fish_choices(*arg);
                break;
            case ValueCompletion::Files:
                entry += " -r -F";
                break;
            case ValueCompletion::Nothing:
                entry += " -x";
                break;
            }
        }
        line(out, 0, entry);
    }
    for (std::size_t i = 0; i < node.positionals.size(); ++i) {
        const ArgSpec& arg = *node.positionals[i];
        // The word and the number become $argv[2] and $argv[3] of the _at function. A last operand
        // with `multiple` at index 1 gives "from 1", which holds for npos 1, 2 and so on, while
        // "pos 1" holds for npos 1 alone.
        std::string entry = head + fish_double_quote(at + (is_open_ended(node, i) ? " from " : " pos ") + number(i));
        // -F allows file names even if another matching line has turned them off with -f.
        switch (value_completion(arg)) {
        case ValueCompletion::Choices:
            entry += " -f -a " + fish_choices(arg);
            break;
        case ValueCompletion::Files:
            entry += " -F";
            break;
        case ValueCompletion::Nothing:
            entry += " -f";
            break;
        }
        line(out, 0, entry);
    }
    // Past the last positional argument no file name fits.
    if (has_closed_end(node))
        line(out, 0, head + fish_double_quote(at + " from " + number(node.positionals.size())) + " -f");
}

// Defines the _at function first, because the `complete` lines written after it call it. The walk
// arms go into the loop that the head leaves open.
void append_fish(std::string& out, const std::vector<Node>& nodes, std::string_view program) {
    const std::string fn = "__" + identifier(program);
    std::string head = replace_all(std::string(fish_head), "@FN@", fn);
    head = replace_all(std::move(head), "@NAME@", one_line(program));
    head = replace_all(std::move(head), "@FILE@", one_line(program));
    out += replace_all(std::move(head), "@ROOT@", fish_quote(program));
    for (std::size_t i = 0; i < nodes.size(); ++i)
        append_fish_walk(out, nodes[i], i == 0);
    // Closes the if chain and the loop, then answers the question put in the arguments. The words
    // fresh, first, pos and from must stay the same as those append_fish_complete writes. After
    // `zarn tables f ` the walk has cmd "zarn tables" and npos 1: "pos 0" fails and "from 1"
    // succeeds.
    out += "        end\n"
           "    end\n"
           "    test \"$cmd\" = $argv[1]; or return 1\n"
           "    set -q argv[2]; or return 0\n"
           "    switch $argv[2]\n"
           "        case fresh\n"
           "            test $seen = 0 -a $ended = 0; and return 0\n"
           "        case first\n"
           "            test $npos = 0 -a $ended = 0; and return 0\n"
           "        case pos\n"
           "            test $npos -eq $argv[3]; and return 0\n"
           "        case from\n"
           "            test $npos -ge $argv[3]; and return 0\n"
           "    end\n"
           "    return 1\n"
           "end\n";
    for (const Node& node : nodes) {
        out += '\n';
        append_fish_complete(out, fn, node, program);
    }
}

// --- elvish -----------------------------------------------------------------

std::string elvish_list(const std::vector<std::string>& words) { return "[" + join(words, " ", elvish_quote) + "]"; }

// Only the name is inserted on the command line; the description appears in the list, as in "json
// (JSON lines)". Without one, the name is shown alone.
std::string elvish_candidate(std::string_view name, std::string_view description) {
    std::string display(name);
    if (!description.empty())
        display += " (" + std::string(description) + ")";
    return "edit:complex-candidate " + elvish_quote(name) + " &display=" + elvish_quote(display);
}

// Writes one arm of the outer chain without its closing brace: the next arm's "} elif" closes it,
// and append_elvish closes the last one.
void append_elvish_walk(std::string& out, const Node& node, bool first) {
    line(out, 2, std::string(first ? "if" : "} elif") + " (eq $cmd " + elvish_quote(node.path) + ") {");
    const std::vector<std::string> value_options = value_option_names(node);
    std::string keyword = "if";
    if (!value_options.empty()) {
        line(out, 3, "if (has-value " + elvish_list(value_options) + " $word) {");
        line(out, 4, "set pending = $word");
        line(out, 4, "set seen = $true");
        keyword = "} elif";
    }
    // The two tests together do what "-?*" does in the other shells: "-" alone is an operand. The
    // prefix test is why the script loads the str module.
    line(out, 3, keyword + " (and (str:has-prefix $word '-') (not-eq $word '-')) {");
    line(out, 4, "set seen = $true");
    if (!node.command->subcommands.empty()) {
        const std::string fresh = descends_only_when_fresh(node) ? "(not $seen)" : "(== $npos 0)";
        line(out, 3, "} elif (and " + fresh + " (has-value " + elvish_list(subcommand_names(node)) + " $word)) {");
        // Elvish joins adjacent strings, so this yields the path of the child node.
        line(out, 4, "set cmd = $cmd' '$word");
        line(out, 4, "set seen = $false");
        // Written as a number and not as the string 0, matching the script's initial value.
        line(out, 4, "set npos = (num 0)");
    }
    line(out, 3, "} else {");
    line(out, 4, "set seen = $true");
    line(out, 4, "set npos = (+ $npos 1)");
    line(out, 3, "}");
}

// Returns unindented commands that output the candidates. An empty result means there is nothing
// to offer, and for operands the caller then leaves the whole block out. Nothing is filtered by
// the current word here, because elvish's editor matches candidates itself.
std::vector<std::string> elvish_value_lines(const ArgSpec& arg) {
    std::vector<std::string> lines;
    switch (value_completion(arg)) {
    case ValueCompletion::Choices:
        for (const Choice& choice : arg.choices)
            lines.push_back(elvish_candidate(choice.name, one_line(choice.help)));
        break;
    case ValueCompletion::Files:
        lines.push_back("edit:complete-filename $current");
        break;
    case ValueCompletion::Nothing:
        break;
    }
    return lines;
}

std::vector<std::string> elvish_option_lines(const Node& node) {
    std::vector<std::string> lines;
    for (const ArgSpec* arg : node.options)
        for (const std::string& name : names_of(*arg))
            lines.push_back(elvish_candidate(name, summary(*arg)));
    return lines;
}

void append_elvish_complete(std::string& out, const Node& node, bool first) {
    line(out, 1, std::string(first ? "if" : "} elif") + " (eq $cmd " + elvish_quote(node.path) + ") {");
    // Cases that exclude each other go into `branches`: a value owed to an option, then a word
    // starting with a dash. `otherwise` holds separate `if` blocks, of which several may apply to
    // the same word.
    std::vector<Branch> branches;
    for (const ArgSpec* arg : node.options) {
        if (takes_value(*arg) && value_completion(*arg) != ValueCompletion::Nothing)
            branches.push_back({"(has-value " + elvish_list(names_of(*arg)) + " $pending)", elvish_value_lines(*arg)});
    }
    // Accepts whatever pending option the tests above did not, so it must be added after them.
    // Without it such a value would fall through to subcommands and operands.
    if (!value_option_names(node).empty())
        branches.push_back({"(not-eq $pending '')", {"# A number or free text: nothing to offer.", "nop"}});
    std::vector<std::string> otherwise;
    if (offers_options_only(node)) {
        otherwise.push_back("if (not $ended) {");
        for (const std::string& option : elvish_option_lines(node))
            otherwise.push_back(std::string(indent) + option);
        otherwise.push_back("}");
    } else {
        // Added last, so that a value starting with "-" is still completed as the value of the
        // pending option.
        if (!node.options.empty())
            branches.push_back({"(and (not $ended) (str:has-prefix $current '-'))", elvish_option_lines(node)});
        // Goes into the else arm together with the operands: while npos is 0, subcommands and
        // candidates for the first operand are both offered.
        if (!node.command->subcommands.empty()) {
            otherwise.push_back(descends_only_when_fresh(node) ? "if (and (not $ended) (not $seen)) {"
                                                               : "if (and (not $ended) (== $npos 0)) {");
            for (const CommandSpec& subcommand : node.command->subcommands)
                otherwise.push_back(std::string(indent) + elvish_candidate(subcommand.name, summary(subcommand)));
            otherwise.push_back("}");
        }
        for (std::size_t i = 0; i < node.positionals.size(); ++i) {
            // The index keeps counting over positions without candidates, so a skipped number
            // operand does not shift the positions of those after it.
            const std::vector<std::string> values = elvish_value_lines(*node.positionals[i]);
            if (values.empty())
                continue;
            otherwise.push_back("if (" + std::string(is_open_ended(node, i) ? ">=" : "==") + " $npos " + number(i) +
                                ") {");
            for (const std::string& value : values)
                otherwise.push_back(std::string(indent) + value);
            otherwise.push_back("}");
        }
    }
    // Happens for a command without options or subcommands whose operands have no candidates. The
    // arm then gets an explicit command that does nothing.
    if (branches.empty() && otherwise.empty())
        otherwise.push_back("nop");
    append_chain(out, 2, "elif", branches, otherwise);
}

void append_elvish(std::string& out, const std::vector<Node>& nodes, std::string_view program) {
    out += "# elvish completion for " + one_line(program) + ".\n";
    out += "# Evaluate it from rc.elv, for example with `eval (slurp < " + one_line(program) + ".elv)`.\n\n";
    out += "use str\n\n";
    out += "set edit:completion:arg-completer[" + elvish_quote(program) + "] = {|@words|\n";
    // The last element is the word under the cursor, empty after a space. The walk takes the slice
    // from 1 up to but not including it, so neither the program nor the unfinished word is
    // counted.
    out += "    var current = $words[-1]\n";
    out += "    var cmd = " + elvish_quote(program) + "\n";
    out += "    var pending = ''\n"
           "    var seen = $false\n"
           "    var npos = (num 0)\n"
           "    var ended = $false\n"
           "\n"
           "    # Follow the words before the cursor into the innermost subcommand,\n"
           "    # stepping over option values. `seen` tells whether that command has an\n"
           "    # argument yet, `npos` counts its positional arguments and `ended` is set\n"
           "    # after \"--\". A lone \"-\" (standard input) is positional.\n"
           "    for word $words[1..-1] {\n"
           "        if (not-eq $pending '') {\n"
           "            set pending = ''\n"
           "            continue\n"
           "        }\n"
           "        if $ended {\n"
           "            set npos = (+ $npos 1)\n"
           "            continue\n"
           "        }\n"
           "        if (eq $word '--') {\n"
           "            set ended = $true\n"
           "            continue\n"
           "        }\n";
    for (std::size_t i = 0; i < nodes.size(); ++i)
        append_elvish_walk(out, nodes[i], i == 0);
    // Closes the last arm of the walk and then the loop. The second chain reads the variables only
    // after all earlier words have been followed.
    out += "        }\n"
           "    }\n"
           "\n";
    for (std::size_t i = 0; i < nodes.size(); ++i)
        append_elvish_complete(out, nodes[i], i == 0);
    // Closes the last arm of the second chain and the completer function.
    out += "    }\n"
           "}\n";
}

// --- PowerShell -------------------------------------------------------------

std::string powershell_list(const std::vector<std::string>& words) {
    // The array form works for one name as well as for several on the right of -cin.
    return "@(" + join(words, ", ", powershell_quote) + ")";
}

// CompletionResult refuses an empty tool tip, so a bare name stands in.
std::string powershell_offer(std::string_view name, std::string_view description, std::string_view kind) {
    // Calls the script block $offer, which the script's middle part defines; a choice json gives &
    // $offer 'json' 'JSON lines' 'ParameterValue'. `kind` is written without escapes because the
    // callers pass fixed words, which must be names of PowerShell's CompletionResultType.
    return "& $offer " + powershell_quote(name) + " " + powershell_quote(description.empty() ? name : description) +
           " '" + std::string(kind) + "'";
}

// Uses the case-sensitive operators -ceq and -cin, since PowerShell's plain ones ignore case and
// would confuse options such as -v and -V. As in elvish, the arm is left open for the next one to
// close.
void append_powershell_walk(std::string& out, const Node& node, bool first) {
    line(out, 2, std::string(first ? "if" : "} elseif") + " ($cmd -ceq " + powershell_quote(node.path) + ") {");
    const std::vector<std::string> value_options = value_option_names(node);
    std::string keyword = "if";
    if (!value_options.empty()) {
        line(out, 3, "if ($word -cin " + powershell_list(value_options) + ") {");
        line(out, 4, "$pending = $word");
        line(out, 4, "$seen = $true");
        keyword = "} elseif";
    }
    line(out, 3, keyword + " ($word.StartsWith('-') -and $word -ne '-') {");
    line(out, 4, "$seen = $true");
    if (!node.command->subcommands.empty()) {
        const std::string fresh = descends_only_when_fresh(node) ? "-not $seen" : "$npos -eq 0";
        line(out, 3, "} elseif (" + fresh + " -and ($word -cin " + powershell_list(subcommand_names(node)) + ")) {");
        // Extends the path to that of the child node; the two lines after it start the child's
        // counts afresh. As arms of one chain exclude each other, the word is not counted as an
        // operand as well.
        line(out, 4, "$cmd = $cmd + ' ' + $word");
        line(out, 4, "$seen = $false");
        line(out, 4, "$npos = 0");
    }
    line(out, 3, "} else {");
    line(out, 4, "$seen = $true");
    line(out, 4, "$npos++");
    line(out, 3, "}");
}

// An empty result means nothing to offer, as in elvish_value_lines. File names come from the
// $files block, which needs no argument because it reads $current itself.
std::vector<std::string> powershell_value_lines(const ArgSpec& arg) {
    std::vector<std::string> lines;
    switch (value_completion(arg)) {
    case ValueCompletion::Choices:
        for (const Choice& choice : arg.choices)
            lines.push_back(powershell_offer(choice.name, one_line(choice.help), "ParameterValue"));
        break;
    case ValueCompletion::Files:
        lines.push_back("& $files");
        break;
    case ValueCompletion::Nothing:
        break;
    }
    return lines;
}

std::vector<std::string> powershell_option_lines(const Node& node) {
    std::vector<std::string> lines;
    for (const ArgSpec* arg : node.options)
        for (const std::string& name : names_of(*arg))
            lines.push_back(powershell_offer(name, summary(*arg), "ParameterName"));
    return lines;
}

// Split like the elvish version: exclusive cases in `branches`, tested in the order they are
// added, and independent `if` blocks in `otherwise`.
void append_powershell_complete(std::string& out, const Node& node, bool first) {
    line(out, 1, std::string(first ? "if" : "} elseif") + " ($cmd -ceq " + powershell_quote(node.path) + ") {");
    std::vector<Branch> branches;
    for (const ArgSpec* arg : node.options) {
        if (takes_value(*arg) && value_completion(*arg) != ValueCompletion::Nothing)
            branches.push_back(
                {"($pending -cin " + powershell_list(names_of(*arg)) + ")", powershell_value_lines(*arg)});
    }
    // Must follow the tests for single options, as it matches any pending one. The body is a
    // comment alone, which PowerShell accepts as an empty block, so no equivalent of elvish's nop
    // is written.
    if (!value_option_names(node).empty())
        branches.push_back({"($pending -ne '')", {"# A number or free text: nothing to offer."}});
    std::vector<std::string> otherwise;
    if (offers_options_only(node)) {
        otherwise.push_back("if (-not $ended) {");
        for (const std::string& option : powershell_option_lines(node))
            otherwise.push_back(std::string(indent) + option);
        otherwise.push_back("}");
    } else {
        if (!node.options.empty())
            branches.push_back({"(-not $ended -and $current.StartsWith('-'))", powershell_option_lines(node)});
        if (!node.command->subcommands.empty()) {
            otherwise.push_back(descends_only_when_fresh(node) ? "if (-not $ended -and -not $seen) {"
                                                               : "if (-not $ended -and $npos -eq 0) {");
            for (const CommandSpec& subcommand : node.command->subcommands)
                otherwise.push_back(std::string(indent) +
                                    powershell_offer(subcommand.name, summary(subcommand), "ParameterValue"));
            otherwise.push_back("}");
        }
        // Skipped positions still use up their index, which keeps the remaining ones in step with
        // $npos.
        for (std::size_t i = 0; i < node.positionals.size(); ++i) {
            const std::vector<std::string> values = powershell_value_lines(*node.positionals[i]);
            if (values.empty())
                continue;
            otherwise.push_back("if ($npos " + std::string(is_open_ended(node, i) ? "-ge" : "-eq") + " " +
                                number(i) + ") {");
            for (const std::string& value : values)
                otherwise.push_back(std::string(indent) + value);
            otherwise.push_back("}");
        }
    }
    // Both lists may be empty; then nothing is written and the arm of this command stays empty,
    // which is valid here.
    append_chain(out, 2, "elseif", branches, otherwise);
}

// Words are the command elements that end before the cursor. One that ends exactly at the cursor
// is still being typed and arrives as $wordToComplete instead, so the walk does not count it. The
// text ends inside the loop, ready for the arms of append_powershell_walk.
constexpr std::string_view powershell_head = R"(# PowerShell completion for @NAME@.
# Load it with a dot (. ./@NAME@.ps1), or add it to $PROFILE.

Register-ArgumentCompleter -Native -CommandName @PROG@ -ScriptBlock {
    param($wordToComplete, $commandAst, $cursorPosition)

    $current = "$wordToComplete"
    $words = @($commandAst.CommandElements |
        Where-Object { $_.Extent.EndOffset -lt $cursorPosition } |
        ForEach-Object { $_.ToString() })
    $cmd = @PROG@
    $pending = ''
    $seen = $false
    $npos = 0
    $ended = $false

    # Follow the words before the cursor into the innermost subcommand,
    # stepping over option values. $seen tells whether that command has an
    # argument yet, $npos counts its positional arguments and $ended is set
    # after "--". A lone "-" (standard input) is positional.
    for ($i = 1; $i -lt $words.Count; $i++) {
        $word = $words[$i]
        if ($pending -ne '') {
            $pending = ''
            continue
        }
        if ($ended) {
            $npos++
            continue
        }
        if ($word -ceq '--') {
            $ended = $true
            continue
        }
)";

// Begins by closing the last walk arm and the loop. The two script blocks must be defined before
// the completion arms that call them; both read $current and add to the one $results list, which
// the script returns at its end.
constexpr std::string_view powershell_middle = R"(        }
    }

    $results = [System.Collections.Generic.List[System.Management.Automation.CompletionResult]]::new()
    # PowerShell does not narrow a native command's candidates by the word
    # under the cursor; keep those that start with it, case-sensitively.
    $offer = {
        param([string]$text, [string]$tip, [string]$kind)
        if ($text.StartsWith($current, [System.StringComparison]::Ordinal)) {
            $results.Add([System.Management.Automation.CompletionResult]::new($text, $text, $kind, $tip))
        }
    }
    $files = {
        foreach ($result in [System.Management.Automation.CompletionCompleters]::CompleteFilename($current)) {
            $results.Add($result)
        }
    }

)";

// @PROG@ stands in two places of the head, the registration and the start value of $cmd. Both get
// the same quoted name, which must equal the path of the root node for the first arm to match.
void append_powershell(std::string& out, const std::vector<Node>& nodes, std::string_view program) {
    std::string head = replace_all(std::string(powershell_head), "@NAME@", one_line(program));
    out += replace_all(std::move(head), "@PROG@", powershell_quote(program));
    for (std::size_t i = 0; i < nodes.size(); ++i)
        append_powershell_walk(out, nodes[i], i == 0);
    out += powershell_middle;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        append_powershell_complete(out, nodes[i], i == 0);
    // Closes the last completion arm, then outputs the collected results as the value of the
    // script block.
    out += "    }\n"
           "    $results\n"
           "}\n";
}

}  // namespace

// Returns an independent copy and leaves `root` as it was. The version flag is added here and not
// in visible_copy because that runs for subcommands too. It needs a version text and a free long
// name, is placed after --help, and loses its -V if the root uses that letter itself.
CommandSpec visible_command_tree(const CommandSpec& root) {
    CommandSpec tree = visible_copy(root);
    if (!root.version.empty() && !uses_long_name(root, "version"))
        tree.args.push_back(builtin_flag(root, "version", 'V', version_flag_help));
    return tree;
}

std::string generate_completion(Shell shell, const CommandSpec& root, std::string_view program_name) {
    // Declared before the nodes and const, because they hold pointers into it until the script is
    // complete.
    const CommandSpec tree = visible_command_tree(root);
    std::vector<Node> nodes;
    // The path starts from `program_name`, not from the name in the definition, so the script fits
    // the name under which the program is called. The generators get the same name for their start
    // value of cmd, and the two must agree.
    collect_nodes(tree, std::string(program_name), nodes);
    std::string out;
    // A value that matches none of the cases leaves the result empty.
    switch (shell) {
    case Shell::Bash:
        append_bash(out, nodes, program_name);
        break;
    case Shell::Elvish:
        append_elvish(out, nodes, program_name);
        break;
    case Shell::Fish:
        append_fish(out, nodes, program_name);
        break;
    case Shell::PowerShell:
        append_powershell(out, nodes, program_name);
        break;
    case Shell::Zsh:
        append_zsh(out, nodes, program_name);
        break;
    }
    return out;
}

}  // namespace zarn::app::cli
