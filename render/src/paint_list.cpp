#include "render/src/paint_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zarn::render {

namespace {

template <class Record>
void append_page_records(std::vector<PaintItem>& items, const std::vector<Record>& records,
                         std::uint64_t page_index) {
    for (const Record& record : records) {
        if (record.page_index == page_index)
            items.push_back(PaintItem{record.z_index, &record});
    }
}

// The z indices of the page's paint paths and tiling pattern fills, sorted.
// A shape that shares one was reported by the same painting operator as
// that path, which draws it whole: with its curves, dashes and anti-aliased
// edges; or as that fill, whose cell leaves the gaps between its marks
// unpainted, where the shape would fill them flat. A fill without a cell
// paints flat, as its shape does.
std::vector<std::uint32_t> paint_path_orders(const core::Presentation& presentation, std::uint64_t page_index) {
    std::vector<std::uint32_t> orders;
    for (const core::PaintPath& path : presentation.paint_paths) {
        if (path.page_index == page_index)
            orders.push_back(path.z_index);
    }
    for (const core::PaintPattern& pattern : presentation.patterns) {
        if (pattern.page_index == page_index && pattern.cell)
            orders.push_back(pattern.z_index);
    }
    std::sort(orders.begin(), orders.end());
    return orders;
}

}  // namespace

PathItems path_items_from_environment() {
    const char* value = std::getenv("ZARN_SKIP_PATHS");
    return value && std::strcmp(value, "1") == 0 ? PathItems::Skipped : PathItems::Listed;
}

std::vector<PaintItem> build_paint_list(const core::Presentation& presentation, std::uint64_t page_index,
                                        std::span<const core::RawSpan> text_runs, PathItems paths) {
    std::vector<PaintItem> items;
    append_page_records(items, presentation.image_placements, page_index);
    if (paths == PathItems::Listed) {
        const std::vector<std::uint32_t> drawn = paint_path_orders(presentation, page_index);
        for (const core::PositionedShape& shape : presentation.shapes) {
            if (shape.page_index == page_index && !std::binary_search(drawn.begin(), drawn.end(), shape.z_index))
                items.push_back(PaintItem{shape.z_index, &shape});
        }
        append_page_records(items, presentation.paint_paths, page_index);
    } else {
        append_page_records(items, presentation.shapes, page_index);
    }
    append_page_records(items, presentation.shadings, page_index);
    append_page_records(items, presentation.patterns, page_index);
    for (const core::RawSpan& run : text_runs)
        items.push_back(PaintItem{run.z_index, &run});
    std::stable_sort(items.begin(), items.end(),
                     [](const PaintItem& a, const PaintItem& b) { return a.z_index < b.z_index; });
    return items;
}

}  // namespace zarn::render
