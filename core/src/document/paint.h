// Paint records: everything a page paints apart from its text, kept as plain
// values so a consumer can redraw or inspect a page without its source. They
// carry a page index and a z_index, not a NodeId: z_index orders them, together
// with the raw spans, into one painting sequence per page (lower first).
//
// Coordinates are in points; page space has x to the right and y upwards.
// Alphas are opacities, 0 paints nothing and 255 paints opaquely. Fields are
// declared in the order the JSON writer emits them, and the widths are part of
// the output (StrokeStyle's lengths are 32-bit floats on purpose).
//
// Defaults: alphas are opaque and transforms the identity, so a record that
// sets only its geometry paints visibly and in place; everything else starts
// zero, false, empty or absent.
#pragma once

#include "core/src/document/blend_mode.h"
#include "core/src/document/clip_paths.h"
#include "core/src/document/metadata.h"
#include "core/src/geometry.h"
#include "core/src/values.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zarn::core {

// The codes (declaration order) are part of the interface.
enum class FillRule : std::uint8_t { NonZeroWinding, EvenOdd };
enum class LineCap : std::uint8_t { Butt, Round, ProjectingSquare };
enum class LineJoin : std::uint8_t { Miter, Round, Bevel };
enum class SoftMaskSubtype : std::uint8_t { Luminosity, Alpha };

// An opacity map stretched over a box of the page. The mask bytes are used
// as opacities whatever the subtype says about their origin.
struct SoftMask {
    SoftMaskSubtype subtype = SoftMaskSubtype::Luminosity;
    // width × height samples, row by row, the first row at the top of bbox.
    std::vector<std::uint8_t> mask;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    BoundingBox bbox;
    // Opacity outside bbox, and everywhere when the mask has no samples.
    std::uint8_t backdrop_alpha = 255;
    bool operator==(const SoftMask&) const = default;
};

struct PatternCell;

// A soft mask set by the graphics state: the paint of a transparency group,
// in page space, read as opacity. With the Alpha subtype a pixel's opacity
// is how much the group covers it (coverage times the group's own alphas);
// with Luminosity it is the luminosity of the group drawn over `backdrop`.
// Outside bbox the group paints nothing, so there the opacity is 0 (Alpha)
// or the backdrop's luminosity. Shared by every record painted under it
// and held in memory only, for drawing; the JSON writer leaves it out.
struct SoftMaskGroup {
    SoftMaskSubtype subtype = SoftMaskSubtype::Alpha;
    std::shared_ptr<const PatternCell> paint = {};  // null paints nothing
    BoundingBox bbox = {};                           // axis-aligned cover of the group's box
    Color backdrop = {};
    bool operator==(const SoftMaskGroup&) const = default;
};

// PathShape alternatives, in page space.
struct LineShape {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    bool operator==(const LineShape&) const = default;
};
// Covers x to x + width and y to y + height; (x, y) is the lower-left corner.
struct RectShape {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const RectShape&) const = default;
};
struct PolygonShape {
    std::vector<Subpath> subpaths;
    FillRule fill_rule = FillRule::NonZeroWinding;
    bool operator==(const PolygonShape&) const = default;
};

struct PathShape {
    std::variant<LineShape, RectShape, PolygonShape> value;
    bool operator==(const PathShape&) const = default;
};

// A simple shape in page space. Stroke and fill colours, when absent, paint
// black. Visible only where every clip covers; soft masks combine by taking
// the smallest opacity at each point.
struct PositionedShape {
    std::uint64_t page_index = 0;
    PathShape kind;
    bool stroked = false;
    bool filled = false;
    double line_width = 0;
    std::optional<Color> stroke_color;
    std::optional<Color> fill_color;
    std::uint32_t z_index = 0;
    std::uint8_t fill_alpha = 255;
    std::uint8_t stroke_alpha = 255;
    std::vector<ClipPath> active_clips;
    std::vector<SoftMask> active_soft_masks;
    BlendMode blend_mode = BlendMode::Normal;
    // The soft mask set by the graphics state, null for none. Held in
    // memory only, for drawing; the JSON writer leaves it out.
    std::shared_ptr<const SoftMaskGroup> mask_group = {};
    bool operator==(const PositionedShape&) const = default;
};

