// Bytes written once in order and read back once in the same order, held in
// memory up to a bound and past it in an unnamed temporary file, so that the
// text of a long document waiting for its last page costs a fixed amount of
// memory. The file vanishes when the buffer goes, whatever ends the run.
#pragma once

#include "core/src/error.h"
#include "core/src/result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::app {

class SpillBuffer {
public:
    static constexpr std::size_t default_memory_limit = 256 * 1024;

    // `memory_limit` bytes are gathered before they are written to the file,
    // and read back from it that many at a time.
    explicit SpillBuffer(std::size_t memory_limit = default_memory_limit);
    ~SpillBuffer();
    SpillBuffer(const SpillBuffer&) = delete;
    SpillBuffer& operator=(const SpillBuffer&) = delete;

    // When no temporary file can be made, the bytes stay in memory. A failed
    // write to the file is kept, and reported by read().
    void append(std::string_view bytes);

    // Sets `out` to the next `length` bytes; call only after the last
    // append. Fails when the file could not be written or read back, or
    // when fewer bytes are left.
    core::Result<void> read(std::size_t length, std::string& out) {
        // Most reads are small pieces the chunk in memory holds whole.
        if (length <= m_chunk.size() - m_chunk_position && !m_error) {
            out.assign(m_chunk.data() + m_chunk_position, length);
            m_chunk_position += length;
            return {};
        }
        out.clear();
        return read_append(length, out);
    }
    // The next byte; call only after the last append.
    core::Result<std::uint8_t> read_byte() {
        if (m_chunk_position < m_chunk.size() && !m_error)
            return std::uint8_t(m_chunk[m_chunk_position++]);
        std::string byte;
        ZARN_TRY(read_append(1, byte));
        return std::uint8_t(byte[0]);
    }
    // The same, appending the bytes to `out` instead, so that they can go
    // straight into an output buffer.
    core::Result<void> read_append(std::size_t length, std::string& out);

private:
    void spill();
    // Writes what waits in memory and then `bytes` to the file.
    void write_out(std::string_view bytes);
    core::Result<void> refill();
    // Appends the next `length` bytes of the file to `out`.
    core::Result<void> read_file(std::size_t length, std::string& out);

    std::size_t m_memory_limit;
    std::string m_pending;       // appended, not yet in the file
    int m_fd = -1;
    bool m_file_refused = false;  // no file could be made: everything stays in m_pending
    std::uint64_t m_file_size = 0;
    std::uint64_t m_file_read = 0;  // how much of the file was read back
    std::string m_chunk;            // the bytes kept in memory, being handed out
    std::size_t m_chunk_position = 0;
    bool m_pending_taken = false;  // m_pending moved into m_chunk after the file
    std::optional<core::Error> m_error;
};

}  // namespace zarn::app
