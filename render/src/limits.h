// Fixed limits of the page renderer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarn::render::limits {

// Widest and tallest page drawn, in pixels (before rotation): 8500 × 8500
// RGB pixels are about 217 MB.
inline constexpr std::uint32_t max_page_pixels = 8500;

// Decoded JPEG and JPEG 2000 samples one page keeps for reuse by later
// placements of the same image; past it the kept images are dropped.
inline constexpr std::uint64_t max_cached_image_bytes = 256ull << 20;

// Device coordinates of paths are held within ±1e9 pixels (and a value that
// is not a number becomes 0), so that every later product, square and slope
// stays finite. Nothing on a page of at most 8500 pixels can tell such a
// point from one further out.
inline constexpr double max_device_coordinate = 1e9;

// Edge crossings one polygon fill may visit (each costs a few nanoseconds
// to find, order and cover, so this is about half a second): a fill that
// would need more is left out. Legible drawings need far fewer: this is
// 750 crossings on every sub-scanline of a letter page at 600 dpi. Many
// long edges at once, such as a dense zig-zag over the whole page or a
// page-wide dashed stroke of thousands of dashes, could otherwise take
// seconds to minutes.
inline constexpr std::uint64_t max_fill_crossings = 20'000'000;

// Points one flattened curve adds at most. A curve this fine would span
// millions of pixels; past it the rest of the curve is cut into straight
// pieces as they come.
inline constexpr std::size_t max_curve_points = 4096;

// Points the flattening of one paint path keeps at most; once reached, each
// further curve becomes a straight line to its end point. Lines are kept as
// they are: their number is the path's own.
inline constexpr std::size_t max_path_points = 2'000'000;

// Outline points of one stroked path (about 64 MB, and 160 MB more for the
// edges of their fill). A subpath or dash whose outline would pass what is
// left is not stroked.
inline constexpr std::size_t max_outline_points = 4'000'000;

// Steps the cutting of one path's dashes may take. A pattern that needs more
// (entries tiny against the path, or lengths that no longer move a position
// in double precision) draws the path solid instead.
inline constexpr std::uint64_t max_dash_steps = 1'000'000;

// Dashes one stroke keeps (those that leave no ink on the page are passed
// over and not counted); a stroke of more is drawn solid. A letter
// page at 600 dpi shows about 10,000 dashes of a few pixels along its
// edges; a pattern of more on one path is a texture rather than a line.
inline constexpr std::size_t max_dashes_per_stroke = 20'000;

// Pixel centres one mesh or patch shading may test against its triangles
// (each test a few multiplications): enough for a mesh to cover a letter
// page at 600 dpi about ten times over. A mesh of large overlapping
// triangles past it is drawn only in part.
inline constexpr std::uint64_t max_mesh_pixel_visits = 400'000'000;

// The drawing work of one page, in the units of paint_budget.h (about a
// nanosecond each): a fixed part of about a second and a share for each
// pixel of the page that lets every pixel be covered 64 times over. A page
// of many overlapping layers, images and dense vector art stays well
// within it; past it the page's remaining paint operations are left out
// with a warning, so that a page stays within seconds however often a
// small file repeats its drawing.
inline constexpr std::uint64_t min_page_paint_work = 1'000'000'000;
inline constexpr std::uint64_t paint_work_per_pixel = 64;

// Bytes of glyph-shaped clip planes one page keeps for the records drawn
// under them (one byte a pixel, each cut to its text's box). Past it the
// kept planes are dropped and made again when asked for: a page of very
// many large clipping texts stays bounded at the cost of redrawing them.
inline constexpr std::uint64_t max_text_clip_plane_bytes = 128ull << 20;

// The largest installed CJK font file read for the faces that stand in for
// CJK fonts a document does not embed. The collections installed for Han,
// kana and Hangul are 20 to 30 MB; a file past this is not read.
inline constexpr std::uint64_t max_cjk_font_file_bytes = 64ull << 20;

// Tiling patterns: the widest and tallest tile one cell is drawn into (a
// cell that would be larger on the page is drawn coarser and stretched),
// the copies of a cell, across and up, drawn into one step's window (a cell
// box many steps wide overlaps as many neighbours), and how deeply patterns
// drawn inside cells may nest.
inline constexpr std::uint32_t max_pattern_tile_side = 2048;
inline constexpr std::int64_t max_pattern_cell_copies = 4;
inline constexpr std::uint32_t max_pattern_nesting = 4;

// Soft-mask groups drawn inside one another: a masked record deeper than
// this inside groups is left out.
inline constexpr std::uint32_t max_soft_mask_nesting = 4;
// The soft-mask planes a page keeps for the records that follow.
inline constexpr std::size_t kept_soft_mask_planes = 4;

}  // namespace zarn::render::limits
