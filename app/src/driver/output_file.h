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

// Creates or truncates the file (mode 0666 before the umask) and closes it.
// Fails with "creating {path}: {system error}".
core::Result<void> create_output_file(const std::string& path);

}  // namespace zarn::app
