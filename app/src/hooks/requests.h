// The requests sent to hooks, built as JSON values from the Document: a page
// request per page for page hooks and one document request for document
// hooks. The values are written compactly with their keys in byte order.
#pragma once

#include "app/src/hooks/hook_codes.h"
#include "app/src/output/json_value.h"
#include "core/src/document/document.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::app {

// The height of page p when the presentation has a page definition at that
// position.
std::optional<double> hook_page_height(const core::Document& document, std::uint64_t page);

// One text per page of the content (content_pages.h): each page's
// blocks' plain texts, a line feed before every block that follows text.
std::vector<std::string> page_texts_for_hooks(const core::Document& document);

// {"bbox", "font_name"?, "font_size"?, "is_bold", "is_italic", "text"}; with
// the page height known the box is turned to an origin at the top left.
JsonValue span_to_hook_json(const core::RawSpan& span, bool page_height_known, double page_height);

// {"id", "type", ...}: the block's text, a heading's level, a section's
// children (only up to depth 255).
JsonValue block_to_hook_json(const core::Block& block, std::uint32_t depth);

// The span objects of the spans on `page`, in stored order.
JsonArray collect_page_spans_json(std::span<const core::RawSpan> spans, std::uint64_t page, bool page_height_known,
                                  double page_height);

// The block objects of `blocks`, each at `depth`.
JsonArray collect_child_blocks_json(std::span<const core::Block> blocks, std::uint32_t depth);

// The request of one page for a hook with these needs, or none when the
// hook must not be asked about the page: it needs images and there is no
// image directory (printed as a message naming the hook) or no image file
// for the page (silent). `carried_spans`, when not empty, replace the
// document's spans (the answer of an earlier hook).
std::optional<JsonValue> build_page_request(std::string_view hook_name, std::span<const HookNeed> needs,
                                            std::uint64_t page, const std::optional<std::filesystem::path>& image_dir,
                                            const core::Document& document,
                                            std::span<const std::string> page_texts,
                                            std::span<const JsonValue> carried_spans, std::uint32_t dpi);

// {"format"?, "page_count", "page_images_dir"?}.
JsonValue build_document_request(const core::Document& document,
                                 const std::optional<std::filesystem::path>& image_dir, std::uint64_t num_pages);

// A path as text, ill-formed UTF-8 replaced by U+FFFD.
std::string hook_path_text(const std::filesystem::path& path);

}  // namespace zarn::app
