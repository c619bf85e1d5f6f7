#include "pdf/src/table/cell_text.h"

#include "core/src/unicode.h"
#include "pdf/src/table/blank_text.h"
#include "pdf/src/table/span_buckets.h"
#include "pdf/src/text/bidi_lines.h"
#include "pdf/src/text/numeric.h"
#include "pdf/src/text/text_measure.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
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

// What finding the spans of a row's cells needs of them: the heights they
// cover together, and whether their left edges and their right edges both
// ascend, so that the cells around a centre are one run of them.
struct RowCells {
    double y0 = std::numeric_limits<double>::infinity();
    double y1 = -std::numeric_limits<double>::infinity();
    // The reach of the cells with both side edges: no centre outside it
    // lies in a cell, which spares asking whether a span there is blank.
    double x0 = std::numeric_limits<double>::infinity();
    double x1 = -std::numeric_limits<double>::infinity();
    bool has_height = false;  // some cell has both a foot and a top
    bool ordered = true;
};

RowCells row_cells(const std::vector<PdfTableCell>& cells) {
    RowCells row;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const TableBox& box = cells[c].bbox;
        // A NaN edge fails the comparison.
        if (c > 0 && !(cells[c - 1].bbox.x0 <= box.x0 && cells[c - 1].bbox.x1 <= box.x1))
            row.ordered = false;
        if (box.x0 == box.x0 && box.x1 == box.x1) {
            row.x0 = std::min(row.x0, box.x0);
            row.x1 = std::max(row.x1, box.x1);
        }
        if (box.y0 != box.y0 || box.y1 != box.y1)
            continue;
        row.y0 = std::min(row.y0, box.y0);
        row.y1 = std::max(row.y1, box.y1);
        row.has_height = true;
    }
    if (!cells.empty() && (cells.front().bbox.x0 != cells.front().bbox.x0 || cells.front().bbox.x1 != cells.front().bbox.x1))
        row.ordered = false;
    return row;
}

// Calls `visit` with each cell of the row the span lies inside, in cell
// order, until it returns true. In an ordered row the cells ending before
// the span's centre come first and those starting after it last, so only
// the run between them is looked at.
template <class Visit>
void visit_cells_around(const std::vector<PdfTableCell>& cells, const RowCells& row, const PdfTextSpan& span,
                        Visit visit) {
    const double cx = centre_of(span);
    if (cx != cx)
        return;
    const bool ordered = row.ordered;
    std::size_t c = 0;
    if (ordered)
        c = std::size_t(std::partition_point(cells.begin(), cells.end(),
                                             [&](const PdfTableCell& cell) { return cell.bbox.x1 < cx; }) -
                        cells.begin());
    for (; c < cells.size(); ++c) {
        if (ordered && cells[c].bbox.x0 > cx)
            return;
        if (inside(cells[c].bbox, span) && visit(c))
            return;
    }
}

// The most a cell's text joined from the spans takes: their texts and one
// space or line break between each two.
std::size_t joined_size(std::span<const PdfTextSpan* const> spans) {
    std::size_t bytes = spans.size();
    for (const PdfTextSpan* span : spans)
        bytes += span->text.size();
    return bytes;
}

// The spans of one line, left to right, joined onto `text`: a gap wider
// than 0.15 em of a span's font is a word break, on either side
// (right-to-left text reads leftwards). A span that brings its own space
// (line building put one before a word) gets no second one.
void append_line(std::string& text, std::span<const PdfTextSpan* const> line) {
    const std::size_t start = text.size();
    const PdfTextSpan* previous = nullptr;
    for (const PdfTextSpan* span : line) {
        const double limit = 0.15 * span->font_size;
        const bool spaced =
            (text.size() > start && text.back() == ' ') || (!span->text.empty() && span->text.front() == ' ');
        if (previous && !spaced &&
            (span->x - (previous->x + previous->width) > limit || previous->x - (span->x + span->width) > limit))
            text += ' ';
        text += span->text;
        previous = span;
    }
}

std::string join_one_line(std::span<const PdfTextSpan* const> line) {
    std::string text;
    text.reserve(joined_size(line));
    append_line(text, line);
    return text;
}

// The joined line appended to `text` without white space at its ends, so
// a cell's lines are put together in one string.
void append_trimmed_line(std::string& text, std::span<const PdfTextSpan* const> line) {
    const std::size_t start = text.size();
    append_line(text, line);
    const std::string_view added(text.data() + start, text.size() - start);
    const std::string_view kept = core::trim_white_space(added);
    const std::size_t head = std::size_t(kept.data() - added.data());
    text.erase(start + head + kept.size());
    text.erase(start, head);
}

