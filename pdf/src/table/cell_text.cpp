#include "pdf/src/table/cell_text.h"

#include "core/src/unicode.h"
#include "pdf/src/table/blank_text.h"
#include "pdf/src/table/span_buckets.h"
#include "pdf/src/text/bidi_lines.h"
#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <utility>

namespace zarn::pdf {

namespace {

double centre_of(const PdfTextSpan& span) { return span.x + 0.5 * span.width; }

// Bounds are inclusive; a NaN anywhere fails.
bool inside(const TableBox& box, const PdfTextSpan& span) {
    double cx = centre_of(span);
    return cx >= box.x0 && span.y <= box.y1 && cx <= box.x1 && span.y >= box.y0;
}

// The spans of one line, left to right, joined: a gap wider than 0.15 em
// of a span's font is a word break, on either side (right-to-left text
// reads leftwards). A span that brings its own space (line building put
// one before a word) gets no second one.
std::string join_one_line(std::span<const PdfTextSpan* const> line) {
    std::string text;
    const PdfTextSpan* previous = nullptr;
    for (const PdfTextSpan* span : line) {
        const double limit = 0.15 * span->font_size;
        const bool spaced =
            (!text.empty() && text.back() == ' ') || (!span->text.empty() && span->text.front() == ' ');
        if (previous && !spaced &&
            (span->x - (previous->x + previous->width) > limit || previous->x - (span->x + span->width) > limit))
            text += ' ';
        text += span->text;
        previous = span;
    }
    return text;
}

bool has_right_to_left_span(const std::vector<const PdfTextSpan*>& spans) {
    return std::any_of(spans.begin(), spans.end(),
                       [](const PdfTextSpan* span) { return has_right_to_left_text(span->text); });
}

// Lines holding Hebrew or Arabic put into reading order as the page's lines
// are, the cell taken for a page of its own, then joined like any line.
std::vector<std::string> join_right_to_left_lines(const std::vector<std::vector<const PdfTextSpan*>>& lines) {
    std::vector<PdfTextLine> reordered(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (const PdfTextSpan* span : lines[i])
            reordered[i].spans.push_back(*span);
    reorder_right_to_left_lines(reordered);
    std::vector<std::vector<const PdfTextSpan*>> views(reordered.size());
    for (std::size_t i = 0; i < reordered.size(); ++i)
        for (const PdfTextSpan& span : reordered[i].spans)
            views[i].push_back(&span);
    return join_line_spans(views);
}

// Whether the spans, sorted top first, make one line as the cutting below
// makes lines: no baseline leaves the line's (that of its largest span so
// far) by the tolerance or more.
bool on_one_line(const std::vector<const PdfTextSpan*>& taken, double tolerance) {
    double reference = taken.front()->y;
    double reference_size = taken.front()->font_size;
    for (const PdfTextSpan* span : taken) {
        if (!(std::fabs(reference - span->y) < tolerance))
            return false;
        if (span->font_size > reference_size) {
            reference = span->y;
            reference_size = span->font_size;
        }
    }
    return true;
}

// A stable sort of a cell's spans. Most cells hold a handful, which are
// put in place one by one without the buffer a merge sort takes; the order
// is the one std::stable_sort makes.
template <class Less>
void sort_stably(std::span<const PdfTextSpan*> items, Less less) {
    constexpr std::size_t few = 16;
    if (items.size() > few) {
        std::stable_sort(items.begin(), items.end(), less);
        return;
    }
    for (std::size_t i = 1; i < items.size(); ++i) {
        const PdfTextSpan* item = items[i];
        std::size_t j = i;
        for (; j > 0 && less(item, items[j - 1]); --j)
            items[j] = items[j - 1];
        items[j] = item;
    }
}

struct LeftOf {
    bool operator()(const PdfTextSpan* a, const PdfTextSpan* b) const { return total_less(a->x, b->x); }
};

// The cell's spans top line first: sorted by baseline descending (ties left
// to right), cut into lines where a baseline leaves the line's by half the
// cell's largest font size or more (a line's baseline is that of its
// largest span), each line left to right.
std::string assemble_cell_text(std::vector<const PdfTextSpan*>& taken) {
    // Most cells hold one span: its text is the cell's, unless it is
    // displayed right-to-left text.
    const bool right_to_left = has_right_to_left_span(taken);
    if (taken.size() == 1 && !right_to_left)
        return std::string(core::trim_white_space(taken.front()->text));
    sort_stably(taken, [](const PdfTextSpan* a, const PdfTextSpan* b) {
        auto ya = total_order_key(a->y);
        auto yb = total_order_key(b->y);
        if (ya != yb)
            return ya > yb;
        return total_less(a->x, b->x);
    });
    // Lines are measured against the largest text on them, so a raised
    // or lowered index stays on its letter's line.
    double largest = 0;
    for (const PdfTextSpan* span : taken)
        largest = fold_max(largest, span->font_size);
    double tolerance = 0.5 * largest;
    if (!(tolerance > 0))
        tolerance = 1.0;

    // Cells of one line, most of them, are joined without gathering lines.
    if (!right_to_left && on_one_line(taken, tolerance)) {
        sort_stably(taken, LeftOf{});
        return std::string(core::trim_white_space(join_one_line(taken)));
    }

    std::vector<std::vector<const PdfTextSpan*>> lines;
    double reference = 0;
    double reference_size = 0;
    for (const PdfTextSpan* span : taken) {
        if (lines.empty() || !(std::fabs(reference - span->y) < tolerance)) {
            lines.emplace_back();
            reference = span->y;
            reference_size = span->font_size;
        } else if (span->font_size > reference_size) {
            reference = span->y;
            reference_size = span->font_size;
        }
        lines.back().push_back(span);
    }
    for (auto& line : lines)
        sort_stably(line, LeftOf{});

    // Lines keep no space at their ends (a writer's space before a line
    // break), so joined lines part by one space once printed on one line.
    std::vector<std::string> texts = right_to_left ? join_right_to_left_lines(lines) : join_line_spans(lines);
    std::string text;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += core::trim_white_space(texts[i]);
    }
    return text;
}

}  // namespace

CellSpanIndex index_cell_spans(std::span<const PdfTextSpan> spans) {
    CellSpanIndex index;
    index.buckets = bucket_spans_by_y(spans);
    if (!index.buckets.bands.empty())
        index.by_centre = order_bands_by_centre(index.buckets, spans);
    return index;
}

CellSpanIndex index_cell_spans(std::span<const PdfTextSpan> spans, SpanBuckets buckets,
                               std::span<const PdfTable> tables) {
    CellSpanIndex index;
    index.buckets = std::move(buckets);
    if (!index.buckets.bands.empty())
        index.by_centre = order_bands_by_centre(index.buckets, spans, bands_reached(index.buckets, tables));
    return index;
}

void fill_cell_text(std::vector<PdfTable>& tables, std::span<const PdfTextSpan> spans,
                    std::vector<std::vector<TakenSpan>>* taken_by_table) {
    if (taken_by_table)
        taken_by_table->assign(tables.size(), {});
    if (tables.empty())
        return;
    fill_cell_text(tables, spans, index_cell_spans(spans), taken_by_table);
}

void fill_cell_text(std::vector<PdfTable>& tables, std::span<const PdfTextSpan> spans, const CellSpanIndex& index,
                    std::vector<std::vector<TakenSpan>>* taken_by_table) {
    if (taken_by_table)
        taken_by_table->assign(tables.size(), {});
    if (tables.empty() || index.buckets.bands.empty())
        return;
    std::vector<TakenSpan> taken;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        taken = claim_cell_spans(tables[t], spans, index);
        assemble_cell_texts(tables[t], taken, spans);
        if (taken_by_table)
            (*taken_by_table)[t] = std::move(taken);
    }
}

