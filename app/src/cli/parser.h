// The command-line parser over a CommandSpec. It adds -h/--help to every
// command, -V/--version to the root when it has a version and a `help`
// subcommand to every command that has subcommands; checks kinds, value
// types, ranges, choices, requirements and conflicts; and produces the help,
// usage, version and error texts. It never exits the process itself: the
// caller prints the returned text and exits with the returned status.
#pragma once

#include "app/src/cli/command.h"
#include "app/src/cli/help.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::app::cli {

namespace detail {
class MatchesWriter;
}

// One argument as parsed: its values in command-line order (for a Count, none;
// for a Flag given, none) and how it got them.
struct ParsedArg {
    std::vector<std::string> values;
    // The values read as numbers: U16, U32, U64 and Size give the number,
    // Choice the position of the value in the argument's choices.
    std::vector<std::uint64_t> numbers;
    std::uint32_t occurrences = 0;  // how often it appeared (a Count stops at 255)
    bool from_default = false;      // the value is the default text, not given
};

// The parse of one command: its arguments by id and at most one subcommand.
class Matches {
public:
    Matches() = default;
    Matches(const Matches& other);
    Matches& operator=(const Matches& other);
    Matches(Matches&&) noexcept = default;
    Matches& operator=(Matches&&) noexcept = default;
    ~Matches() = default;

    // The argument's parse, or nullptr when it was neither given nor defaulted.
    const ParsedArg* find(std::string_view id) const;
    bool given(std::string_view id) const;  // appeared on the command line
    bool flag(std::string_view id) const;   // a Flag that was given
    std::uint32_t count(std::string_view id) const;
    const std::string* value(std::string_view id) const;  // first value, or nullptr
    std::optional<std::uint64_t> number(std::string_view id) const;
    std::vector<std::string> values(std::string_view id) const;

    // Move values out rather than copy them: take_value the first one,
    // take_values all that are left. The argument itself stays (find, given)
    // and so do its numbers.
    std::optional<std::string> take_value(std::string_view id);
    std::vector<std::string> take_values(std::string_view id);

    // The chosen subcommand's name and matches, when one was given.
    const std::string* subcommand_name() const { return m_subcommand_name ? &*m_subcommand_name : nullptr; }
    const Matches* subcommand() const { return m_subcommand.get(); }
    // Hands the subcommand's matches to the caller; the name stays.
    std::unique_ptr<Matches> take_subcommand() { return std::move(m_subcommand); }

private:
    friend class detail::MatchesWriter;

    std::map<std::string, ParsedArg, std::less<>> m_args;
    std::optional<std::string> m_subcommand_name;
    std::unique_ptr<Matches> m_subcommand;
};

// What the caller does with a parse: go on with the matches, or print `text`
// on standard output (help, version: status 0) or standard error (usage
// errors: status 2) and exit with `status`.
struct ParseExit {
    int status = 0;
    bool to_stderr = false;
    std::string text;
    // A usage error's own words with its tips after "; ", without the usage:
    // what an error line of another form (JSON) says. Empty otherwise.
    std::string message = {};
};

struct ParseResult {
    std::optional<Matches> matches;
    std::optional<ParseExit> exit;
};

// `program` is the name usage lines show (the file name the program was
// started under); `arguments` excludes the program name and are taken as
// bytes. Exactly one of the result's members is set: the matches, or the exit
// for help, version (status 0, standard output) or a usage error (status 2,
// standard error, "error: ..." followed by the usage).
//
// Where the root carries its options into subcommands, options before a
// subcommand's name are read as that subcommand's; so are the words before a
// later subcommand name when the root refuses one of them (`zarn --dpi 50
// render ...`). Where the root suggests subcommands, a first positional word
// close to a subcommand name that names no file is a usage error.
ParseResult parse_command_line(const CommandSpec& root, std::string_view program,
                               const std::vector<std::string>& arguments);

// A usage error found after parsing (a value that cannot be used), in the
// parser's own form: status 2, standard error, `message` followed by the usage
// of the command at `path` (see render_help).
ParseExit usage_error_exit(const CommandSpec& root, const std::vector<const CommandSpec*>& path,
                           std::string_view program, std::string_view message);

}  // namespace zarn::app::cli
