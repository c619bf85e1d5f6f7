/*
 * Finds out whether most of the text is turned by a quarter, and moves text, paths and boxes
 * between the page and a frame turned to match. Spans and paths are copied into the frame, so the
 * page's own stay as they were; boxes of tables found there are then mapped back in place. Both
 * directions rest on the same frame value: turning back with another one would put the boxes
 * elsewhere on the page.
 */
#include "pdf/src/table/upright_frame.h"

#include "pdf/src/table/blank_text.h"
#include "pdf/src/text/numeric.h"

#include <array>
#include <cmath>
#include <utility>

namespace zarn::pdf {

namespace {

constexpr double turn_slack = 1.0;  // degrees

// The quarter (0 to 3) a rotation lies within a degree of, or -1.
int quarter_of(double rotation) {
    // Most text stands upright.
    if (rotation == 0)
        return 0;
    // A NaN would pass the slack test below, whose comparison is then false, and reach the integer
    // cast, which is undefined for it.
    if (!std::isfinite(rotation))
        return -1;
    const double quarters = std::round(rotation / 90.0);
    if (std::fabs(rotation - quarters * 90.0) > turn_slack)
        return -1;
    // The remainder keeps its sign, hence the second step: -90 gives -1 and then 3, while 450
    // gives 5 and then 1.
    return int(((std::int64_t(std::fmod(quarters, 4.0)) % 4) + 4) % 4);
}

// The page-space point of a frame point: the turn undone.
std::pair<double, double> page_point(double fx, double fy, TurnedFrame frame) {
    return {fx * frame.cos - fy * frame.sin, fx * frame.sin + fy * frame.cos};
}

// A turn can swap which corner is lower, so the bounds are taken afresh on each axis.
TableBox box_of(std::pair<double, double> a, std::pair<double, double> b) {
    return TableBox{fold_min(a.first, b.first), fold_min(a.second, b.second), fold_max(a.first, b.first),
                    fold_max(a.second, b.second)};
}

}  // namespace

double dominant_quarter_turn(std::span<const PdfTextSpan> spans) {
    std::array<std::size_t, 4> characters{};
    std::size_t total = 0;
    for (const PdfTextSpan& span : spans) {
        if (span.is_vertical || is_blank_text(span.text))
            continue;
        // Bytes stand for characters: the share, not the count, decides.
        const std::size_t count = span.text.size();
        // Counted before the quarter is known, so slanted text weighs against every quarter.
        total += count;
        const int quarter = quarter_of(span.rotation);
        if (quarter >= 0)
            characters[std::size_t(quarter)] += count;
    }
    // Three fifths can be held by one quarter only: 60 bytes of 100 pass, 59 do not.
    for (std::size_t q = 1; q < 4; ++q)
        if (total > 0 && 5 * characters[q] >= 3 * total)
            return 90.0 * double(q);
    return 0.0;
}

std::vector<PdfTextSpan> turned_spans(std::span<const PdfTextSpan> spans, TurnedFrame frame, double turn) {
    std::vector<PdfTextSpan> turned(spans.begin(), spans.end());
    for (PdfTextSpan& span : turned) {
        // Both coordinates are worked out before either is stored, since each needs the old pair.
        const double x = frame.frame_x(span.x, span.y);
        const double y = frame.frame_y(span.x, span.y);
        span.x = x;
        span.y = y;
        span.rotation -= turn;
        // Text at -90 counts as quarter 3; less 270 it is at -360, brought here to 0.
        if (span.rotation <= -180.0)
            span.rotation += 360.0;
    }
    return turned;
}

// Shapes other than lines and rectangles are dropped.
std::vector<PathItem> turned_paths(std::span<const PathItem> paths, TurnedFrame frame) {
    std::vector<PathItem> turned;
    turned.reserve(paths.size());
    for (const PathItem& path : paths) {
        if (const auto* line = std::get_if<core::LineShape>(&path.shape.kind.value)) {
            PathItem item;
            item.shape = path.shape;
            item.shape.kind.value = core::LineShape{frame.frame_x(line->x1, line->y1), frame.frame_y(line->x1, line->y1),
                                                    frame.frame_x(line->x2, line->y2), frame.frame_y(line->x2, line->y2)};
            turned.push_back(std::move(item));
        } else if (const auto* rect = std::get_if<core::RectShape>(&path.shape.kind.value)) {
            const TableBox box = turned_box(TableBox{rect->x, rect->y, rect->x + rect->width, rect->y + rect->height}, frame);
            PathItem item;
            item.shape = path.shape;
            item.shape.kind.value = core::RectShape{box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
            turned.push_back(std::move(item));
        }
    }
    return turned;
}

TableBox turned_box(const TableBox& box, TurnedFrame frame) {
    return box_of({frame.frame_x(box.x0, box.y0), frame.frame_y(box.x0, box.y0)},
                  {frame.frame_x(box.x1, box.y1), frame.frame_y(box.x1, box.y1)});
}

void turn_tables_back(std::vector<PdfTable>& tables, TurnedFrame frame) {
    auto back = [&](TableBox& box) {
        box = box_of(page_point(box.x0, box.y0, frame), page_point(box.x1, box.y1, frame));
    };
    for (PdfTable& table : tables) {
        back(table.bbox);
        for (PdfTableRow& row : table.rows)
            for (PdfTableCell& cell : row.cells)
                back(cell.bbox);
    }
}

}  // namespace zarn::pdf
