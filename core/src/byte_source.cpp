/*
 * Serves ranges of an input either as views of borrowed memory or by reading an open file into the
 * caller's buffer. The presence of a shared failure record tells the two forms apart. Failed file
 * reads pass through one helper that keeps the first of them, so any copy of the source can report
 * it later.
 */
#include "core/src/byte_source.h"

#include "core/src/error.h"
#include "core/src/format.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>

#include <unistd.h>

namespace zarn::core {

// Copies of a source may be read from several threads.
struct ByteSource::FailureRecord {
    std::mutex mutex;
    std::optional<std::string> message;
    // Stays zero, which tests as false, when the failure had no system error behind it, as with a
    // file cut short.
    std::error_code code;
};

ByteSource ByteSource::memory(std::span<const std::uint8_t> bytes) {
    ByteSource source;
    source.m_memory = bytes;
    source.m_size = bytes.size();
    return source;
}

ByteSource ByteSource::file(int fd, std::uint64_t size, std::string name) {
    ByteSource source;
    source.m_fd = fd;
    source.m_size = size;
    source.m_name = std::move(name);
    // Copies of the source share this record through the pointer, so a failure in one is seen by
    // all.
    source.m_failure = std::make_shared<FailureRecord>();
    return source;
}

std::optional<Error> ByteSource::first_failure() const {
    if (!m_failure)
        return std::nullopt;
    std::lock_guard lock(m_failure->mutex);
    if (!m_failure->message)
        return std::nullopt;
    if (m_failure->code)
        return error_with_source(*m_failure->message, IoError(m_failure->code));
    return Error(*m_failure->message);
}

// For the file form only, as m_failure is dereferenced unchecked. Later failures leave the record
// alone, but each caller still gets its own error back.
Error ByteSource::failed(Error error) const {
    std::lock_guard lock(m_failure->mutex);
    if (!m_failure->message) {
        m_failure->message = error.message();
        if (const auto* io = dynamic_cast<const IoError*>(error.source()))
            m_failure->code = io->code();
    }
    return error;
}

std::optional<std::span<const std::uint8_t>> ByteSource::in_memory() const {
    if (m_failure)
        return std::nullopt;
    return m_memory;
}

Result<std::span<const std::uint8_t>> ByteSource::bytes_at(std::uint64_t offset, std::uint64_t length,
                                                           std::vector<std::uint8_t>& scratch) const {
    // Subtracting after the first test avoids a sum that could wrap. This error is returned
    // without being recorded.
    if (offset > m_size || length > m_size - offset)
        return Error(format("reading {}: bytes {}..{} lie past its end ({} bytes)", m_name, offset, offset + length,
                            m_size));
    if (!m_failure)
        return m_memory.subspan(std::size_t(offset), std::size_t(length));
    // Also shrinks a larger buffer, so the view returned at the end is exactly length bytes; it
    // lasts until scratch is next changed.
    scratch.resize(std::size_t(length));
    std::size_t filled = 0;
    while (filled < length) {
        // pread leaves the descriptor's own position alone, so copies can read at once. A short
        // read just loops: 60 of 100 bytes leaves 40 to fetch at offset + 60.
        const ssize_t count = ::pread(m_fd, scratch.data() + filled, std::size_t(length) - filled,
                                      off_t(offset + filled));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            // Saved first, because the formatting below may overwrite errno.
            const int code = errno;
            return failed(error_with_source(format("reading {}", m_name),
                                            IoError(std::error_code(code, std::generic_category()))));
        }
        // A file that ends before the size it had when opened was cut while
        // being read: what it held there is lost.
        if (count == 0)
            return failed(Error(format("reading {}: the file ended after {} of its {} bytes (cut short while being read)",
                                       m_name, offset + filled, m_size)));
        filled += std::size_t(count);
    }
    return std::span<const std::uint8_t>(scratch);
}

}  // namespace zarn::core
