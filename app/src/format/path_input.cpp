/*
 * Holds one opened input and the bytes read from it, and decides when its descriptor is closed.
 * Opening records a system error instead of failing, and the first read reports it. Regular files
 * stay open with their size noted, to be read on demand; pipes and devices are read to the end at
 * once. Reads append to one buffer, and reaching the end closes the descriptor, after which
 * further reads do nothing.
 */
#include "app/src/format/path_input.h"

#include "app/src/format/input_errors.h"

#include "core/src/checked.h"
#include "core/src/error.h"
#include "core/src/format.h"
#include "core/src/input_file.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarn::app {

namespace {

// The message is shared by the size known at opening and the bytes counted after reading, so both
// report the limit alike.
core::Error file_size_error(std::uint64_t size, std::uint64_t limit) {
    return core::Error(core::format("input size ({} bytes) exceeds max_file_size limit ({} bytes)", size, limit),
                       core::ErrorKind::ResourceLimit);
}

}  // namespace

// The descriptor is swapped for -1 in the source, so that its destructor does not close the one
// now owned here.
PathInput::PathInput(PathInput&& other) noexcept
    : m_path(std::move(other.m_path)),
      m_max_file_size(other.m_max_file_size),
      m_fd(std::exchange(other.m_fd, -1)),
      m_open_error(other.m_open_error),
      m_known_size(other.m_known_size),
      m_bytes(std::move(other.m_bytes)),
      m_whole(other.m_whole),
      m_recognised_container(other.m_recognised_container) {}

PathInput& PathInput::operator=(PathInput&& other) noexcept {
    // Without this test, assigning an input to itself would close its own descriptor.
    if (this != &other) {
        close();
        m_path = std::move(other.m_path);
        m_max_file_size = other.m_max_file_size;
        m_fd = std::exchange(other.m_fd, -1);
        m_open_error = other.m_open_error;
        m_known_size = other.m_known_size;
        m_bytes = std::move(other.m_bytes);
        m_whole = other.m_whole;
        m_recognised_container = other.m_recognised_container;
    }
    return *this;
}

PathInput::~PathInput() { close(); }

// Nothing was written through the descriptor, so a failing close loses nothing.
void PathInput::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    // Marks the descriptor as gone, so a second close, such as the destructor's, does nothing.
    m_fd = -1;
}

core::Result<void> PathInput::read_to(std::uint64_t count) {
    // Checked first, because an input with a recorded error has no descriptor to read from.
    if (m_open_error != 0)
        return path_open_error(std::error_code(m_open_error, std::generic_category()));
    // The one byte beyond the maximum is what lets within_limit notice an excess: with a maximum
    // of 100, a request for 500 stops at 101. The saturating sum keeps the largest possible
    // maximum from wrapping to 0.
    std::uint64_t limit = std::min(count, core::saturating_add(m_max_file_size, 1));
    if (m_whole || m_bytes.size() >= limit)
        return {};
    // The limit is the total to hold, counting the bytes already in the buffer, not the number to
    // add.
    ZARN_TRY_ASSIGN(bool ended, core::read_onto(m_fd, m_bytes, limit, m_known_size, m_path));
    if (ended) {
        m_whole = true;
        close();
    }
    return {};
}

core::Result<void> PathInput::within_limit() const {
    if (bytes().size() > m_max_file_size)
        return file_size_error(bytes().size(), m_max_file_size);
    return {};
}

std::vector<std::uint8_t> PathInput::take_bytes() && { return std::move(m_bytes); }

std::optional<core::ByteSource> PathInput::file_source() const {
    // Once the input is whole its descriptor is closed, so no source can be given.
    if (m_fd < 0 || m_whole || !m_known_size)
        return std::nullopt;
    return core::ByteSource::file(m_fd, *m_known_size, m_path);
}

core::Result<PathInput> open_path_input(std::string path, std::uint64_t max_file_size) {
    PathInput input(std::move(path), max_file_size);
    int fd = -1;
    // A signal may interrupt the open before it completes, for instance while it waits on a FIFO,
    // so EINTR means another try.
    do {
        fd = ::open(input.m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        input.m_open_error = errno;
        return input;
    }
    input.m_fd = fd;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Saved before the close, which may overwrite errno.
        input.m_open_error = errno;
        input.close();
        return input;
    }
    if (S_ISREG(info.st_mode)) {
        std::uint64_t size = std::uint64_t(info.st_size);
        // On this early return the input's destructor closes the descriptor.
        if (size > max_file_size)
            return file_size_error(size, max_file_size);
        input.m_known_size = size;
        return input;
    }
    // A directory opens but is no input: the first step that needs its bytes
    // reports it as a path that could not be read.
    if (S_ISDIR(info.st_mode)) {
        input.m_open_error = EISDIR;
        input.close();
        return input;
    }
    // A read that stops at the cap leaves the input not whole; within_limit then turns it into the
    // size error.
    ZARN_TRY(input.read_to(core::saturating_add(max_file_size, 1)));
    ZARN_TRY(input.within_limit());
    return input;
}

}  // namespace zarn::app
