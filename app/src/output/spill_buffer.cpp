#include "app/src/output/spill_buffer.h"

#include "core/src/format.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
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
    std::size_t done = 0;
    while (done < m_pending.size()) {
        const ssize_t written = ::write(m_fd, m_pending.data() + done, m_pending.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            m_error = core::Error(core::format("writing a temporary file: {}", error_text(written < 0 ? errno : EIO)));
            m_pending.clear();
            return;
        }
        done += std::size_t(written);
    }
    m_file_size += m_pending.size();
    m_pending.clear();
}

core::Result<void> SpillBuffer::refill() {
    m_chunk.clear();
    m_chunk_position = 0;
    if (m_file_read < m_file_size) {
        const std::size_t want = std::size_t(std::min<std::uint64_t>(m_memory_limit, m_file_size - m_file_read));
        m_chunk.resize(want);
        std::size_t done = 0;
        while (done < want) {
            const ssize_t got = ::pread(m_fd, m_chunk.data() + done, want - done, off_t(m_file_read + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return core::Error(
                    core::format("reading a temporary file back: {}", got < 0 ? error_text(errno) : "it ended early"));
            done += std::size_t(got);
        }
        m_file_read += want;
        return {};
    }
    if (!m_pending_taken) {
        m_chunk = std::move(m_pending);
        m_pending.clear();
        m_pending_taken = true;
        return {};
    }
    return core::Error("reading a temporary file back: it ended early");
}

core::Result<void> SpillBuffer::read(std::size_t length, std::string& out) {
    out.clear();
    return read_append(length, out);
}

core::Result<void> SpillBuffer::read_append(std::size_t length, std::string& out) {
    if (m_error)
        return core::Error(m_error->message());
    for (std::size_t left = length; left > 0;) {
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
