#include "app/src/cli/parser.h"

#include "app/src/cli/parse_suggest.h"
#include "app/src/cli/parse_value.h"
#include "core/src/format.h"
#include "core/src/result.h"
#include "core/src/unicode.h"

#include <algorithm>
#include <cstddef>
#include <sys/stat.h>
#include <utility>

namespace zarn::app::cli {

namespace detail {

// The parser's write access to a Matches; callers only read, or take values.
class MatchesWriter {
public:
    static ParsedArg& entry(Matches& matches, const std::string& id) { return matches.m_args[id]; }
    static bool contains(const Matches& matches, std::string_view id) { return matches.m_args.contains(id); }
    static void set_subcommand(Matches& matches, std::string name, Matches subcommand) {
        matches.m_subcommand_name = std::move(name);
        matches.m_subcommand = std::make_unique<Matches>(std::move(subcommand));
    }
};

}  // namespace detail

Matches::Matches(const Matches& other)
    : m_args(other.m_args),
      m_subcommand_name(other.m_subcommand_name),
      m_subcommand(other.m_subcommand ? std::make_unique<Matches>(*other.m_subcommand) : nullptr) {}

Matches& Matches::operator=(const Matches& other) {
    if (this != &other)
        *this = Matches(other);
    return *this;
}

const ParsedArg* Matches::find(std::string_view id) const {
    auto found = m_args.find(id);
    return found == m_args.end() ? nullptr : &found->second;
}

bool Matches::given(std::string_view id) const {
    const ParsedArg* arg = find(id);
    return arg && !arg->from_default && arg->occurrences > 0;
}

bool Matches::flag(std::string_view id) const { return given(id); }

std::uint32_t Matches::count(std::string_view id) const { return given(id) ? find(id)->occurrences : 0; }

const std::string* Matches::value(std::string_view id) const {
    const ParsedArg* arg = find(id);
    return arg && !arg->values.empty() ? &arg->values.front() : nullptr;
}

std::optional<std::uint64_t> Matches::number(std::string_view id) const {
    const ParsedArg* arg = find(id);
    if (!arg || arg->numbers.empty())
        return std::nullopt;
    return arg->numbers.front();
}

std::vector<std::string> Matches::values(std::string_view id) const {
    const ParsedArg* arg = find(id);
    return arg ? arg->values : std::vector<std::string>{};
}

std::optional<std::string> Matches::take_value(std::string_view id) {
    auto found = m_args.find(id);
    if (found == m_args.end() || found->second.values.empty())
        return std::nullopt;
    std::vector<std::string>& values = found->second.values;
    std::string value = std::move(values.front());
    values.erase(values.begin());
    return value;
}

std::vector<std::string> Matches::take_values(std::string_view id) {
    auto found = m_args.find(id);
    if (found == m_args.end())
        return {};
    return std::exchange(found->second.values, {});
}

namespace {

using detail::MatchesWriter;
using Outcome = core::Result<Matches, ParseExit>;
using Step = core::Result<void, ParseExit>;

constexpr std::uint32_t max_count = 255;

// A word that reads as an option is not taken as the value of the option
// before it: "--output --pretty" is far more likely a forgotten value than a
// file named "--pretty". A lone "-" (standard input) is a value.
bool looks_like_option(std::string_view word) { return word.size() > 1 && word.front() == '-'; }

bool lists(const std::vector<std::string>& ids, std::string_view id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

struct Invocation {
    const CommandSpec& root;
    std::string_view program;
    const std::vector<std::string>& arguments;
};

enum class Requirements : std::uint8_t { Checked, Skipped };

// The one-line form of a usage error: its words, then each tip after "; ".
std::string one_line_message(std::string_view message, const std::vector<std::string>& tips) {
    std::string line(message);
    for (const std::string& tip : tips)
        line += "; " + tip;
    return line;
}

bool names_existing_file(std::string_view word) {
    struct stat status {};
    return ::lstat(std::string(word).c_str(), &status) == 0;
}

// Parses the words of one command, from the word after its name up to the end
// or to the name of a subcommand, which it hands to a parser of its own.
class CommandParser {
public:
    // The first `borrowed` words were given before the command's name and
    // are read as its own (options_carry_into_subcommand).
    CommandParser(const Invocation& invocation, std::vector<const CommandSpec*> path, std::size_t next,
                  std::size_t borrowed = 0)
        : m_invocation(invocation), m_path(std::move(path)), m_start(next), m_next(next), m_borrowed(borrowed) {
        for (const ArgSpec& arg : command().args)
            if (arg.kind == ArgKind::Positional)
                m_positionals.push_back(&arg);
    }

    Outcome run() {
        const std::vector<std::string>& words = m_invocation.arguments;
        while (m_next < words.size()) {
            const std::size_t at = m_next;
            std::string_view word = words[m_next++];
            if (!m_options_ended && word == "--") {
                m_options_ended = true;
                continue;
            }
            if (!m_options_ended && !looks_like_option(word) && subcommand_allowed()) {
                if (const CommandSpec* sub = find_subcommand(word))
                    return descend(*sub, at);
                if (word == "help")
                    return help_command();
                ZARN_TRY(refuse_mistyped_subcommand(word));
            }
            Step step = read_word(word);
            if (!step.ok())
                return carried_or(std::move(step).error(), at);
        }
        ZARN_TRY(finish(Requirements::Checked));
        return std::move(m_matches);
    }

private:
    const CommandSpec& command() const { return m_path.empty() ? m_invocation.root : *m_path.back(); }

    // One word that is not a subcommand name: an option with its value, or a
    // positional argument.
    Step read_word(std::string_view word) {
        if (m_options_ended)
            return positional(word);
        if (word.starts_with("--"))
            return long_option(word);
        if (looks_like_option(word))
            return short_cluster(word);
        return positional(word);
    }

    // A usage error met before any positional argument, with a subcommand
    // name further on: the words up to that name may be the subcommand's own
    // options (`zarn --dpi 50 render ...`), so they are read as its.
    Outcome carried_or(ParseExit exit, std::size_t at) {
        if (exit.status != 2 || !command().options_carry_into_subcommand || m_any_positional)
            return exit;
        const std::vector<std::string>& words = m_invocation.arguments;
        for (std::size_t later = at + 1; later < words.size() && words[later] != "--"; ++later)
            if (const CommandSpec* sub = find_subcommand(words[later]))
                return descend(*sub, later);
        return exit;
    }

    // A word where a subcommand could stand that is close to one's name and
    // names no file was almost certainly meant as that subcommand.
    Step refuse_mistyped_subcommand(std::string_view word) const {
        // The file is looked for first: almost every such word names one, and
        // a run that reads it then never needs the name-distance code.
        if (!command().suggest_subcommand_for_missing_file || names_existing_file(word))
            return {};
        std::optional<std::string_view> similar = closest_name(word, subcommand_names(command()));
        if (!similar)
            return {};
        return usage_error(core::format("unrecognized subcommand '{}'", printable(word)),
                           {core::format("did you mean '{}'?", *similar)});
    }

    bool version_available() const { return m_path.empty() && !m_invocation.root.version.empty(); }

    bool subcommand_allowed() const {
        if (command().subcommands.empty() || m_options_ended)
            return false;
        return command().args_conflict_with_subcommands ? !m_any_argument : !m_any_positional;
    }

    const CommandSpec* find_subcommand(std::string_view name) const {
        for (const CommandSpec& sub : command().subcommands)
            if (sub.name == name)
                return &sub;
        return nullptr;
    }

    ParseExit usage_error(std::string_view message, const std::vector<std::string>& tips = {}) const {
        return {2, true, render_usage_error(m_invocation.root, m_path, m_invocation.program, message, tips),
                one_line_message(message, tips)};
    }

    ParseExit help(bool long_form) const {
        return {0, false, render_help(m_invocation.root, m_path, long_form, m_invocation.program)};
    }

    std::vector<std::string_view> subcommand_names(const CommandSpec& command) const {
        std::vector<std::string_view> names;
        for (const CommandSpec& sub : command.subcommands)
            if (!sub.hidden)
                names.push_back(sub.name);
        names.push_back("help");
        return names;
    }

    ParseExit unrecognized_subcommand(const CommandSpec& command, std::string_view word) const {
        std::vector<std::string> tips;
        if (auto similar = closest_name(word, subcommand_names(command)))
            tips.push_back(core::format("a similar subcommand exists: '{}'", *similar));
        return usage_error(core::format("unrecognized subcommand '{}'", printable(word)), tips);
    }

    // `word` is the whole word when it could have been meant as a value.
    ParseExit unexpected_argument(std::string_view shown, std::optional<std::string_view> word,
                                  std::optional<std::string_view> similar) const {
        std::vector<std::string> tips;
        bool positional_open = m_positional < m_positionals.size();
        // The word was given before this subcommand's name.
        bool borrowed = m_next <= m_borrowed;
        if (similar)
            tips.push_back(core::format("a similar argument exists: '--{}'", *similar));
        else if (word && positional_open && looks_like_option(*word) && !borrowed)
            tips.push_back(core::format("to pass '{}' as a value, use '-- {}'", printable(*word), printable(*word)));
        if (borrowed)
            tips.push_back(core::format("'{}' was given before '{}', which does not take it", printable(shown),
                                        command().name));
        return usage_error(core::format("unexpected argument '{}' found", printable(shown)), tips);
    }

    // `at` is the position of the subcommand's name.
    Outcome descend(const CommandSpec& sub, std::size_t at) {
        std::vector<const CommandSpec*> path = m_path;
        path.push_back(&sub);
        const std::vector<std::string>& words = m_invocation.arguments;
        Matches sub_matches;
        if (command().options_carry_into_subcommand && at > m_start) {
            // The words before the name are read again, as the subcommand's,
            // ahead of those after it; they are no longer this command's.
            std::vector<std::string> carried(words.begin() + std::ptrdiff_t(m_start), words.begin() + std::ptrdiff_t(at));
            carried.insert(carried.end(), words.begin() + std::ptrdiff_t(at + 1), words.end());
            const Invocation invocation{m_invocation.root, m_invocation.program, carried};
            ZARN_TRY_ASSIGN(sub_matches, CommandParser(invocation, std::move(path), 0, at - m_start).run());
            m_matches = Matches();
        } else {
            ZARN_TRY_ASSIGN(sub_matches, CommandParser(m_invocation, std::move(path), at + 1).run());
        }
        // The parent's own requirements apply to its own invocation only.
        ZARN_TRY(finish(Requirements::Skipped));
        MatchesWriter::set_subcommand(m_matches, sub.name, std::move(sub_matches));
        return std::move(m_matches);
    }

    // `help` followed by subcommand names prints the long help of the last one.
    Outcome help_command() {
        std::vector<const CommandSpec*> path = m_path;
        const CommandSpec* at = &command();
        for (; m_next < m_invocation.arguments.size(); ++m_next) {
            std::string_view name = m_invocation.arguments[m_next];
            const CommandSpec* found = nullptr;
            for (const CommandSpec& sub : at->subcommands)
                if (sub.name == name)
                    found = &sub;
            if (!found)
                return unrecognized_subcommand(*at, name);
            path.push_back(found);
            at = found;
        }
        return ParseExit{0, false, render_help(m_invocation.root, path, true, m_invocation.program)};
    }

    Step positional(std::string_view word) {
        if (m_positional >= m_positionals.size()) {
            if (subcommand_allowed())
                return unrecognized_subcommand(command(), word);
            return unexpected_argument(word, word, std::nullopt);
        }
        const ArgSpec& arg = *m_positionals[m_positional];
        m_any_argument = true;
        m_any_positional = true;
        ZARN_TRY(record(arg, word));
        if (!arg.multiple)
            ++m_positional;
        return {};
    }

    Step long_option(std::string_view word) {
        std::string_view body = word.substr(2);
        std::size_t equals = body.find('=');
        std::string_view name = body.substr(0, equals);
        std::optional<std::string_view> attached;
        if (equals != std::string_view::npos)
            attached = body.substr(equals + 1);

        for (const ArgSpec& arg : command().args)
            if (arg.kind != ArgKind::Positional && !arg.long_name.empty() && arg.long_name == name)
                return option(arg, attached);

        std::string shown = "--" + std::string(name);
        bool is_help = name == "help";
        bool is_version = name == "version" && version_available();
        if ((is_help || is_version) && attached)
            return unexpected_value(shown, *attached);
        if (is_help)
            return help(true);
        if (is_version)
            return ParseExit{0, false, render_version(m_invocation.root)};

        std::vector<std::string_view> known;
        for (const ArgSpec& arg : command().args)
            if (arg.kind != ArgKind::Positional && !arg.hidden && !arg.long_name.empty())
                known.push_back(arg.long_name);
        known.push_back("help");
        if (version_available())
            known.push_back("version");
        return unexpected_argument(shown, word, closest_name(name, known));
    }

    // "-vvq" is three flags; in "-vo FILE", "-voFILE" and "-vo=FILE" the last
    // letter takes a value, so the rest of the word or the next word is it.
    Step short_cluster(std::string_view word) {
        std::string_view letters = word.substr(1);
        for (std::size_t i = 0; i < letters.size();) {
            char letter = letters[i];
            const ArgSpec* found = nullptr;
            for (const ArgSpec& arg : command().args)
                if (arg.kind != ArgKind::Positional && arg.short_name != 0 && arg.short_name == letter)
                    found = &arg;
            if (!found) {
                if (letter == 'h')
                    return help(false);
                if (letter == 'V' && version_available())
                    return ParseExit{0, false, render_version(m_invocation.root)};
                std::size_t end = i;
                core::next_code_point(letters, end);
                std::string shown = "-";
                shown += letters.substr(i, end - i);
                std::optional<std::string_view> whole;
                if (i == 0)
                    whole = word;
                return unexpected_argument(shown, whole, std::nullopt);
            }
            ++i;
            if (!takes_value(*found)) {
                ZARN_TRY(option(*found, std::nullopt));
                continue;
            }
            std::string_view rest = letters.substr(i);
            if (rest.empty())
                return option(*found, std::nullopt);
            if (rest.front() == '=')
                rest.remove_prefix(1);
            return option(*found, rest);
        }
        return {};
    }

    ParseExit unexpected_value(std::string_view shown, std::string_view value) const {
        return usage_error(core::format("unexpected value '{}' for '{}' found; no more were expected",
                                        printable(value), shown));
    }

    // An option by name: a flag or count takes no value; any other takes the
    // attached one or the next word.
    Step option(const ArgSpec& arg, std::optional<std::string_view> attached) {
        m_any_argument = true;
        if (!takes_value(arg)) {
            if (attached)
                return unexpected_value(argument_display(arg), *attached);
            return record(arg, std::nullopt);
        }
        if (attached)
            return record(arg, *attached);
        const std::vector<std::string>& words = m_invocation.arguments;
        if (m_next >= words.size() || looks_like_option(words[m_next])) {
            std::vector<std::string> tips;
            if (m_next < words.size()) {
                std::string name = arg.long_name.empty() ? std::string{'-', arg.short_name} : "--" + arg.long_name;
                tips.push_back(core::format("to pass '{}' as the value, use '{}={}'", printable(words[m_next]), name,
                                            printable(words[m_next])));
            }
            return usage_error(
                core::format("a value is required for '{}' but none was supplied", argument_display(arg)), tips);
        }
        return record(arg, words[m_next++]);
    }

    ParseExit invalid_value(const ArgSpec& arg, std::string_view text, std::string_view reason) const {
        std::string shown = printable(text);
        if (arg.type != ValueType::Choice || !is_valid_utf8(text))
            return usage_error(core::format("invalid value '{}' for '{}': {}", shown, argument_display(arg), reason));
        std::string list;
        std::vector<std::string_view> names;
        for (const Choice& choice : arg.choices) {
            list += list.empty() ? "" : ", ";
            list += choice.name;
            names.push_back(choice.name);
        }
        std::vector<std::string> tips;
        if (auto similar = closest_name(text, names))
            tips.push_back(core::format("a similar value exists: '{}'", *similar));
        return usage_error(
            core::format("invalid value '{}' for '{}'\n  [possible values: {}]", shown, argument_display(arg), list),
            tips);
    }

    Step check_conflicts(const ArgSpec& arg) const {
        for (const ArgSpec& other : command().args) {
            if (other.id == arg.id || !m_matches.given(other.id))
                continue;
            if (lists(arg.conflicts, other.id) || lists(other.conflicts, arg.id))
                return usage_error(core::format("the argument '{}' cannot be used with '{}'", argument_display(arg),
                                                argument_display(other)));
        }
        return {};
    }

    Step record(const ArgSpec& arg, std::optional<std::string_view> value) {
        if (m_matches.given(arg.id) && (arg.kind == ArgKind::Value || arg.kind == ArgKind::Flag))
            return usage_error(
                core::format("the argument '{}' cannot be used multiple times", argument_display(arg)));
        // Defaults are filled in only at the end, so everything present now was
        // given explicitly: a default never conflicts.
        if (!m_matches.given(arg.id))
            ZARN_TRY(check_conflicts(arg));
        ParsedArg& parsed = MatchesWriter::entry(m_matches, arg.id);
        if (value) {
            auto converted = convert_value(arg, *value);
            if (!converted.ok())
                return invalid_value(arg, *value, converted.error());
            parsed.values.emplace_back(*value);
            if (converted.value())
                parsed.numbers.push_back(*converted.value());
        }
        if (arg.kind != ArgKind::Count || parsed.occurrences < max_count)
            ++parsed.occurrences;
        return {};
    }

    // Fills defaults, then reports required arguments still missing.
    Step finish(Requirements requirements) {
        for (const ArgSpec& arg : command().args) {
            bool valued = takes_value(arg) || arg.kind == ArgKind::Positional;
            if (!valued || !arg.default_text || MatchesWriter::contains(m_matches, arg.id))
                continue;
            auto converted = convert_value(arg, *arg.default_text);
            if (!converted.ok())
                return invalid_value(arg, *arg.default_text, converted.error());
            ParsedArg& parsed = MatchesWriter::entry(m_matches, arg.id);
            parsed.values.push_back(*arg.default_text);
            if (converted.value())
                parsed.numbers.push_back(*converted.value());
            parsed.from_default = true;
        }
        if (requirements == Requirements::Skipped)
            return {};

        // Listed as the usage line shows them: options, then positionals.
        std::string missing;
        for (bool positionals : {false, true})
            for (const ArgSpec& arg : command().args)
                if ((arg.kind == ArgKind::Positional) == positionals && arg.required &&
                    !MatchesWriter::contains(m_matches, arg.id))
                    missing += "\n  " + argument_display(arg);
        if (missing.empty())
            return {};
        return usage_error("the following required arguments were not provided:" + missing);
    }

    const Invocation& m_invocation;
    std::vector<const CommandSpec*> m_path;  // below the root; empty for the root
    std::size_t m_start;                     // the first word after the command's name
    std::size_t m_next;                      // the next word to read
    std::size_t m_borrowed;                  // words given before the command's name
    std::vector<const ArgSpec*> m_positionals;
    std::size_t m_positional = 0;  // the positional the next plain word fills
    bool m_any_argument = false;
    bool m_any_positional = false;
    bool m_options_ended = false;  // after "--"
    Matches m_matches;
};

}  // namespace

ParseResult parse_command_line(const CommandSpec& root, std::string_view program,
                               const std::vector<std::string>& arguments) {
    Invocation invocation{root, program, arguments};
    Outcome outcome = CommandParser(invocation, {}, 0).run();
    ParseResult result;
    if (outcome.ok())
        result.matches = std::move(outcome).value();
    else
        result.exit = std::move(outcome).error();
    return result;
}

ParseExit usage_error_exit(const CommandSpec& root, const std::vector<const CommandSpec*>& path,
                           std::string_view program, std::string_view message) {
    return {2, true, render_usage_error(root, path, program, message), std::string(message)};
}

}  // namespace zarn::app::cli