std::vector<TakenSpan> claim_cell_spans(const PdfTable& table, std::span<const PdfTextSpan> spans,
                                        const CellSpanIndex& index) {
    std::vector<TakenSpan> taken;
    const SpanBuckets& buckets = index.buckets;
    if (buckets.bands.empty() || table.rows.empty())
        return taken;
    // Claims are per table: overlapping tables may show the same span.
    std::vector<char> used(spans.size(), 0);
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const PdfTableRow& row = table.rows[r];
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            const TableBox& box = row.cells[c].bbox;
            if (box.x0 != box.x0 || box.x1 != box.x1)
                continue;
            BandRange range = band_range(buckets, box.y0, box.y1);
            for (std::size_t b = range.first; b <= range.last; ++b) {
                for (const CentredSpan& entry : spans_centred_within(index.by_centre, b, box.x0, box.x1)) {
                    std::size_t i = entry.index;
                    if (used[i] || !inside(box, spans[i]))
                        continue;
                    used[i] = 1;
                    taken.push_back(TakenSpan{std::uint32_t(i), std::uint32_t(r), std::uint32_t(c)});
                }
            }
        }
    }
    // A span is claimed once, so the order by span is a total one.
    std::sort(taken.begin(), taken.end(), [](const TakenSpan& a, const TakenSpan& b) { return a.span < b.span; });
    return taken;
}

