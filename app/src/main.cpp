// Entry point of the zarn program: makes the standard streams safe to use,
// then hands the arguments to the dispatcher and exits with its status.
#include "app/src/cli/dispatch.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// A closed descriptor 0, 1 or 2 would be reused by the next open(), and
// output meant for the terminal would land in that file instead.
void reopen_closed_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1)
            continue;
        int opened = ::open("/dev/null", O_RDWR);
        if (opened < 0)
            std::abort();
        // open() takes the lowest free descriptor, which is `fd` once the
        // lower ones are open; dup2 covers anything else.
        if (opened != fd) {
            if (::dup2(opened, fd) < 0)
                std::abort();
            ::close(opened);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    reopen_closed_standard_streams();
    // A closed pipe then shows up as a write error (EPIPE), on which
    // extraction stops quietly with the status earned so far, rather than a
    // signal that would end the process before it could say how it ended.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> arguments(argv, argv + argc);
    return zarn::app::cli::cli_main(arguments);
}
