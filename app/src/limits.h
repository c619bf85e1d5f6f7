// Fixed limits on what untrusted input can make the app component
// allocate or repeat, in one place. Messages name the value, so a limit is
// easy to find from its text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarn::app::limits {

// A range may name at most this many pages; the selection is materialised.
inline constexpr std::uint64_t max_range_pages = 1'000'000;

// The points of clip paths that one page's shapes may copy between them. Every
// shape carries its own copy of the clips it was painted under, and a page
// can paint a hundred thousand items under clips of a hundred thousand
// points each, so the copies are bounded here.
inline constexpr std::uint64_t max_shape_clip_points = 4'000'000;

// The segments of one squiggly underline. A wave runs one segment per four
// units of its quad's length; no page is long enough to reach this, but a
// quad with coordinates near the double range would be.
inline constexpr std::uint64_t max_squiggly_segments = 65'536;
// Segments of the markup paths (highlights, text-markup lines, ink) of one
// page, so that a page of very many quads or ink points cannot grow the
// presentation layer without end.
inline constexpr std::uint64_t max_annotation_segments_per_page = 2'000'000;

}  // namespace zarn::app::limits
