#include "pdf/src/text/block_order.h"

#include "pdf/src/text/line_building.h"
#include "pdf/src/text/numeric.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

namespace zarn::pdf {

namespace {

// The box of a partition's baselines and left/right edges; NaN coordinates
// give way to the others (an empty partition's box is all NaN, and every
// comparison with it fails).
struct PartitionBox {
    double left = NAN;
    double bottom = NAN;
    double right = NAN;
    double top = NAN;
    double center_x() const { return (left + right) / 2; }
    double center_y() const { return (bottom + top) / 2; }

    void add(const PdfTextSpan& span) {
        left = fold_min(left, span.x);
        bottom = fold_min(bottom, span.y);
        right = fold_max(right, span.x + fold_max(span.width, 0.0));
        top = fold_max(top, span.y);
    }
};

// Whether `a`, earlier in the list, reads before `b`: blocks that share
// columns read top down, blocks side by side left to right. Ties the rule
// cannot settle (equal centres, NaN) put the later block first.
bool reads_before(const PartitionBox& a, const PartitionBox& b) {
    double acx = a.center_x();
    double acy = a.center_y();
    double bcx = b.center_x();
    double bcy = b.center_y();
    bool overlap = a.right > b.left && b.right > a.left;
    if (overlap)
        return acy > bcy || (acy == bcy && acx < bcx);
    return acx < bcx || (acx == bcx && acy > bcy);
}

// The one order that agrees with every pairwise decision, or nothing when
// the decisions form a cycle.
std::optional<std::vector<std::size_t>> precedence_order(const std::vector<PartitionBox>& boxes) {
    // Every pair decides which of the two reads first. Successor lists end
    // up in ascending index order because pairs are visited in that order.
    std::size_t count = boxes.size();
    std::vector<std::vector<std::size_t>> successors(count);
    std::vector<std::size_t> in_degree(count, 0);
    for (std::size_t a = 0; a < count; ++a) {
        for (std::size_t b = a + 1; b < count; ++b) {
            if (reads_before(boxes[a], boxes[b])) {
                successors[a].push_back(b);
                ++in_degree[b];
            } else {
                successors[b].push_back(a);
                ++in_degree[a];
            }
        }
    }

    std::vector<std::size_t> order;
    order.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        if (in_degree[i] == 0)
            order.push_back(i);
    // `order` doubles as the queue: entries before `next` are taken.
    for (std::size_t next = 0; next < order.size(); ++next) {
        for (auto successor : successors[order[next]])
            if (--in_degree[successor] == 0)
                order.push_back(successor);
    }
    if (order.size() != count)
        return std::nullopt;
    return order;
}

// The order of the boxes; on a cycle the given order, with a warning: the
// pairwise rule is not transitive for every layout, and the XY-cut's own
// order is the better guess then.
std::vector<std::size_t> reading_order_of(const std::vector<PartitionBox>& boxes, const PageDiagnostics* diagnostics) {
    if (auto order = precedence_order(boxes))
        return *std::move(order);
    page_warning(diagnostics, PdfWarningKind::ReadingOrder,
                 "topological sort detected cycle in reading order, falling back to input order");
    std::vector<std::size_t> given(boxes.size());
    for (std::size_t i = 0; i < given.size(); ++i)
        given[i] = i;
    return given;
}

}  // namespace

std::vector<SpanPartition> reading_order_sort(std::vector<SpanPartition> partitions,
                                              const PageDiagnostics* diagnostics) {
    if (partitions.size() < 2)
        return partitions;
    std::vector<PartitionBox> boxes(partitions.size());
    for (std::size_t i = 0; i < partitions.size(); ++i)
        for (const auto& span : partitions[i])
            boxes[i].add(span);
    auto order = reading_order_of(boxes, diagnostics);
    std::vector<SpanPartition> sorted;
    sorted.reserve(order.size());
    for (auto index : order)
        sorted.push_back(std::move(partitions[index]));
    return sorted;
}

std::vector<std::size_t> reading_order_of(std::span<const PdfTextSpan> spans,
                                          const std::vector<std::vector<std::size_t>>& blocks,
                                          const PageDiagnostics* diagnostics) {
    if (blocks.size() < 2)
        return std::vector<std::size_t>(blocks.size(), 0);
    std::vector<PartitionBox> boxes(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i)
        for (std::size_t position : blocks[i])
            boxes[i].add(spans[position]);
    return reading_order_of(boxes, diagnostics);
}

void merge_full_width_lines(std::vector<PdfTextLine>& lines, std::vector<PdfTextSpan> removed) {
    if (removed.empty())
        return;
    auto full_width = build_text_lines(std::move(removed));
    std::vector<PdfTextLine> merged;
    merged.reserve(lines.size() + full_width.size());
    std::size_t next_line = 0;
    std::size_t next_full = 0;
    // Only the heads are compared: neither side is reordered, and a
    // full-width line goes before the first line lower than it.
    while (next_line < lines.size() && next_full < full_width.size()) {
        if (full_width[next_full].baseline >= lines[next_line].baseline)
            merged.push_back(std::move(full_width[next_full++]));
        else
            merged.push_back(std::move(lines[next_line++]));
    }
    for (; next_full < full_width.size(); ++next_full)
        merged.push_back(std::move(full_width[next_full]));
    for (; next_line < lines.size(); ++next_line)
        merged.push_back(std::move(lines[next_line]));
    lines = std::move(merged);
}

}  // namespace zarn::pdf
