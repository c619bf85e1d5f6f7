// Format detection: from the first bytes of the content, and for files from
// the file name's extension when the content says nothing (the only road to
// Markdown, which has no signature).
#pragma once

#include "app/src/format/path_input.h"
#include "core/src/open_options.h"
#include "core/src/result.h"

#include <cstdint>
#include <span>
#include <string>

namespace zarn::app {

// Format::None when nothing matched; never fails.
core::Format detect_format(std::span<const std::uint8_t> bytes);

// The format of an opened path: from its first 8,192 bytes, reading a ZIP
// or compound file on to its end (at most 256 MiB) to recognise it by its
// directory, then from the path's extension. What it read stays in the input
// for the reader, and a container recognised in a regular file is noted
// there. Fails only when the path could not be opened (path_open_error) or
// read ("reading {}"); Format::None means nothing matched.
core::Result<core::Format> detect_path_format(PathInput& input);

// The format named by the path's extension, or Format::None.
core::Format format_from_extension(const std::string& path);

}  // namespace zarn::app
