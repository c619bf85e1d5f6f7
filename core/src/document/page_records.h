// Page-level records: what a reader's page operations return for one page,
// sheet or slide before (or instead of) conversion into a Document. Formats
// without geometry fill what they know and leave the rest empty or zero.
#pragma once

#include "core/src/document/paint.h"
#include "core/src/document/text_run.h"
#include "core/src/values.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zarn::core {

// One positioned run of text, in page units with y growing upwards.
struct TextSpan : PlacedTextRun {
    bool is_bold = false;
    bool is_italic = false;
    SharedName font_name;  // spans of one font share one name
    SharedName font_id;
    bool operator==(const TextSpan&) const = default;
};

// The spans of one line in reading order.
struct TextLine {
    std::vector<TextSpan> spans;
    double baseline = 0;
    bool set_apart = false;
    bool operator==(const TextLine&) const = default;
};

// One image of a page with its bytes and, where known, its placement.
struct PageImage {
    std::optional<BoundingBox> bbox;
    std::optional<Transform> ctm;
    std::vector<std::uint8_t> data;
    std::optional<std::string> color_space;
    std::optional<std::vector<std::uint8_t>> soft_mask;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t z_index = 0;
    std::uint32_t soft_mask_width = 0;
    std::uint32_t soft_mask_height = 0;
    bool is_mask = false;
    ImageFormat format = ImageFormat::Raw;
    std::uint8_t bits_per_component = 0;
    Color mask_color;
    std::optional<std::string> alt_text;
    // The opacity it was painted with: held in memory only, for drawing.
    std::uint8_t alpha = 255;
    // The clip in force where it was painted: held in memory only, for
    // drawing.
    ClipPaths clip = {};
    BlendMode blend_mode = BlendMode::Normal;
    // The soft mask in force where it was painted, null for none: held in
    // memory only, for drawing.
    std::shared_ptr<const SoftMaskGroup> mask_group = {};
    bool operator==(const PageImage&) const = default;
};

}  // namespace zarn::core
