// The --output file of an extraction batch: refused when it is one of the
// inputs, then created empty once before the batch; the runners append each
// document to it afterwards.
#pragma once

#include "core/src/result.h"

#include <optional>
#include <string>
#include <vector>

namespace zarn::app {

// The message "output file '{}' is also an input; refusing to overwrite it"
// when `output` names one of `files` ("-" is never a file): the same file by
// device and inode when the output exists, else the same normalised absolute
// path. Creating the output truncates it, which would destroy that input
// before it is read.
std::optional<std::string> output_names_an_input(const std::string& output, const std::vector<std::string>& files);

// Opens `path` to be written from its start without writing through a
// symbolic link planted there: a new file is created exclusively, an existing
// regular file is truncated, and a link to a regular file (or a dangling one)
// is replaced by a new file, so the file it points to stays as it was. A link
// to something that cannot be overwritten (a terminal, a pipe, /dev/null, as
// /dev/stdout is) is written through. Mode 0666 before the umask. Returns the
// descriptor, or -1 with errno set.
int open_output_file(const std::string& path);

// Creates or truncates the file with open_output_file and closes it.
// Fails with "creating {path}: {system error}".
core::Result<void> create_output_file(const std::string& path);

}  // namespace zarn::app
