// The texts the parser prints about a command: short (-h) and long (--help)
// help, the usage line, the version line and the frame of a usage error. They
// are built from the CommandSpec alone, so they always match what the parser
// accepts.
#pragma once

#include "app/src/cli/command.h"

#include <string>
#include <string_view>
#include <vector>

namespace zarn::app::cli {

// `path` lists the subcommands from the root down to the command described;
// an empty path describes the root. A path that starts with the root itself
// is read the same way.

// The help page: usage line, about, commands, arguments, options without a
// heading, then one section per heading in order of first use. Hidden
// arguments and hidden subcommands are left out. The long form uses the long
// about and long help texts and lists each possible value with its help.
std::string render_help(const CommandSpec& root, const std::vector<const CommandSpec*>& path, bool long_form,
                        std::string_view program);

// "Usage: PROGRAM SUB [OPTIONS] --required <VALUE> <FILE> [COMMAND]\n".
std::string render_usage(const CommandSpec& root, const std::vector<const CommandSpec*>& path,
                         std::string_view program);

// "NAME VERSION\n" of the root.
std::string render_version(const CommandSpec& root);

// The full text of a usage error: "error: MESSAGE", each tip, the usage line
// and a pointer to --help, separated by blank lines.
std::string render_usage_error(const CommandSpec& root, const std::vector<const CommandSpec*>& path,
                               std::string_view program, std::string_view message,
                               const std::vector<std::string>& tips = {});

// How messages and usage lines name an argument: "--jobs <JOBS>", "-o <OUT>"
// without a long name, "--pretty" for a flag, "<FILE>" for a required
// positional and "[FILES]..." for an optional one taking several values.
std::string argument_display(const ArgSpec& arg);

}  // namespace zarn::app::cli
