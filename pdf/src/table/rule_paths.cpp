#include "pdf/src/table/hline_tables.h"

#include <cmath>
#include <variant>

namespace zarn::pdf {

namespace {

// A stroke wider than this, or a bar between these heights, across more
// than this share of the page is a page border or a divider band, not a
// table rule. Bars thinner than the lower height are drawn rules; taller
// than the upper one, shaded rows.
constexpr double max_rule_width = 3.0;
constexpr double min_rect_width = 5.0;
constexpr double max_thin_bar = 3.0;
constexpr double min_shaded_row = 9.0;
constexpr double max_page_share = 0.8;

// NaN makes every comparison false, so an unknown measure never drops a
// path.
bool across_page(double extent, double page_width) {
    return page_width > 0 && std::fabs(extent) / page_width > max_page_share;
}

bool may_be_rule(const PathItem& item, double page_width) {
    const core::PositionedShape& shape = item.shape;
    if (const auto* line = std::get_if<core::LineShape>(&shape.kind.value)) {
        if (shape.line_width <= max_rule_width)
            return true;
        return !across_page(line->x2 - line->x1, page_width);
    }
    if (const auto* rect = std::get_if<core::RectShape>(&shape.kind.value)) {
        if (std::fabs(rect->width) < min_rect_width)
            return true;
        // An unknown height could be either kind of bar: keep it.
        const double height = std::fabs(rect->height);
        if (std::isnan(height) || height <= max_thin_bar || height >= min_shaded_row)
            return true;
        return !across_page(rect->width, page_width);
    }
    return false;
}

}  // namespace

std::vector<PathItem> filter_rule_paths(std::span<const PathItem> paths, double page_width) {
    std::vector<PathItem> kept;
    // Copies share their clip lists: clips never change once made.
    for (const PathItem& item : paths)
        if (may_be_rule(item, page_width))
            kept.push_back(item);
    return kept;
}

}  // namespace zarn::pdf
