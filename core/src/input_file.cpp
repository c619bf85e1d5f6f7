#include "core/src/input_file.h"

#include "core/src/checked.h"
#include "core/src/format.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarn::core {

namespace {

// Growth step for inputs of unknown size; the buffer doubles from here.
constexpr std::uint64_t first_chunk = 64 * 1024;
// What the buffer is lengthened by before a read: small enough to stay in
// cache between the zeros and the read.
constexpr std::size_t read_step = 256 * 1024;
// Kept well below SSIZE_MAX so one read call never asks for more than it can report.
constexpr std::size_t max_read_call = std::size_t(1) << 30;

Error read_error(std::string_view name, int code) {
    return error_with_source(format("reading {}", name), IoError(std::error_code(code, std::generic_category())));
}

class DescriptorCloser {
public:
    explicit DescriptorCloser(int fd) : m_fd(fd) {}
    DescriptorCloser(const DescriptorCloser&) = delete;
    DescriptorCloser& operator=(const DescriptorCloser&) = delete;
    // Nothing was written through the descriptor, so a failing close loses nothing.
    ~DescriptorCloser() { ::close(m_fd); }

private:
    int m_fd;
};

Result<int> open_input(const std::string& path) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return read_error(path, errno);
    return fd;
}

// Bytes left in a regular file from the descriptor's position, or nullopt
// when the descriptor is not a regular file and its size means nothing.
Result<std::optional<std::uint64_t>> known_size(int fd, std::string_view name) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return read_error(name, errno);
    if (!S_ISREG(info.st_mode))
        return std::optional<std::uint64_t>();
    std::uint64_t size = std::uint64_t(info.st_size);
    // Standard input redirected from a file may already stand past its start.
    off_t position = ::lseek(fd, 0, SEEK_CUR);
    if (position > 0)
        size -= std::min(size, std::uint64_t(position));
    return std::optional<std::uint64_t>(size);
}

Result<std::vector<std::uint8_t>> read_up_to(int fd, std::uint64_t limit, std::optional<std::uint64_t> expected,
                                             std::string_view name) {
    std::vector<std::uint8_t> bytes;
    ZARN_TRY(read_onto(fd, bytes, limit, expected, name));
    return bytes;
}

Result<std::vector<std::uint8_t>> read_bounded(int fd, std::uint64_t max_size, std::string_view label,
                                               std::string_view name) {
    ZARN_TRY_ASSIGN(std::optional<std::uint64_t> size, known_size(fd, name));
    if (size && *size > max_size)
        return file_too_large_error(label, *size, max_size);

    // The size taken before the read is only a hint: a file may grow and a
    // stream has none. Reading stops one byte past the limit, which is enough
    // to tell an input that is too large from one exactly at the limit.
    ZARN_TRY_ASSIGN(std::vector<std::uint8_t> bytes, read_up_to(fd, saturating_add(max_size, 1), size, name));
    if (bytes.size() > max_size)
        return file_too_large_error(label, bytes.size(), max_size);
    return bytes;
}

}  // namespace

Error file_too_large_error(std::string_view label, std::uint64_t size, std::uint64_t max_size) {
    return Error(format("{} file too large ({} bytes, limit is {} bytes)", label, size, max_size),
                 ErrorKind::ResourceLimit);
}

Result<bool> read_onto(int fd, std::vector<std::uint8_t>& bytes, std::uint64_t limit,
                       std::optional<std::uint64_t> expected, std::string_view name) {
    std::size_t filled = bytes.size();
    if (filled >= limit)
        return false;
    // One byte more than the known size, so the end is seen without growing.
    std::uint64_t first = expected ? saturating_add(*expected, 1) : saturating_add(filled, first_chunk);
    // The buffer is reserved at its full size but made longer a step at a
    // time just before each read: the zeros a resize writes then land in
    // cache, where the read overwrites them, instead of costing a pass over
    // the whole input of their own.
    std::size_t target = std::size_t(std::min(std::max(first, std::uint64_t(filled)), limit));
    bytes.reserve(target);
    for (;;) {
        if (filled == bytes.size()) {
            if (filled >= target) {
                if (filled >= limit)
                    break;
                std::uint64_t grown = std::max(std::uint64_t(filled) * 2, first_chunk);
                target = std::size_t(std::min(grown, limit));
                bytes.reserve(target);
            }
            bytes.resize(std::min(target, filled + read_step));
        }
        std::size_t want = std::min(bytes.size() - filled, max_read_call);
        ssize_t count = ::read(fd, bytes.data() + filled, want);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            int code = errno;
            bytes.resize(filled);
            return read_error(name, code);
        }
        if (count == 0) {
            bytes.resize(filled);
            // A file that ends before the size it had when opened was cut
            // while being read: its first part is not the document.
            if (expected && filled < *expected)
                return Error(format("reading {}: the file ended after {} of its {} bytes (cut short while being read)",
                                    name, filled, *expected));
            return true;
        }
        filled += std::size_t(count);
    }
    bytes.resize(filled);
    return false;
}

Result<std::vector<std::uint8_t>> read_input_file(const std::string& path, std::uint64_t max_size,
                                                  std::string_view label) {
    ZARN_TRY_ASSIGN(int fd, open_input(path));
    DescriptorCloser closer(fd);
    return read_bounded(fd, max_size, label, path);
}

Result<void> check_input_file(const std::string& path, std::uint64_t max_size, std::string_view label) {
    ZARN_TRY_ASSIGN(int fd, open_input(path));
    DescriptorCloser closer(fd);
    ZARN_TRY_ASSIGN(std::optional<std::uint64_t> size, known_size(fd, path));
    if (size) {
        if (*size > max_size)
            return file_too_large_error(label, *size, max_size);
        return {};
    }
    ZARN_TRY(read_bounded(fd, max_size, label, path));
    return {};
}

Result<std::vector<std::uint8_t>> read_input_stream(int fd, std::uint64_t max_size, std::string_view label,
                                                    std::string_view name) {
    return read_bounded(fd, max_size, label, name);
}

Result<std::vector<std::uint8_t>> read_stream_prefix(int fd, std::uint64_t max_bytes, std::string_view name) {
    return read_up_to(fd, max_bytes, std::nullopt, name);
}

}  // namespace zarn::core
