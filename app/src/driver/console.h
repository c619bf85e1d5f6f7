// Whole writes to the process's descriptors. The driver writes every line and
// every document with one call here rather than through stdio, so a line is
// never split by another writer's buffer and a failed write is seen at once.
#pragma once

#include "core/src/result.h"

#include <string>
#include <string_view>

namespace zarn::app {

// Writes all of `bytes`, retrying after interruptions and short writes. Fails
// with the system error as an IoError source and `what` as the message
// ("writing output: Broken pipe").
core::Result<void> write_all_fd(int fd, std::string_view bytes, std::string_view what);

// Copies everything in `from_fd`, from its start, to `to_fd`. Fails with
// "{what}: {system error}" for a failed write and "reading {name}: {system
// error}" for a failed read.
core::Result<void> copy_from_start(int from_fd, std::string_view name, int to_fd, std::string_view what);

// Whether the error, or a cause down its chain, is a write to a pipe whose
// reader has gone (EPIPE): the reader wants no more, which is no fault.
bool is_closed_pipe(const core::Error& error);

// Writes to standard error; a failure is dropped, since there is nowhere
// left to report it.
void write_stderr(std::string_view bytes);

// The system's description of an errno value ("No such file or directory").
std::string system_error_text(int error_number);

}  // namespace zarn::app
