// The section-1 manual page of a command definition, in roff with the man
// macros: NAME, SYNOPSIS, DESCRIPTION, OPTIONS, SUBCOMMANDS, the sections the
// caller adds (exit status, environment, examples) and VERSION. It is written
// from the same visible tree as the completion scripts, so hidden commands
// and options stay out and the parser's -h/--help, -V/--version and `help`
// subcommand are in.
//
// Failure contract: rendering cannot fail; the page is returned whole.
#pragma once

#include "app/src/cli/command.h"

#include <span>
#include <string>
#include <vector>

namespace zarn::app::cli {

// One entry of an added section: a short term in bold (an exit status, a
// variable's name, a command line), kept on one line, with its text below.
struct ManualEntry {
    std::string term;
    std::string text;
};

// A section the definition does not hold. `text` comes before the entries;
// in both texts a blank line starts a new paragraph.
struct ManualSection {
    std::string title;  // "EXIT STATUS"
    std::string text;
    std::vector<ManualEntry> entries;
};

// The page is titled with the root's name in section 1; its source line is
// the name and the version ("zarn 0.1.0"), and its date and manual name are
// empty. `sections` follow SUBCOMMANDS in the order given. Every text from
// the definition and the sections is escaped for roff.
std::string render_manpage(const CommandSpec& root, std::span<const ManualSection> sections = {});

}  // namespace zarn::app::cli
