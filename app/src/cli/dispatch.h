// The program's dispatcher: parses the command line against the whole
// definition, turns the parse into a command record, runs the command and
// answers the process exit status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarn::app::cli {

// `arguments` is the process's argument list, the program name first. Help,
// version and usage errors are printed here (status 0, 0 and 2); everything
// else is the command's: extraction, `render` and `tables` answer the status
// of their failure's class, the report commands their own status.
std::uint8_t cli_main(const std::vector<std::string>& arguments);

}  // namespace zarn::app::cli
