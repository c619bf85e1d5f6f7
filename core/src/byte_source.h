// The bytes of an input read by offset, either from memory the caller holds
// or from an open file, so that a reader that needs only parts of a large
// file can read those parts as it reaches them instead of holding the file
// whole. A source is a small value: copies read the same bytes, and the
// memory or the descriptor it names is borrowed and must outlive it.
//
// A reader that turns a damaged part into a warning would take a failed
// read for damage: the first failure of any copy is kept, so that such a
// reader can fail once it is done (first_failure).
#pragma once

#include "core/src/error.h"
#include "core/src/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zarn::core {

class ByteSource {
public:
    ByteSource() = default;
    // The bytes in `bytes`.
    static ByteSource memory(std::span<const std::uint8_t> bytes);
    // The first `size` bytes of the regular file open as `fd`; `name` stands
    // for it in the messages of failed reads.
    static ByteSource file(int fd, std::uint64_t size, std::string name);

    std::uint64_t size() const { return m_size; }
    // The bytes, when the source holds them in memory.
    std::optional<std::span<const std::uint8_t>> in_memory() const;

    // The bytes [offset, offset + length), which must lie within size(): a
    // view of the memory form, else read into `scratch`. Fails with
    // "reading {name}" and the system error when a read fails, and when the
    // file ends before them (it was cut short after it was opened): the
    // bytes asked for are never given in part.
    Result<std::span<const std::uint8_t>> bytes_at(std::uint64_t offset, std::uint64_t length,
                                                   std::vector<std::uint8_t>& scratch) const;

    // The first read of this source or a copy of it that failed, if any.
    std::optional<Error> first_failure() const;

private:
    struct FailureRecord;

    Error failed(Error error) const;

    std::span<const std::uint8_t> m_memory;
    int m_fd = -1;
    std::uint64_t m_size = 0;
    std::string m_name;
    std::shared_ptr<FailureRecord> m_failure;  // set in the file form only, which it marks
};

}  // namespace zarn::core
