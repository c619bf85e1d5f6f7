/*
 * Builds the command definition afresh for each call, renders it to a string in memory and writes
 * that to standard output. The manual page also takes in the manual sections, and only its exit
 * status depends on the write.
 */
#include "app/src/driver/generator_commands.h"

#include "app/src/cli/definition.h"
#include "app/src/cli/manpage.h"
#include "app/src/cli/manual_sections.h"
#include "app/src/driver/console.h"

#include <unistd.h>

namespace zarn::app {

std::uint8_t completions_command(cli::Shell shell) {
    cli::CommandSpec definition = cli::build_cli_command();
    std::string program = definition.name;
    [[maybe_unused]] auto ignored =
        write_all_fd(STDOUT_FILENO, cli::generate_completion(shell, definition, program), "writing completions");
    return 0;
}

std::uint8_t mangen_command() {
    std::string page = cli::render_manpage(cli::build_cli_command(), cli::zarn_manual_sections());
    return write_all_fd(STDOUT_FILENO, page, "writing manual page").ok() ? 0 : 1;
}

}  // namespace zarn::app
