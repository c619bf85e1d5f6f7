/*
 * Widens a borderless table sideways over the rest of the text lines it took part of.
 * prepared_lines first indexes the prepared spans by reading-order line; grow_over_lines then goes
 * from the spans the table took to their lines, and from those lines to the spans left outside.
 * Those beside the table at the height of a row push its left or right edge out. When an edge
 * moves, the outer cells and the table's box follow and the cell texts are cleared.
 */
#include "pdf/src/table/line_growth.h"

#include "pdf/src/table/blank_text.h"
#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

namespace zarn::pdf {

namespace {

// Marks a prepared span that no input span was mapped to; such spans are left out of the index.
constexpr std::uint32_t no_line = std::numeric_limits<std::uint32_t>::max();

bool blank(const PdfTextSpan& span) { return is_blank_text(span.text); }

// The heights of the table's rows (of their first cells) as disjoint
// stretches, lowest first, so that whether a baseline lies within one of
// them is one search. A height with a NaN end, or upside down, holds no
// baseline and is left out.
class RowHeights {
public:
    explicit RowHeights(const PdfTable& table) {
        for (const PdfTableRow& row : table.rows) {
            if (row.cells.empty())
                continue;
            const TableBox& box = row.cells.front().bbox;
            if (box.y0 <= box.y1)
                m_stretches.push_back({box.y0, box.y1});
        }
        std::sort(m_stretches.begin(), m_stretches.end());
        std::size_t kept = 0;
        // Merges in place: kept never runs ahead of the stretch being read, so nothing unread is
        // overwritten. Stretches 10-20, 15-30 and 40-50 become 10-30 and 40-50.
        for (const auto& stretch : m_stretches) {
            if (kept > 0 && stretch.first <= m_stretches[kept - 1].second)
                m_stretches[kept - 1].second = std::max(m_stretches[kept - 1].second, stretch.second);
            else
                m_stretches[kept++] = stretch;
        }
        m_stretches.resize(kept);
    }

    bool hold(double y) const {
        // The last stretch starting at or below y; a NaN y is in none.
        auto after = std::upper_bound(m_stretches.begin(), m_stretches.end(), y,
                                      [](double value, const auto& stretch) { return value < stretch.first; });
        // Both ends count as inside. With stretches 10-30 and 40-50, y = 35 finds 10-30 as the
        // last one starting below it and fails on its upper end.
        return after != m_stretches.begin() && y <= std::prev(after)->second;
    }

private:
    std::vector<std::pair<double, double>> m_stretches;
};

}  // namespace

// A counting sort of the prepared spans by line, which keeps them in ascending order within a
// line. Each holder entry must be below prepared_count, as it indexes line_of directly. Where
// several input spans share a prepared span, the last one's line stands.
PreparedLines prepared_lines(std::span<const std::uint32_t> input_line, std::span<const std::uint32_t> holder,
                             std::size_t prepared_count) {
    PreparedLines lines;
    lines.line_of.assign(prepared_count, no_line);
    std::uint32_t count = 0;
    for (std::size_t i = 0; i < holder.size() && i < input_line.size(); ++i) {
        lines.line_of[holder[i]] = input_line[i];
        count = std::max(count, input_line[i] + 1);
    }
    // Counts go one slot up, so that the running sum turns them into start offsets: line_of 1, 0,
    // 1 counts to 0, 1, 2, sums to 0, 1, 3 and lists the spans as 1, 0, 2.
    lines.first.assign(std::size_t(count) + 1, 0);
    for (std::uint32_t line : lines.line_of)
        if (line != no_line)
            ++lines.first[line + 1];
    for (std::size_t l = 1; l < lines.first.size(); ++l)
        lines.first[l] += lines.first[l - 1];
    lines.spans.resize(lines.first.back());
    std::vector<std::uint32_t> next(lines.first.begin(), lines.first.end() - 1);
    for (std::uint32_t p = 0; p < lines.line_of.size(); ++p)
        if (lines.line_of[p] != no_line)
            lines.spans[next[lines.line_of[p]]++] = p;
    return lines;
}

bool grow_over_lines(PdfTable& table, std::span<const TakenSpan> taken, const PreparedLines& lines,
                     std::span<const PdfTextSpan> prepared) {
    if (table.kind == PdfTableKind::Ruled || table.rows.empty() || taken.empty())
        return false;
    // The original edges stay fixed for the beside test while left and right move, so the result
    // does not depend on the order of the spans.
    const double x0 = table.bbox.x0;
    const double x1 = table.bbox.x1;
    double left = x0;
    double right = x1;
    std::vector<std::uint32_t> touched;
    std::vector<char> was_taken(prepared.size(), 0);
    for (const TakenSpan& took : taken) {
        if (took.span < was_taken.size())
            was_taken[took.span] = 1;
        // Spans of one line mostly follow one another.
        if (took.span < lines.line_of.size() && lines.line_of[took.span] != no_line &&
            (touched.empty() || touched.back() != lines.line_of[took.span]))
            touched.push_back(lines.line_of[took.span]);
    }
    std::optional<RowHeights> heights;
    // The spans are in reading order, and so mostly are their lines.
    if (!std::is_sorted(touched.begin(), touched.end()))
        std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (std::uint32_t line : touched) {
        for (std::uint32_t k = lines.first[line]; k < lines.first[line + 1]; ++k) {
            const std::uint32_t p = lines.spans[k];
            const PdfTextSpan& span = prepared[p];
            if (was_taken[p] || blank(span))
                continue;
            const double span_right = span.x + std::max(span.width, 0.0);
            // For a table from 100 to 300, a span from 60 to 90 is beside it and moves left to 60,
            // while one from 290 to 330 straddles the edge and is passed over. Other spans of the
            // same line can still widen the table.
            const bool beside = span_right <= x0 || span.x >= x1;
            if (!beside)
                continue;
            // Built at the first span that needs it, so a table with nothing beside it skips the
            // sorting.
            if (!heights)
                heights.emplace(table);
            if (!heights->hold(span.y))
                continue;
            left = fold_min(left, span.x);
            right = fold_max(right, span_right);
        }
    }
    // Written as negated comparisons so that a NaN edge counts as no growth.
    if (!(left < x0) && !(right > x1))
        return false;
    for (PdfTableRow& row : table.rows) {
        if (row.cells.empty())
            continue;
        // Inner cells keep their boxes; in a row of one cell, that cell takes the growth on both
        // sides.
        row.cells.front().bbox.x0 = fold_min(row.cells.front().bbox.x0, left);
        row.cells.back().bbox.x1 = fold_max(row.cells.back().bbox.x1, right);
        for (PdfTableCell& cell : row.cells)
            cell.text.clear();
    }
    table.bbox.x0 = left;
    table.bbox.x1 = right;
    if (!table.column_boundaries.empty())
        table.column_boundaries.front() = left;
    // For this kind the list holds one boundary more than the columns, so its last entry is the
    // table's right edge. For other kinds the last entry is left as it is.
    if (table.kind == PdfTableKind::HorizontalRules && table.column_boundaries.size() >= 2)
        table.column_boundaries.back() = right;
    return true;
}

}  // namespace zarn::pdf
