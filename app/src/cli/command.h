// A declarative command-line definition: commands with their arguments,
// options and subcommands, as plain data. One definition feeds the parser,
// the help and usage texts, the shell-completion generators and the manual
// page, so they can never disagree. Nothing here knows zarn's own options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::app::cli {

enum class ArgKind : std::uint8_t {
    Positional,  // a value without a name; `multiple` collects every value
    Value,       // --name VALUE, given at most once
    Flag,        // --name, given at most once, sets true
    Repeatable,  // --name VALUE, any number of times, values collected in order
    Count,       // --name, counts occurrences (-vv is 2), 0 to 255
};

enum class ValueType : std::uint8_t {
    Text,    // must be valid UTF-8
    Path,    // taken as given, no UTF-8 check
    U16,     // decimal, optional leading "+", 0 to 65535
    U32,     // decimal, optional leading "+", 0 to 4294967295
    U64,     // decimal, optional leading "+", full 64-bit range
    Size,    // a size text read by core::parse_size ("256mb", "1gb", "4096")
    Choice,  // one of `choices`, exact and case-sensitive
};

struct Choice {
    std::string name;
    std::string help;
};

struct ArgSpec {
    std::string id;          // the key of the parsed value
    std::string long_name;   // without the leading "--"; empty for positionals
    char short_name = 0;     // without the "-"; 0 when none
    std::string value_name;  // shown as <VALUE_NAME>
    ArgKind kind = ArgKind::Value;
    ValueType type = ValueType::Text;
    std::vector<Choice> choices;              // for ValueType::Choice, in help order
    std::optional<std::string> default_text;  // filled in when not given
    std::string help;                         // one line under the argument in -h
    std::string long_help;                    // shown by --help; empty means `help`
    std::string heading;                      // help section; empty means the default one
    bool hidden = false;
    bool required = false;
    bool multiple = false;               // positional taking one or more values
    std::vector<std::string> conflicts;  // ids that may not be given together with this one
};

// Whether the option is followed by a value (Value and Repeatable options).
inline bool takes_value(const ArgSpec& arg) { return arg.kind == ArgKind::Value || arg.kind == ArgKind::Repeatable; }

// The name completions and the manual page give an argument's value: its
// value_name, else its id in ASCII upper case (<cctype> follows the locale),
// else "VALUE".
inline std::string value_name(const ArgSpec& arg) {
    if (!arg.value_name.empty())
        return arg.value_name;
    std::string name = arg.id.empty() ? std::string("VALUE") : arg.id;
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return name;
}

struct CommandSpec {
    std::string name;
    std::string about;       // one line under the usage in -h and in command lists
    std::string long_about;  // shown by --help; empty means `about`
    std::string version;     // non-empty on the root only: adds -V/--version
    bool hidden = false;     // left out of the parent's command list
    std::vector<ArgSpec> args;
    std::vector<CommandSpec> subcommands;
    // A subcommand name is recognised only before any argument of this
    // command; afterwards such a word is an ordinary value. Without it, a
    // subcommand name is recognised before the first positional argument.
    bool args_conflict_with_subcommands = false;
    // Options given before a subcommand's name are read as the subcommand's
    // own, as if they followed its name: `zarn -p 2 tables f` is
    // `zarn tables -p 2 f`. One the subcommand does not take is a usage error.
    bool options_carry_into_subcommand = false;
    // A word in a subcommand's place that is close to a subcommand name and
    // names no existing file is a mistyped subcommand (a usage error with a
    // suggestion), not a file that is missing.
    bool suggest_subcommand_for_missing_file = false;
};

}  // namespace zarn::app::cli
