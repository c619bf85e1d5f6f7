#include "app/src/output/spill_buffer.h"

#include "core/src/format.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/uio.h>
#include <system_error>
#include <unistd.h>

namespace zarn::app {

namespace {

std::string error_text(int error_number) { return std::generic_category().message(error_number); }

// An unnamed file in TMPDIR (or /tmp); -1 when none can be made.
int unnamed_file() {
    const char* directory = std::getenv("TMPDIR");
    if (!directory || !*directory)
        directory = "/tmp";
    int fd = ::open(directory, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == ENOENT)) {
        // Some file systems have no unnamed files: make one and unlink it.
        std::string name = core::format("{}/zarn-text-XXXXXX", directory);
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(name.c_str());
    }
    return fd;
}

}  // namespace

SpillBuffer::SpillBuffer(std::size_t memory_limit) : m_memory_limit(std::max<std::size_t>(memory_limit, 1)) {}

SpillBuffer::~SpillBuffer() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void SpillBuffer::append(std::string_view bytes) {
    if (m_error)
        return;
    // Once the bytes go to the file, a large piece goes there from the
    // caller's buffer, after what waits, rather than through a copy.
    // A writer's buffer flushes a little under its capacity: an eighth of
    // the limit lets the default one's pieces through.
    if (m_fd >= 0 && bytes.size() >= m_memory_limit / 8) {
        write_out(bytes);
        return;
    }
    m_pending.append(bytes);
    if (m_pending.size() >= m_memory_limit && !m_file_refused)
        spill();
}

void SpillBuffer::spill() {
    if (m_fd < 0) {
        m_fd = unnamed_file();
        if (m_fd < 0) {
            m_file_refused = true;
            return;
        }
    }
    write_out({});
}

void SpillBuffer::write_out(std::string_view bytes) {
    std::array<iovec, 2> pieces{iovec{m_pending.data(), m_pending.size()},
                                iovec{const_cast<char*>(bytes.data()), bytes.size()}};
    const std::uint64_t total = m_pending.size() + bytes.size();
    std::size_t first = 0;
    for (std::uint64_t done = 0; done < total;) {
        while (pieces[first].iov_len == 0)
            ++first;
        const ssize_t written = ::writev(m_fd, pieces.data() + first, int(pieces.size() - first));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            m_error = core::Error(core::format("writing a temporary file: {}", error_text(written < 0 ? errno : EIO)));
            m_pending.clear();
            return;
        }
        done += std::size_t(written);
        for (std::size_t left = std::size_t(written); left > 0;) {
            const std::size_t step = std::min(left, pieces[first].iov_len);
            pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + step;
            pieces[first].iov_len -= step;
            left -= step;
            if (pieces[first].iov_len == 0 && first + 1 < pieces.size())
                ++first;
        }
    }
    m_file_size += total;
    m_pending.clear();
}

core::Result<void> SpillBuffer::refill() {
    m_chunk.clear();
    m_chunk_position = 0;
    if (m_file_read < m_file_size)
        return read_file(std::size_t(std::min<std::uint64_t>(m_memory_limit, m_file_size - m_file_read)), m_chunk);
    if (!m_pending_taken) {
        m_chunk = std::move(m_pending);
        m_pending.clear();
        m_pending_taken = true;
        return {};
    }
    return core::Error("reading a temporary file back: it ended early");
}

core::Result<void> SpillBuffer::read_file(std::size_t length, std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + length);
    for (std::size_t done = 0; done < length;) {
        const ssize_t got = ::pread(m_fd, out.data() + start + done, length - done, off_t(m_file_read + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            out.resize(start);
            return core::Error(
                core::format("reading a temporary file back: {}", got < 0 ? error_text(errno) : "it ended early"));
        }
        done += std::size_t(got);
    }
    m_file_read += length;
    return {};
}

core::Result<void> SpillBuffer::read_append(std::size_t length, std::string& out) {
    if (m_error)
        return core::Error(m_error->message());
    for (std::size_t left = length; left > 0;) {
        // A large read is made from the file straight into `out` once the
        // chunk is used up; small ones go through the chunk, a few reads of
        // the file for many of them.
        if (m_chunk_position == m_chunk.size() && left >= m_memory_limit / 4 && m_file_read < m_file_size) {
            const std::size_t take = std::size_t(std::min<std::uint64_t>(left, m_file_size - m_file_read));
            ZARN_TRY(read_file(take, out));
            left -= take;
            continue;
        }
        if (m_chunk_position == m_chunk.size())
            ZARN_TRY(refill());
        const std::size_t take = std::min(left, m_chunk.size() - m_chunk_position);
        out.append(m_chunk, m_chunk_position, take);
        m_chunk_position += take;
        left -= take;
    }
    return {};
}

}  // namespace zarn::app