void assemble_cell_texts(PdfTable& table, std::span<const TakenSpan> taken, std::span<const PdfTextSpan> spans) {
    if (taken.empty())
        return;
    // Each cell's spans in span order, so that spans at the very same
    // position keep the order they were shown in: the claims grouped by
    // cell, in the order they come.
    std::vector<std::size_t> row_first(table.rows.size() + 1, 0);
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        row_first[r + 1] = row_first[r] + table.rows[r].cells.size();
    std::vector<std::uint32_t> first(row_first.back() + 1, 0);
    for (const TakenSpan& took : taken)
        ++first[row_first[took.row] + took.cell + 1];
    for (std::size_t k = 1; k < first.size(); ++k)
        first[k] += first[k - 1];
    std::vector<const PdfTextSpan*> by_cell(taken.size());
    std::vector<std::uint32_t> next(first.begin(), first.end() - 1);
    for (const TakenSpan& took : taken)
        by_cell[next[row_first[took.row] + took.cell]++] = &spans[took.span];
    std::vector<const PdfTextSpan*> cell_spans;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        std::vector<PdfTableCell>& cells = table.rows[r].cells;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const std::size_t k = row_first[r] + c;
            if (first[k] == first[k + 1])
                continue;
            cell_spans.assign(by_cell.begin() + std::ptrdiff_t(first[k]), by_cell.begin() + std::ptrdiff_t(first[k + 1]));
            cells[c].text = assemble_cell_text(cell_spans);
        }
    }
}

bool may_fill_two_rows_of_two(const PdfTable& table, std::span<const PdfTextSpan> spans, const CellSpanIndex& index) {
    if (index.buckets.bands.empty())
        return false;
    std::size_t rows = 0;
    for (const PdfTableRow& row : table.rows) {
        std::size_t cells = 0;
        for (const PdfTableCell& cell : row.cells) {
            const TableBox& box = cell.bbox;
            if (box.x0 != box.x0 || box.x1 != box.x1)
                continue;
            const BandRange range = band_range(index.buckets, box.y0, box.y1);
            bool filled = false;
            for (std::size_t b = range.first; b <= range.last && !filled; ++b)
                for (const CentredSpan& entry : spans_centred_within(index.by_centre, b, box.x0, box.x1))
                    if (inside(box, spans[entry.index]) && !is_blank_text(spans[entry.index].text)) {
                        filled = true;
                        break;
                    }
            if (filled && ++cells == 2)
                break;
        }
        if (cells == 2 && ++rows == 2)
            return true;
    }
    return false;
}

std::vector<std::string> join_line_spans(const std::vector<std::vector<const PdfTextSpan*>>& lines) {
    std::vector<std::string> texts;
    texts.reserve(lines.size());
    for (const auto& line : lines)
        texts.push_back(join_one_line(line));
    return texts;
}

}  // namespace zarn::pdf
