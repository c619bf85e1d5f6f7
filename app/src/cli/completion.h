// Shell-completion scripts written from the command definition, so that what
// a shell offers is exactly what the parser accepts: subcommands, each
// command's long and short options, the names of Choice values, file names
// for Path values and for positional arguments, and nothing for numbers or
// free text. Hidden commands and hidden options are never offered.
//
// Failure contract: generation cannot fail; the script is returned whole.
#pragma once

#include "app/src/cli/command.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zarn::app::cli {

enum class Shell : std::uint8_t { Bash, Elvish, Fish, PowerShell, Zsh };

// The definition as a user meets it: hidden commands and arguments left out
// (and options without a name, which cannot be given), and the parser's own
// additions put in, so every generated form lists them:
// -h/--help on every command, -V/--version on the root when it has a version,
// and on every command with subcommands a `help` subcommand taking the name
// of a visible one. An addition is skipped where the definition already uses
// its name. The manual page is written from the same tree.
CommandSpec visible_command_tree(const CommandSpec& root);

// The completion script for `shell`. It completes the command called
// `program_name`, which also names the script's functions; the root's own
// name is not consulted, so the caller decides what the script registers.
std::string generate_completion(Shell shell, const CommandSpec& root, std::string_view program_name);

}  // namespace zarn::app::cli
