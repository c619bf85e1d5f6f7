// A slide's shape tree: text shapes, tables and pictures, flattened out of
// groups and alternate content, positioned in EMU and ordered top to bottom,
// then left to right.
#pragma once

#include "core/src/result.h"
#include "pptx/src/slide_context.h"
#include "pptx/src/table.h"
#include "pptx/src/text_body.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace zarn::pptx {

struct PptxPicture {
    std::string embed_id;  // the relationship id of the image part
    std::optional<std::string> description;
    bool operator==(const PptxPicture&) const = default;
};

using PptxShapeContent = std::variant<std::vector<PptxParagraph>, PptxTable, PptxPicture>;

struct PptxShape {
    std::string name;
    std::optional<std::string> placeholder_type;
    std::optional<std::uint32_t> placeholder_idx;
    std::int64_t x = 0;  // EMU, with the offsets of the enclosing groups
    std::int64_t y = 0;
    std::int64_t cx = 0;
    std::int64_t cy = 0;
    PptxShapeContent content;
    bool operator==(const PptxShape&) const = default;
};

// The shapes of a slide part, sorted by (y, x), stable.
core::Result<std::vector<PptxShape>> parse_slide_xml(std::span<const std::uint8_t> bytes, PptxSlideContext& context);

}  // namespace zarn::pptx
