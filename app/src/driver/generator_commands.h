// `zarn completions` and `zarn mangen`: the program's own command definition
// printed as a shell completion script or as a roff manual page.
#pragma once

#include "app/src/cli/completion.h"

#include <cstdint>

namespace zarn::app {

// Writes the script for `zarn` (never the name the program was started
// under) on standard output. Always 0: a failed write leaves a partial
// script and nothing else to do.
std::uint8_t completions_command(cli::Shell shell);

// Renders the whole page first, then writes it in one piece on standard
// output: 0, or 1 without a message when the write fails.
std::uint8_t mangen_command();

}  // namespace zarn::app
