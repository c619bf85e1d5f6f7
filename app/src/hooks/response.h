// Merging hook answers into the Document. A page answer may carry "spans"
// (positioned text), "regions" (labelled areas, tables among them),
// "blocks" (new blocks, or rewrites of existing ones by NodeId) and the
// property keys "overlays", "entities" and "labels". Answers come from
// outside programs: anything malformed is passed over, nothing fails.
#pragma once

#include "app/src/output/json_value.h"
#include "core/src/document/document.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zarn::app {

// Entries of "spans", "regions" and "blocks" looked at per answer.
inline constexpr std::size_t max_hook_entries = 10'000;

// The value under `key` when `value` is an object holding it.
const JsonValue* json_map_get(const JsonValue& value, std::string_view key);

// A span of page `page` from one answer entry: it needs a "text" string,
// and a "bbox", when present, of at least four numbers (top-left origin,
// turned back to the stored orientation when the page height is known).
std::optional<core::RawSpan> span_from_hook_json(std::uint64_t page, bool page_height_known, double page_height,
                                                 const JsonValue& entry);

// The spans of the entries that make one, in order.
std::vector<core::RawSpan> collect_hook_spans(std::uint64_t page, bool page_height_known, double page_height,
                                              std::span<const JsonValue> entries);

// Whether a block with this identifier exists, at the top level or nested in
// table cells, list items, sections and shapes down to the nesting limit.
bool find_node_by_id(std::span<const core::Block> blocks, core::NodeId id);

// Replaces each block carrying `id` by a paragraph ("paragraph") or a heading
// of `level` ("heading") holding one unstyled text inline; the block keeps
// its identifier. Any other type leaves the blocks unchanged.
void rewrite_block_by_id(std::vector<core::Block>& blocks, core::NodeId id, std::string_view type,
                         std::uint8_t level, core::NodeId inline_id, std::string_view text);

// Set one entry of a dense overlay; an identifier past the limit is refused
// and changes nothing.
void overlay_set_page(core::DenseOverlay<std::uint64_t>& overlay, core::NodeId id, std::uint64_t page);
void overlay_set_bbox(core::DenseOverlay<core::BoundingBox>& overlay, core::NodeId id, core::BoundingBox box);

// Merges a page answer for page `page`: new blocks go after the page's
// blocks, before the page break that closes it.
void apply_hook_response(core::Document& document, const JsonValue& response, std::uint64_t page);

// Merges a document answer {"pages": [page answers with "page_index"]}.
void apply_document_response(core::Document& document, const JsonValue& response);

}  // namespace zarn::app
