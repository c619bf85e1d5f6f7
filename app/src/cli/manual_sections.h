// The parts of zarn's manual page that its command definition does not hold:
// what the exit statuses mean, the environment variables it reads and
// example command lines.
#pragma once

#include "app/src/cli/manpage.h"

#include <vector>

namespace zarn::app::cli {

// EXIT STATUS, ENVIRONMENT and EXAMPLES, in that order. Each status lists
// the error codes that lead to it, taken from the classification itself.
std::vector<ManualSection> zarn_manual_sections();

}  // namespace zarn::app::cli