// PathSegment alternatives, in the path's user space.
struct MoveTo {
    double x = 0;
    double y = 0;
    bool operator==(const MoveTo&) const = default;
};
struct LineTo {
    double x = 0;
    double y = 0;
    bool operator==(const LineTo&) const = default;
};
// Cubic Bézier with control points (c1x, c1y) and (c2x, c2y), ending at (ex, ey).
struct CurveTo {
    double c1x = 0;
    double c1y = 0;
    double c2x = 0;
    double c2y = 0;
    double ex = 0;
    double ey = 0;
    bool operator==(const CurveTo&) const = default;
};
struct ClosePath {
    bool operator==(const ClosePath&) const = default;
};

struct PathSegment {
    std::variant<MoveTo, LineTo, CurveTo, ClosePath> value;
    bool operator==(const PathSegment&) const = default;
};

// A whole rectangle as one path step, as content streams write it: the
// closed subpath (x, y), (x + width, y), (x + width, y + height),
// (x, y + height), its extents as given (either may be negative). A
// PathSegment list spells it as those four sides; readers that tell
// rectangles from other paths keep it whole.
struct RectSegment {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const RectSegment&) const = default;
};

// How a PaintPath is stroked; lengths in user space.
struct StrokeStyle {
    float line_width = 0;
    LineCap line_cap = LineCap::Butt;
    LineJoin line_join = LineJoin::Miter;
    float miter_limit = 0;
    // Alternating dash and gap lengths; empty draws a solid line.
    std::vector<float> dash_pattern;
    float dash_phase = 0;
    Color color;
    std::uint8_t alpha = 255;
    bool operator==(const StrokeStyle&) const = default;
};

// A path as painted, in user space; ctm maps it into page space. It is filled
// only when both fill and fill_color are present, stroked only when stroke is.
struct PaintPath {
    std::uint64_t page_index = 0;
    std::vector<PathSegment> segments;
    std::optional<FillRule> fill;
    std::optional<Color> fill_color;
    std::uint8_t fill_alpha = 255;
    std::optional<StrokeStyle> stroke;
    Transform ctm;
    std::uint32_t z_index = 0;
    // The clip in force when the path was painted, shared with the other
    // records painted under it: the path paints only where every clip
    // covers. Held in memory only, for drawing; the JSON writer leaves it out.
    ClipPaths clip = {};
    BlendMode blend_mode = BlendMode::Normal;
    // The soft mask in force, null for none; memory only, like the clip.
    std::shared_ptr<const SoftMaskGroup> mask_group = {};
    bool operator==(const PaintPath&) const = default;
};

// A stroke taken as an area: the outline that stroking `segments` with
// `style` covers. ctm maps the segments into page space.
struct StrokeArea {
    std::vector<PathSegment> segments;
    StrokeStyle style = {};
    Transform ctm = {};
    bool operator==(const StrokeArea&) const = default;
};

// ShadingKind alternatives, in shading space. `samples` are colours at evenly
// spaced parameters, the first at 0 and the last at 1; an empty list paints
// nothing. The extend flags continue the end colours beyond the range.
struct AxialShading {
    double p0x = 0;
    double p0y = 0;
    double p1x = 0;
    double p1y = 0;
    std::vector<Color> samples;
    bool extend_start = false;
    bool extend_end = false;
    bool operator==(const AxialShading&) const = default;
};
struct RadialShading {
    double c0x = 0;
    double c0y = 0;
    double r0 = 0;
    double c1x = 0;
    double c1y = 0;
    double r1 = 0;
    std::vector<Color> samples;
    bool extend_start = false;
    bool extend_end = false;
    bool operator==(const RadialShading&) const = default;
};
// A shading type with no axial or radial form; consumers paint nothing.
struct UnsupportedShading {
    std::uint32_t shading_type = 0;
    bool operator==(const UnsupportedShading&) const = default;
};

struct ShadingKind {
    std::variant<AxialShading, RadialShading, UnsupportedShading> value;
    bool operator==(const ShadingKind&) const = default;
};

// A corner of a smoothly shaded triangle, in shading space, with its colour.
struct ShadedVertex {
    double x = 0;
    double y = 0;
    Color color = {};
    bool operator==(const ShadedVertex&) const = default;
};
// A triangle whose colour blends linearly between its corners.
struct ShadedTriangle {
    std::array<ShadedVertex, 3> corners{};
    bool operator==(const ShadedTriangle&) const = default;
};

