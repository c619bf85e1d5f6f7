// Reading a whole input into memory under a size limit. Both entry points
// share one bounded read loop: a file whose size is known and too large is
// refused before any byte is read, and a stream of unknown size (a pipe,
// a terminal, standard input, a file that grows) is read to at most one byte
// past the limit, so no input can make zarn hold more than the limit.
#pragma once

#include "core/src/error.h"
#include "core/src/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::core {

// Reads the file at `path`. Fails with "reading {path}" and the I/O error as
// source when the file cannot be opened, examined or read; with
// "{label} file too large ({size} bytes, limit is {max_size} bytes)" and no
// source when it holds more than `max_size` bytes. The size is the file's
// size when that is known, otherwise the number of bytes read (max_size + 1).
// A file of exactly `max_size` bytes is read.
Result<std::vector<std::uint8_t>> read_input_file(const std::string& path, std::uint64_t max_size,
                                                  std::string_view label);

// The same for an open descriptor, read from its current position to its end;
// `name` stands for the input in the "reading {}" message (for example
// "standard input"). The descriptor stays open.
Result<std::vector<std::uint8_t>> read_input_stream(int fd, std::uint64_t max_size, std::string_view label,
                                                    std::string_view name);

// Fails as read_input_file would before handing over any byte, for a caller
// that needs to know only that the file could be read: opening, examining and
// the size check of a regular file, which is not read. Any other file has no
// size to check, so it is read (and dropped) under the same bound.
Result<void> check_input_file(const std::string& path, std::uint64_t max_size, std::string_view label);

// Reads from the descriptor's position until its end or until `max_bytes`
// bytes are held, whichever comes first; the caller judges the length (one
// more byte than its limit means "too large"). Fails only with "reading {}".
Result<std::vector<std::uint8_t>> read_stream_prefix(int fd, std::uint64_t max_bytes, std::string_view name);

// Reads from the descriptor's position onto the end of `bytes` until the
// input ends or `bytes` holds `max_bytes`, whichever comes first, and answers
// whether the input ended. `expected`, the input's size when the caller knows
// it, sizes the buffer, and an input that ends before `bytes` holds that many
// is an error: the file was cut short while it was read. Fails with
// "reading {name}"; the bytes read before the failure stay in `bytes`.
Result<bool> read_onto(int fd, std::vector<std::uint8_t>& bytes, std::uint64_t max_bytes,
                       std::optional<std::uint64_t> expected, std::string_view name);

// "{label} file too large ({size} bytes, limit is {max_size} bytes)", with no
// source: how a reader refuses an input above its limit.
Error file_too_large_error(std::string_view label, std::uint64_t size, std::uint64_t max_size);

}  // namespace zarn::core
