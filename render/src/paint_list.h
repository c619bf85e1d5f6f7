// The drawing order of one page: every presentation record of the page as
// one list, sorted by z_index. Records with equal z_index keep the order in
// which the kinds are listed: images, shapes, paint paths, shadings,
// patterns, and text runs last.
#pragma once

#include "core/src/document/presentation.h"

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace zarn::render {

// One record to draw, borrowed from the presentation layer or, for text
// runs, from the caller's list of runs. The alternative's position is the
// kind's rank among records of equal z_index.
struct PaintItem {
    std::uint32_t z_index = 0;
    std::variant<const core::ImagePlacement*, const core::PositionedShape*, const core::PaintPath*,
                 const core::PaintShading*, const core::PaintPattern*, const core::RawSpan*>
        record;
};

// Whether paint paths join the list. Leaving them out isolates the other
// kinds when a page's paths swamp or hide what is being looked at.
enum class PathItems : std::uint8_t { Listed, Skipped };

// Skipped when the environment variable ZARN_SKIP_PATHS is exactly "1";
// any other value, or none, lists them.
PathItems path_items_from_environment();

// The page's records (those whose page_index is `page_index`) and all of
// `text_runs`, stable-sorted by z_index. When paint paths are listed, a
// shape with the z index of one of the page's paint paths or tiling pattern
// fills with a cell is left out: the path or the pattern draws what the
// shape stands for.
std::vector<PaintItem> build_paint_list(const core::Presentation& presentation, std::uint64_t page_index,
                                        std::span<const core::RawSpan> text_runs, PathItems paths);

}  // namespace zarn::render
