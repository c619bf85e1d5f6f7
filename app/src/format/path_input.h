// An input named by a path, opened once and read at most once: detection
// reads its start and the reader's opening the rest, onto one buffer, so a
// FIFO is never opened twice and a file replaced after detection is never
// read in its new form. Whatever the steps ask for, no read goes past
// max_file_size + 1 bytes, and the size limit is judged on the bytes read.
// The bytes are read, never mapped: a mapped file that another process
// truncates faults (SIGBUS) when a reader touches the lost pages, and that
// would end a whole batch instead of one input.
#pragma once

#include "core/src/byte_source.h"
#include "core/src/open_options.h"
#include "core/src/result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zarn::app {

class PathInput {
public:
    PathInput(PathInput&& other) noexcept;
    PathInput& operator=(PathInput&& other) noexcept;
    PathInput(const PathInput&) = delete;
    PathInput& operator=(const PathInput&) = delete;
    ~PathInput();

    const std::string& path() const { return m_path; }
    std::uint64_t max_file_size() const { return m_max_file_size; }
    // The system error of a path that could not be opened, else 0.
    int open_error() const { return m_open_error; }
    // A regular file's size when it was opened; absent for anything else.
    std::optional<std::uint64_t> known_size() const { return m_known_size; }
    // The bytes read so far, from the start of the input.
    std::span<const std::uint8_t> bytes() const { return m_bytes; }
    // Whether the input has been read to its end.
    bool whole() const { return m_whole; }
    // A regular file not yet read to its end, as a source read by offset
    // (not moving the reads of read_to) for a reader that reads only the
    // parts it needs; it is valid while the input is and has not been read
    // whole. Absent for anything else, whose bytes read_to gives.
    std::optional<core::ByteSource> file_source() const;

    // Reads on until `count` bytes are held or the input ends, never holding
    // more than max_file_size + 1 bytes. A path that could not be opened (or
    // is a directory) fails with path_open_error; a failed read with
    // "reading {path}" and the system error.
    core::Result<void> read_to(std::uint64_t count);

    // Fails with "input size ({} bytes) exceeds max_file_size limit ({}
    // bytes)" once more than max_file_size bytes have been read.
    core::Result<void> within_limit() const;

    // The container format that detection recognised in the bytes of a
    // regular file it read whole, else Format::None.
    core::Format recognised_container() const { return m_recognised_container; }
    void set_recognised_container(core::Format format) { m_recognised_container = format; }

    // Hands over the bytes read; the input holds none afterwards. A reader that keeps nothing of its input reads
    // bytes() instead.
    std::vector<std::uint8_t> take_bytes() &&;

private:
    friend core::Result<PathInput> open_path_input(std::string path, std::uint64_t max_file_size);

    PathInput(std::string path, std::uint64_t max_file_size)
        : m_path(std::move(path)), m_max_file_size(max_file_size) {}
    void close();

    std::string m_path;
    std::uint64_t m_max_file_size;
    int m_fd = -1;  // open until the input has been read whole
    int m_open_error = 0;
    std::optional<std::uint64_t> m_known_size;
    std::vector<std::uint8_t> m_bytes;
    bool m_whole = false;
    core::Format m_recognised_container = core::Format::None;
};

// Opens `path` for one document. A regular file larger than max_file_size
// fails here by its size, before any byte is read: "input size ({} bytes)
// exceeds max_file_size limit ({} bytes)". Any other input but a directory (a
// FIFO, a device, /dev/stdin on a pipe) yields its bytes once and has no
// size, so it is read whole here, failing with "reading {}" or, once
// max_file_size + 1 bytes have come, the same size message. A path that
// cannot be opened, and a directory, do not fail here: the first step that
// needs the bytes reports them. No message names the path; the caller does.
core::Result<PathInput> open_path_input(std::string path, std::uint64_t max_file_size);

}  // namespace zarn::app
