// Pictures written out as files beside a text output: `--image-dir` writes
// every image that the document's content refers to under the name the
// Markdown writer links it by, so a link never names a file that was not
// written; `zarn images --extract` writes its files through the same call.
#pragma once

#include "core/src/document/document.h"
#include "core/src/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::app {

// Creates or truncates `path` and writes `bytes` as its whole content. Fails
// with the system's text for the failing step ("Is a directory").
core::Result<void, std::string> write_whole_file(const std::string& path, std::string_view bytes);

// The positions in the document's image list that its content refers to:
// image blocks and inline images at any depth the writers reach (lists,
// tables, sections, shapes, links), and in the footnotes of its
// relationships; ascending, each once, positions past the list left out.
std::vector<std::uint64_t> referenced_images(const core::Document& document);

// Writes each referenced image's stored bytes to `dir` (made, with its
// parents, when missing) as "image-{index}.{extension}", the name the
// Markdown writer links. Fails with "creating image dir '{}': {}" or
// "writing image '{}': {}" and writes nothing more after a failure.
core::Result<void> write_referenced_images(const core::Document& document, const std::string& dir);

}  // namespace zarn::app
