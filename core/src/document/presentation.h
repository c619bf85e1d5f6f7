// Presentation: the optional layout layer of a Document. It says where and how
// the content was laid out in the source: the pages, the page and box of each
// node, the styling of runs and blocks, and the raw text runs and paint records
// of the pages. Nodes are named only by NodeId, so the content tree can be
// rewritten without touching the layer. Members are declared in the order the
// JSON writer emits them.
#pragma once

#include "core/src/document/overlay.h"
#include "core/src/document/paint.h"
#include "core/src/document/text_run.h"
#include "core/src/shared_value.h"
#include "core/src/values.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::core {

// One page of the source, sized in points: a PDF page, a slide, or a sheet
// of a workbook (0 by 0, sheets have no size).
struct PageDef {
    std::uint64_t index = 0;  // zero-based position in the source, selected or not
    double width = 0;
    double height = 0;
    // Degrees as the source declares them; only 90, 180 and 270 turn the page.
    std::uint16_t rotation = 0;
    // Lower-left corner of the page box in the page's own coordinates.
    double origin_x = 0;
    double origin_y = 0;
    // The sheet's name in a workbook; absent for PDF pages and slides.
    std::optional<std::string> name = std::nullopt;
    bool operator==(const PageDef&) const = default;
};

// Character styling of a text node; an absent member was not stated by the
// source. Lengths are in the units the converter stored.
struct TextStyling {
    std::optional<std::string> font_name;
    std::optional<double> font_size;
    std::optional<Color> color;
    std::optional<Color> background_color;  // highlight or shading behind the text
    std::optional<double> letter_spacing;
    bool operator==(const TextStyling&) const = default;
};

// Whether two stylings are one, down to the sign of a zero and the bits of
// a NaN, so that a styling kept once for many nodes writes what each set.
struct SameTextStyling {
    bool operator()(const TextStyling& a, const TextStyling& b) const;
};
using TextStylingOverlay = SharedValueOverlay<TextStyling, SameTextStyling>;

// Paragraph-level layout of a block; every member optional.
struct BlockLayout {
    std::optional<Alignment> alignment;
    std::optional<double> indent_left;
    std::optional<double> indent_right;
    std::optional<double> space_before;
    std::optional<double> space_after;
    std::optional<Color> background_color;
    bool operator==(const BlockLayout&) const = default;
};

// One column of a table.
struct ColumnSpec {
    std::optional<double> width;
    std::optional<Alignment> alignment;
    bool operator==(const ColumnSpec&) const = default;
};

// The codes (declaration order) are part of the interface.
enum class LayoutMode : std::uint8_t { Flow, FlexRow, FlexColumn, Grid, Absolute };
enum class LayoutDirection : std::uint8_t { LeftToRight, RightToLeft, TopToBottom };

struct Insets {
    double top = 0;
    double right = 0;
    double bottom = 0;
    double left = 0;
    bool operator==(const Insets&) const = default;
};

// How a container node arranges its children.
struct LayoutInfo {
    LayoutMode mode = LayoutMode::Flow;
    std::optional<LayoutDirection> direction;
    std::optional<double> gap;  // space between children
    std::optional<Insets> padding;
    bool wrap = false;  // children wrap onto further lines
    bool operator==(const LayoutInfo&) const = default;
};


// One positioned text run of a page. A default span has everything empty,
// absent, zero or false, except advance_scale and font_resolution (see
// TextRun). The JSON writer interleaves these fields with the run's.
struct RawSpan : TextRun {
    BoundingBox bbox;  // page space
    std::uint64_t page_index = 0;
    SharedName font_name;
    std::optional<double> font_size;
    bool is_bold = false;
    bool is_italic = false;
    SharedName font_id;  // the producer's name for the font
    // The name the document's font assets give the font's drawing data, when
    // it is not font_id: two fonts of one name that encode it differently.
    // Held in memory only; the JSON writer leaves it out.
    SharedName font_key;
    std::vector<ClipPath> active_clips;
    std::vector<SoftMask> active_soft_masks;
    // Painted in an invisible render mode (the text layer over a scanned
    // page): kept for extraction, never drawn. Held in memory only; the
    // JSON writer leaves it out.
    bool is_invisible = false;
    // The opacity it was painted with (a watermark's is often low): held in
    // memory only for drawing; the JSON writer leaves it out.
    std::uint8_t alpha = 255;
    // The clip in force when it was painted, shared with the other records
    // painted under it: drawing keeps the text where every clip covers.
    // Held in memory only; active_clips, which the JSON writer writes, is
    // another list.
    ClipPaths clip = {};
    BlendMode blend_mode = BlendMode::Normal;
    // The soft mask in force, null for none; memory only, like the clip.
    std::shared_ptr<const SoftMaskGroup> mask_group = {};
    bool operator==(const RawSpan&) const = default;
};

// A default Presentation is the empty layer: no pages, empty overlays and
// lists. Overlays only gain or replace entries and lists only grow; callers
// append to the lists directly.
struct Presentation {
    std::vector<PageDef> pages;  // in the order the converter appended them
    DenseOverlay<std::uint64_t> page_assignments;  // zero-based page of the node
    DenseOverlay<BoundingBox> geometry;            // the node's box on its page
    TextStylingOverlay text_styling;  // most text nodes of a PDF carry one
    SparseOverlay<BlockLayout> block_layout;
    // Per table, one entry per column in column order.
    SparseOverlay<std::vector<ColumnSpec>> column_specs;
    SparseOverlay<LayoutInfo> layout_info;
    std::vector<RawSpan> raw_spans;
    std::vector<PositionedShape> shapes;
    std::vector<ImagePlacement> image_placements;
    std::vector<PaintPath> paint_paths;
    std::vector<PaintShading> shadings;
    std::vector<PaintPattern> patterns;
    bool operator==(const Presentation&) const = default;
};

}  // namespace zarn::core