// Hebrew and Arabic letters take UTF-8 lead bytes of 0xD6 and above: text
// with no such byte needs no closer look, and the largest byte is found
// without a branch per byte.
bool has_right_to_left_span(std::span<const PdfTextSpan* const> spans) {
    return std::any_of(spans.begin(), spans.end(), [](const PdfTextSpan* span) {
        return largest_byte(span->text) >= 0xD6 && has_right_to_left_text(span->text);
    });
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
bool on_one_line(std::span<const PdfTextSpan* const> taken, double tolerance) {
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
        // Spans mostly come in reading order already.
        if (!std::is_sorted(items.begin(), items.end(), less))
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
// `line_ends` is a buffer kept from cell to cell.
std::string assemble_cell_text(std::span<const PdfTextSpan*> taken, std::vector<std::size_t>& line_ends) {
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
        std::string text;
        text.reserve(joined_size(taken));
        append_trimmed_line(text, taken);
        return text;
    }

    // Each line is a run of the sorted spans: where each one ends.
    line_ends.clear();
    double reference = 0;
    double reference_size = 0;
    for (std::size_t i = 0; i < taken.size(); ++i) {
        const PdfTextSpan* span = taken[i];
        if (i == 0 || !(std::fabs(reference - span->y) < tolerance)) {
            if (i > 0)
                line_ends.push_back(i);
            reference = span->y;
            reference_size = span->font_size;
        } else if (span->font_size > reference_size) {
            reference = span->y;
            reference_size = span->font_size;
        }
    }
    line_ends.push_back(taken.size());
    std::size_t start = 0;
    for (std::size_t end : line_ends) {
        sort_stably(taken.subspan(start, end - start), LeftOf{});
        start = end;
    }

    // Lines keep no space at their ends (a writer's space before a line
    // break), so joined lines part by one space once printed on one line.
    std::string text;
    if (right_to_left) {
        std::vector<std::vector<const PdfTextSpan*>> lines;
        start = 0;
        for (std::size_t end : line_ends) {
            lines.emplace_back(taken.begin() + std::ptrdiff_t(start), taken.begin() + std::ptrdiff_t(end));
            start = end;
        }
        std::vector<std::string> texts = join_right_to_left_lines(lines);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i > 0)
                text += '\n';
            text += core::trim_white_space(texts[i]);
        }
        return text;
    }
    text.reserve(joined_size(taken));
    start = 0;
    for (std::size_t end : line_ends) {
        if (start > 0)
            text += '\n';
        append_trimmed_line(text, taken.subspan(start, end - start));
        start = end;
    }
    return text;
}

}  // namespace

CellSpanIndex index_cell_spans(std::span<const PdfTextSpan> spans) {
    CellSpanIndex index;
    index.buckets = bucket_spans_by_y(spans);
    if (!index.buckets.bands.empty())
        index.by_baseline =
            order_bands_by_baseline(index.buckets, spans, BandRange{0, index.buckets.bands.size() - 1});
    return index;
}

CellSpanIndex index_cell_spans(std::span<const PdfTextSpan> spans, SpanBuckets buckets,
                               std::span<const PdfTable> tables) {
    CellSpanIndex index;
    index.buckets = std::move(buckets);
    if (!index.buckets.bands.empty())
        index.by_baseline = order_bands_by_baseline(index.buckets, spans, bands_reached(index.buckets, tables));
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
    // Rows are read in order, and each span of a row's height goes to the
    // first of its cells around it: the first cell in row and cell order.
    std::vector<char> used(spans.size(), 0);
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const std::vector<PdfTableCell>& cells = table.rows[r].cells;
        const RowCells row = row_cells(cells);
        if (!row.has_height)
            continue;
        // Top first: the row's spans then mostly come in reading order,
        // and the claims of the whole table by span.
        const BandRange range = band_range(buckets, row.y0, row.y1);
        for (std::size_t b = range.last + 1; b-- > range.first;) {
            const std::span<const BaselineSpan> found = spans_with_baseline_within(index.by_baseline, b, row.y0, row.y1);
            for (auto entry = found.rbegin(); entry != found.rend(); ++entry) {
                const std::size_t i = entry->index;
                if (used[i])
                    continue;
                visit_cells_around(cells, row, spans[i], [&](std::size_t c) {
                    used[i] = 1;
                    taken.push_back(TakenSpan{std::uint32_t(i), std::uint32_t(r), std::uint32_t(c)});
                    return true;
                });
            }
        }
    }
    // A span is claimed once, so the order by span is a total one.
    const auto by_span = [](const TakenSpan& a, const TakenSpan& b) { return a.span < b.span; };
    if (!std::is_sorted(taken.begin(), taken.end(), by_span))
        std::sort(taken.begin(), taken.end(), by_span);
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
    // Each cell sorts its own stretch of by_cell in place.
    std::vector<std::size_t> line_ends;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        std::vector<PdfTableCell>& cells = table.rows[r].cells;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const std::size_t k = row_first[r] + c;
            if (first[k] == first[k + 1])
                continue;
            cells[c].text =
                assemble_cell_text(std::span<const PdfTextSpan*>(by_cell).subspan(first[k], first[k + 1] - first[k]),
                                   line_ends);
        }
    }
}

bool may_fill_two_rows_of_two(const PdfTable& table, std::span<const PdfTextSpan> spans, const CellSpanIndex& index) {
    if (index.buckets.bands.empty())
        return false;
    std::size_t rows = 0;
    std::vector<char> filled;
    for (const PdfTableRow& table_row : table.rows) {
        const std::vector<PdfTableCell>& cells = table_row.cells;
        const RowCells row = row_cells(cells);
        if (!row.has_height)
            continue;
        // Every cell around a span with text is filled, whichever cell
        // the fill would give the span to.
        filled.assign(cells.size(), 0);
        std::size_t count = 0;
        const BandRange range = band_range(index.buckets, row.y0, row.y1);
        for (std::size_t b = range.first; b <= range.last && count < 2; ++b) {
            for (const BaselineSpan& entry : spans_with_baseline_within(index.by_baseline, b, row.y0, row.y1)) {
                const PdfTextSpan& span = spans[entry.index];
                const double cx = centre_of(span);
                if (!(cx >= row.x0 && cx <= row.x1) || is_blank_text(span.text))
                    continue;
                visit_cells_around(cells, row, span, [&](std::size_t c) {
                    if (!filled[c]) {
                        filled[c] = 1;
                        ++count;
                    }
                    return count == 2;
                });
                if (count == 2)
                    break;
            }
        }
        if (count == 2 && ++rows == 2)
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