// A smooth shading; it carries no clip region.
struct PaintShading {
    std::uint64_t page_index = 0;
    ShadingKind kind;
    Transform ctm;  // shading space to page space
    std::uint8_t alpha = 255;
    std::uint32_t z_index = 0;
    // The clip in force when the shading was painted: it paints only where
    // every clip covers. Kept in memory for drawing, not written to JSON.
    std::vector<ClipPath> active_clips;
    // Function-based, mesh and patch shadings (an Unsupported kind with
    // their type) as triangles: patches and function grids arrive cut into
    // small ones. Kept in memory for drawing, not written to JSON.
    std::vector<ShadedTriangle> triangles = {};
    // A shading pattern stroked: it paints only inside this stroke's
    // outline as well. Kept in memory for drawing, not written to JSON.
    std::optional<StrokeArea> stroke_area = {};
    BlendMode blend_mode = BlendMode::Normal;
    // The soft mask in force, null for none; memory only.
    std::shared_ptr<const SoftMaskGroup> mask_group = {};
    bool operator==(const PaintShading&) const = default;
};

struct RawSpan;

// An area filled with a tiling pattern.
struct PaintPattern {
    std::uint64_t page_index = 0;
    std::string resource_name;
    // The pattern cell in pattern space, as the source gives it: x0, y0, x1, y1.
    std::array<double, 4> bbox{};
    double xstep = 0;
    double ystep = 0;
    Transform matrix;  // pattern space to the page's default space
    std::vector<std::uint8_t> content_stream;  // the tile's decoded content
    Transform ctm_at_paint;  // maps fill_subpaths into page space
    std::uint8_t alpha = 255;
    std::uint32_t z_index = 0;
    std::vector<Subpath> fill_subpaths;  // user space
    FillRule fill_rule = FillRule::NonZeroWinding;
    // Stands for the pattern where the tile itself is not drawn.
    std::optional<Color> fallback_color;
    // What one cell paints, shared by every fill with the same pattern on
    // the page; null when the cell could not be run. The clip in force,
    // the colour of an uncoloured pattern's cell (absent for a coloured
    // one) and, for a pattern stroked, the stroke whose outline is filled
    // instead of fill_subpaths. All held in memory only, for drawing; the
    // JSON writer leaves them out.
    std::shared_ptr<const PatternCell> cell = {};
    ClipPaths clip = {};
    std::optional<Color> cell_color = {};
    std::optional<StrokeArea> stroke_area = {};
    BlendMode blend_mode = BlendMode::Normal;
    std::shared_ptr<const SoftMaskGroup> mask_group = {};  // the soft mask in force, null for none
    bool operator==(const PaintPattern&) const = default;
};

// One painting of an image asset on a page.
struct ImagePlacement {
    std::uint64_t page_index = 0;
    BoundingBox bbox;  // axis-aligned cover of the placed image
    // Position in the document's image list; may lie past its end, and
    // consumers then skip the placement.
    std::uint64_t asset_index = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::optional<std::string> color_space;
    std::uint32_t z_index = 0;
    bool is_mask = false;
    // Painted through a stencil mask; always carried, meaningful only when
    // is_mask is set.
    Color mask_color;
    // soft_mask_width × soft_mask_height opacities, row by row; applied only
    // when present and both dimensions are non-zero.
    std::optional<std::vector<std::uint8_t>> soft_mask;
    std::uint32_t soft_mask_width = 0;
    std::uint32_t soft_mask_height = 0;
    Transform ctm;  // the image's unit square to page space
    // The opacity it was painted with, over its soft mask: held in memory
    // only, for drawing; the JSON writer leaves it out.
    std::uint8_t alpha = 255;
    // The clip in force when the image was painted, shared like a paint
    // path's and, like it, held in memory only.
    ClipPaths clip = {};
    BlendMode blend_mode = BlendMode::Normal;
    // The soft mask in force, null for none; memory only, like the clip.
    std::shared_ptr<const SoftMaskGroup> mask_group = {};
    bool operator==(const ImagePlacement&) const = default;
};

// The paint of one tiling pattern cell, in pattern space (the cell's clips
// too), each list in painting order; z_index orders the lists together.
// The cell's images and text are held in memory only, for drawing: each
// image placement's asset_index points into `images`, the cell's own list,
// never the document's; the JSON writer leaves all three out.
struct PatternCell {
    std::vector<PaintPath> paths;
    std::vector<PaintShading> shadings;
    std::vector<PaintPattern> patterns;
    std::vector<ImageAsset> images = {};
    std::vector<ImagePlacement> image_placements = {};
    std::vector<RawSpan> text_runs;  // RawSpan is defined with the presentation layer
    bool operator==(const PatternCell&) const = default;
};

}  // namespace zarn::core
