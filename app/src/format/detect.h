// Format detection: from the first bytes of the content, and for files from
// the file name's extension when the content says nothing (the only road to
// Markdown, which has no signature).
#pragma once

#include "core/src/open_options.h"
#include "core/src/result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zarn::app {

// Format::None when nothing matched; never fails.
core::Format detect_format(std::span<const std::uint8_t> bytes);

// A detected format, with the whole file when it had to be read for it (ZIP
// and compound-file containers), so the opener need not read it again.
struct DetectedFile {
    core::Format format = core::Format::None;
    std::optional<std::vector<std::uint8_t>> bytes;
};

// Reads at most 8,192 bytes (the whole file only for container candidates)
// and detects; fails only when the file cannot be opened ("opening {}") or
// read ("reading {}"). Format::None means nothing matched.
core::Result<DetectedFile> read_document_file(const std::string& path);

// What read_document_file settles on when the file's whole content is
// already in memory: the content's format, else the path's extension.
core::Format detect_file_content(std::span<const std::uint8_t> content, const std::string& path);

// The format named by the path's extension, or Format::None.
core::Format format_from_extension(const std::string& path);

}  // namespace zarn::app
