// The section-1 manual page of a command definition, in roff with the man
// macros: NAME, SYNOPSIS, DESCRIPTION, OPTIONS, SUBCOMMANDS and VERSION. It
// is written from the same visible tree as the completion scripts, so hidden
// commands and options stay out and the parser's -h/--help, -V/--version and
// `help` subcommand are in.
//
// Failure contract: rendering cannot fail; the page is returned whole.
#pragma once

#include "app/src/cli/command.h"

#include <string>

namespace zarn::app::cli {

// The page is titled with the root's name in section 1; its source line is
// the name and the version ("zarn 0.1.0"), and its date and manual name are
// empty. Every text from the definition is escaped for roff.
std::string render_manpage(const CommandSpec& root);

}  // namespace zarn::app::cli
