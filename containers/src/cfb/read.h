// Reading parts of a compound file from its byte source, a failed read
// turned into the container's error.
#pragma once

#include "containers/src/error.h"
#include "core/src/byte_source.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::containers::cfb_detail {

// A failed read of the file as the container's error, keeping its system
// error when it has one.
inline ContainerError read_failure(const core::Error& error) {
    if (const auto* io = dynamic_cast<const core::IoError*>(error.source()))
        return ContainerError::io(io->code()).with_context(error.text());
    return ContainerError::cfb(error.text());
}

// The bytes [offset, offset + length) of `source`, which must lie within
// its size: a view of bytes in memory, else read into `scratch`.
inline ContainerResult<std::span<const std::uint8_t>> read_bytes(const core::ByteSource& source, std::uint64_t offset,
                                                                 std::uint64_t length,
                                                                 std::vector<std::uint8_t>& scratch) {
    auto read = source.bytes_at(offset, length, scratch);
    if (read.ok())
        return read.value();
    return read_failure(read.error());
}

}  // namespace zarn::containers::cfb_detail
