/*
 * Repeats the raw POSIX calls until a whole transfer is done and turns errno into core errors. The
 * copy passes each chunk it reads through the full write, and a failed write keeps its errno as a
 * typed source in the error chain, which the closed-pipe test searches for.
 */
#include "app/src/driver/console.h"

#include "core/src/format.h"

#include <array>
#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace zarn::app {

core::Result<void> write_all_fd(int fd, std::string_view bytes, std::string_view what) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return core::error_with_source(std::string(what), core::IoError(std::error_code(errno, std::generic_category())));
        }
        // A short write leaves its remainder for the next round: if 4 of 10 bytes were taken, the
        // loop goes on with the last 6.
        bytes.remove_prefix(std::size_t(written));
    }
    return {};
}

core::Result<void> copy_from_start(int from_fd, std::string_view name, int to_fd, std::string_view what) {
    // Needs a seekable descriptor: a pipe fails here, before a byte is copied.
    if (::lseek(from_fd, 0, SEEK_SET) < 0)
        return core::Error(core::format("reading {}: {}", name, system_error_text(errno)));
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        ssize_t got = ::read(from_fd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return core::Error(core::format("reading {}: {}", name, system_error_text(errno)));
        }
        if (got == 0)
            return {};
        ZARN_TRY(write_all_fd(to_fd, std::string_view(buffer.data(), std::size_t(got)), what));
    }
}

bool is_closed_pipe(const core::Error& error) {
    // The error is itself the first link, and a null source() ends the walk.
    for (const core::ErrorSource* source = &error; source; source = source->source())
        if (const auto* io = dynamic_cast<const core::IoError*>(source); io && io->code().value() == EPIPE)
            return true;
    return false;
}

void write_stderr(std::string_view bytes) {
    [[maybe_unused]] auto ignored = write_all_fd(STDERR_FILENO, bytes, "writing standard error");
}

std::string system_error_text(int error_number) {
    return std::error_code(error_number, std::generic_category()).message();
}

}  // namespace zarn::app
