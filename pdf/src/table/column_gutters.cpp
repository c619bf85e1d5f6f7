#include "pdf/src/table/column_gutters.h"

#include "pdf/src/table/blank_text.h"
#include "pdf/src/table/span_band.h"
#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace zarn::pdf {

namespace {

struct Extent {
    double x0;
    double x1;
    std::ptrdiff_t row;  // the table row whose height holds the baseline, -1 for none
};

// Narrower gaps never part columns; gaps below the column gap part them
// only between text lined up beside them.
constexpr double narrowest_gap = 1.0;
constexpr double aligned_spread = 1.0;

struct Gap {
    double lo;
    double hi;
};

// Spans that can hold a table's words: upright, not blank, placed.
bool usable(const PdfTextSpan& span) {
    return !is_blank_text(span.text) && !(std::fabs(span.rotation) > 1.0) && !span.is_vertical &&
           std::isfinite(span.x) && std::isfinite(span.width) && std::isfinite(span.y);
}

TableBox row_box(const PdfTableRow& row) {
    TableBox box = row.cells.front().bbox;
    for (const PdfTableCell& cell : row.cells) {
        box.x0 = fold_min(box.x0, cell.bbox.x0);
        box.y0 = fold_min(box.y0, cell.bbox.y0);
        box.x1 = fold_max(box.x1, cell.bbox.x1);
        box.y1 = fold_max(box.y1, cell.bbox.y1);
    }
    return box;
}

// Grows [left, right] over the text that runs on from it with less than
// `gap` between: a last column's long entries, a first column set out to
// the left of where its positions lined up. The extents come sorted by
// their left ends; extents that share an end reach as far in any order.
void reach_out(const std::vector<Extent>& by_left, double gap, double& left, double& right) {
    for (const Extent& e : by_left)
        if (e.x0 <= right + gap && e.x1 > right && e.x0 >= left - gap)
            right = e.x1;
    // The left end only moves left, so only extents starting left of it now
    // and ending within reach of the right end can move it: only those are
    // sorted. Of extents that end alike, any order moves it as far.
    std::vector<Extent> by_right;
    for (const Extent& e : by_left)
        if (e.x0 < left && e.x1 <= right + gap)
            by_right.push_back(e);
    std::sort(by_right.begin(), by_right.end(), [](const Extent& a, const Extent& b) { return a.x1 > b.x1; });
    for (const Extent& e : by_right)
        if (e.x1 >= left - gap && e.x0 < left && e.x1 <= right + gap)
            left = e.x0;
}

// reach_out over the extents in any order: each end moves as far as the
// sorted walk moves it, as an extent that can move an end further still can
// once the end has moved. The ends are passed over until they stop moving;
// false, with the ends as they were, when they still move after a few
// passes (text reaching out step by step against its order), for the
// sorted walk to settle.
bool reach_out_in_any_order(const std::vector<Extent>& extents, double gap, double& left, double& right) {
    constexpr int most_passes = 4;
    double reach_right = right;
    bool moved = true;
    for (int pass = 0; moved; ++pass) {
        if (pass == most_passes)
            return false;
        moved = false;
        for (const Extent& e : extents)
            if (e.x0 <= reach_right + gap && e.x1 > reach_right && e.x0 >= left - gap) {
                reach_right = e.x1;
                moved = true;
            }
    }
    double reach_left = left;
    moved = true;
    for (int pass = 0; moved; ++pass) {
        if (pass == most_passes)
            return false;
        moved = false;
        for (const Extent& e : extents)
            if (e.x0 < reach_left && e.x1 >= reach_left - gap && e.x1 <= reach_right + gap) {
                reach_left = e.x0;
                moved = true;
            }
    }
    left = reach_left;
    right = reach_right;
    return true;
}

// The stretches between the text of [left, right] that no extent covers,
// at least `narrowest_gap` wide, left to right: a stretch with no text on
// one side (a header's column whose other rows start further in) parts
// nothing. The first row's extents (a header over two columns) are left out
// when `skip_header`. The extents come sorted by their left ends; those
// sharing one cover the same whatever their order, as no extent ends
// before it starts.
std::vector<Gap> clear_gaps(const std::vector<Extent>& by_left, bool skip_header, double left, double right) {
    std::vector<Extent> extents;
    extents.reserve(by_left.size());
    for (const Extent& e : by_left)
        if (!((skip_header && e.row == 0) || e.x1 <= left || e.x0 >= right))
            extents.push_back(e);
    std::vector<Gap> gaps;
    if (extents.empty())
        return gaps;
    double covered = extents.front().x1;
    for (const Extent& e : extents) {
        if (e.x0 - covered >= narrowest_gap)
            gaps.push_back({covered, e.x0});
        covered = std::max(covered, e.x1);
    }
    return gaps;
}

// clear_gaps over extents that come line by line, each line left to right
// (stretches ascending by left end): the text covered so far, kept as its
// separate stretches left to right, takes in one line at a time. Nothing
// when the lines come in so many pieces that this would cost more than
// sorting them.
std::optional<std::vector<Gap>> clear_gaps_line_by_line(const std::vector<Extent>& extents, bool skip_header,
                                                        double left, double right) {
    std::size_t work_left = 8 * extents.size() + 64;
    std::vector<Gap> covered;  // disjoint, ascending; touching stretches are one
    std::vector<Gap> line;
    std::vector<Gap> merged;
    auto take_line = [&]() {
        if (line.empty())
            return true;
        const std::size_t work = covered.size() + line.size();
        if (work > work_left)
            return false;
        work_left -= work;
        merged.clear();
        std::size_t a = 0, b = 0;
        while (a < covered.size() || b < line.size()) {
            const Gap& next = b == line.size() || (a < covered.size() && covered[a].lo <= line[b].lo) ? covered[a++]
                                                                                                    : line[b++];
            if (!merged.empty() && next.lo <= merged.back().hi)
                merged.back().hi = std::max(merged.back().hi, next.hi);
            else
                merged.push_back(next);
        }
        covered.swap(merged);
        line.clear();
        return true;
    };
    double line_start = -std::numeric_limits<double>::infinity();
    for (const Extent& e : extents) {
        if ((skip_header && e.row == 0) || e.x1 <= left || e.x0 >= right)
            continue;
        if (e.x0 < line_start && !take_line())
            return std::nullopt;
        line_start = e.x0;
        if (!line.empty() && e.x0 <= line.back().hi)
            line.back().hi = std::max(line.back().hi, e.x1);
        else
            line.push_back({e.x0, e.x1});
    }
    if (!take_line())
        return std::nullopt;
    std::vector<Gap> gaps;
    for (std::size_t k = 1; k < covered.size(); ++k)
        if (covered[k].lo - covered[k - 1].hi >= narrowest_gap)
            gaps.push_back({covered[k - 1].hi, covered[k].lo});
    return gaps;
}

// The items of each row but a skipped header, left to right, in one flat
// list: row r holds items[first[r] .. first[r + 1]). `reach` is the right
// end of the items so far in the row; `spaces` holds each row's gaps
// between items narrower than the column gap, ascending, in the same
// places as its items (row r's from spaces_first[r]).
struct RowItems {
    std::vector<std::pair<double, double>> items;
    std::vector<double> reach;
    std::vector<std::size_t> first;
    std::vector<double> spaces;
    std::vector<std::size_t> spaces_first;

    std::size_t rows() const { return first.size() - 1; }

    // The row's typical word space: the median of its spaces, less the
    // one the gap being judged stands in (`across`), if it is one of them.
    std::optional<double> word_space(std::size_t r, double across) const {
        auto begin = spaces.begin() + std::ptrdiff_t(spaces_first[r]);
        auto end = spaces.begin() + std::ptrdiff_t(spaces_first[r + 1]);
        auto skip = std::lower_bound(begin, end, across);
        if (skip != end && *skip != across)
            skip = end;
        const std::size_t count = std::size_t(end - begin) - (skip != end ? 1 : 0);
        if (count == 0)
            return std::nullopt;
        auto at = begin + std::ptrdiff_t(count / 2);
        if (skip != end && at >= skip)
            ++at;
        return *at;
    }
};

RowItems row_items(const std::vector<Extent>& extents, std::size_t rows, bool skip_header, double wide) {
    RowItems out;
    out.first.assign(rows + 1, 0);
    for (const Extent& e : extents)
        if (e.row >= 0 && !(skip_header && e.row == 0))
            ++out.first[std::size_t(e.row) + 1];
    for (std::size_t r = 1; r <= rows; ++r)
        out.first[r] += out.first[r - 1];
    out.items.resize(out.first[rows]);
    std::vector<std::size_t> next(out.first.begin(), out.first.end() - 1);
    for (const Extent& e : extents)
        if (e.row >= 0 && !(skip_header && e.row == 0))
            out.items[next[std::size_t(e.row)]++] = {e.x0, e.x1};
    out.reach.resize(out.items.size());
    out.spaces_first.assign(rows + 1, 0);
    for (std::size_t r = 0; r < rows; ++r) {
        const auto begin = out.items.begin() + std::ptrdiff_t(out.first[r]);
        const auto end = out.items.begin() + std::ptrdiff_t(out.first[r + 1]);
        // A row is mostly one line, whose items come left to right already.
        if (!std::is_sorted(begin, end))
            std::sort(begin, end);
        const std::size_t row_spaces = out.spaces.size();
        double reach = -std::numeric_limits<double>::infinity();
        for (std::size_t i = out.first[r]; i < out.first[r + 1]; ++i) {
            const double space = out.items[i].first - reach;
            if (i > out.first[r] && space > 0 && space < wide)
                out.spaces.push_back(space);
            reach = std::max(reach, out.items[i].second);
            out.reach[i] = reach;
        }
        std::sort(out.spaces.begin() + std::ptrdiff_t(row_spaces), out.spaces.end());
        out.spaces_first[r + 1] = out.spaces.size();
    }
    return out;
}

// Where row r's text ends before the gap and starts after it (infinite
// when it has none on that side). The gap is clear, so the items starting
// before it end before it.
std::pair<double, double> row_sides(const RowItems& rows, std::size_t r, const Gap& gap) {
    const auto begin = rows.items.begin() + std::ptrdiff_t(rows.first[r]);
    const auto end = rows.items.begin() + std::ptrdiff_t(rows.first[r + 1]);
    const auto after = std::partition_point(begin, end, [&](const auto& item) { return item.first < gap.hi; });
    const double start = after == end ? std::numeric_limits<double>::infinity() : after->first;
    const auto before = std::partition_point(begin, after, [&](const auto& item) { return item.first < gap.lo; });
    const double ends =
        before == begin ? -std::numeric_limits<double>::infinity() : rows.reach[std::size_t(before - rows.items.begin()) - 1];
    return {ends, start};
}

// Calls visit(row, end, start) for each row with text on both sides of the
// gap (where its text before the gap ends and after it starts); returns
// how many rows that was.
template <typename Visit>
std::size_t for_rows_with_both_sides(const RowItems& rows, const Gap& gap, Visit visit) {
    std::size_t both = 0;
    for (std::size_t r = 0; r < rows.rows(); ++r) {
        auto [end, start] = row_sides(rows, r, gap);
        if (!std::isfinite(end) || !std::isfinite(start))
            continue;
        ++both;
        visit(r, end, start);
    }
    return both;
}

// A narrow gap parts columns when, on at least two rows, the text after it
// starts at the same place (a left-aligned column) and, for a gap narrower
// than six tenths of an em, the text before it also ends at the same place
// (right-aligned numbers beside left-aligned names): the word spaces of
// prose never line up so.
bool lined_up_beside(const RowItems& rows, const Gap& gap, bool ends_may_differ) {
    double end_low = std::numeric_limits<double>::infinity(), end_high = -end_low;
    double start_low = end_low, start_high = -end_low;
    const std::size_t both = for_rows_with_both_sides(rows, gap, [&](std::size_t, double end, double start) {
        end_low = std::min(end_low, end);
        end_high = std::max(end_high, end);
        start_low = std::min(start_low, start);
        start_high = std::max(start_high, start);
    });
    return both >= 2 && start_high - start_low <= aligned_spread &&
           (ends_may_differ || end_high - end_low <= aligned_spread);
}

// Whether the gap parts its rows more widely than their words are parted:
// on at least two rows with text on both sides, and two in three of them,
// the row's gap across it is at least 1.6 times the row's typical word
// space. The words of a justified line stretch alike, so a strip that runs
// down a few of them parts no more than a word space does.
bool stands_out_from_word_spaces(const RowItems& rows, const Gap& gap) {
    std::size_t parted = 0;
    const std::size_t both = for_rows_with_both_sides(rows, gap, [&](std::size_t r, double end, double start) {
        const std::optional<double> word_space = rows.word_space(r, start - end);
        if (!word_space || start - end >= 1.6 * *word_space)
            ++parted;
    });
    return both < 2 || (parted >= 2 && 3 * parted >= 2 * both);
}

// A header set in the gap (a left-aligned "Price" over right-aligned
// prices) must fall wholly on one side: the boundary moves to the middle of
// the first stretch of the gap, from its left, that no header text covers,
// so a header starting inside the gap goes with the column on its right
// and one reaching into it from the left stays on its left.
double clear_of_header(const std::vector<Extent>& extents, const Gap& gap, double placed) {
    std::vector<Gap> covered;
    for (const Extent& e : extents)
        if (e.row == 0 && e.x1 > gap.lo && e.x0 < gap.hi)
            covered.push_back({std::max(e.x0, gap.lo), std::min(e.x1, gap.hi)});
    if (covered.empty())
        return placed;
    std::sort(covered.begin(), covered.end(), [](const Gap& a, const Gap& b) { return a.lo < b.lo; });
    double free_from = gap.lo;
    for (const Gap& c : covered) {
        if (c.lo > free_from)
            return (free_from + c.lo) / 2;
        free_from = std::max(free_from, c.hi);
    }
    return free_from < gap.hi ? (free_from + gap.hi) / 2 : placed;
}

// The gap nearest to `boundary` that lies between the two columns' outer
// edges and parts columns (`parts`), if any. Only the few nearest gaps are
// asked: when none of them parts columns, the boundary is a chance one.
template <class Parts>
const Gap* gap_for(const std::vector<Gap>& gaps, double boundary, double window_left, double window_right,
                   Parts&& parts, std::vector<std::pair<double, std::size_t>>& nearest) {
    constexpr std::size_t gaps_asked = 4;
    nearest.clear();
    for (std::size_t k = 0; k < gaps.size(); ++k) {
        const Gap& g = gaps[k];
        if (g.hi <= window_left || g.lo >= window_right)
            continue;
        const double distance = boundary < g.lo ? g.lo - boundary : boundary > g.hi ? boundary - g.hi : 0.0;
        nearest.emplace_back(distance, k);
    }
    const std::size_t asked = std::min(nearest.size(), gaps_asked);
    std::partial_sort(nearest.begin(), nearest.begin() + std::ptrdiff_t(asked), nearest.end());
    for (std::size_t i = 0; i < asked; ++i)
        if (parts(nearest[i].second))
            return &gaps[nearest[i].second];
    return nullptr;
}

}  // namespace

double min_column_gap(double median_size) { return fold_max(median_size, 2.0); }

void fit_columns_to_gutters(PdfTable& table, std::span<const PdfTextSpan> spans) {
    if (table.kind == PdfTableKind::Ruled || table.rows.empty() || table.rows.front().cells.empty())
        return;
    const std::vector<PdfTableCell>& first_cells = table.rows.front().cells;
    for (const PdfTableRow& row : table.rows)
        if (row.cells.size() != first_cells.size())
            return;
    std::vector<TableBox> row_boxes;
    row_boxes.reserve(table.rows.size());
    for (const PdfTableRow& row : table.rows)
        row_boxes.push_back(row_box(row));
    // Rows run top to bottom: the row of a baseline is the first whose foot
    // lies at or below it, or one of the next few (rows of text overlap a
    // little). The spans come top to bottom too, so where the feet descend
    // the first row at or below a baseline only moves down from span to
    // span, and is found by stepping on instead of searching.
    const bool feet_descend =
        std::none_of(row_boxes.begin(), row_boxes.end(), [](const TableBox& box) { return std::isnan(box.y0); }) &&
        std::is_sorted(row_boxes.begin(), row_boxes.end(),
                       [](const TableBox& a, const TableBox& b) { return a.y0 > b.y0; });
    auto below = row_boxes.begin();
    auto row_of = [&](double y) -> std::ptrdiff_t {
        auto first = below;
        if (feet_descend) {
            while (below != row_boxes.end() && below->y0 > y)
                ++below;
            first = below;
        } else {
            first = std::partition_point(row_boxes.begin(), row_boxes.end(),
                                         [&](const TableBox& box) { return box.y0 > y; });
        }
        for (auto it = first; it != row_boxes.end() && it - first < 3; ++it)
            if (y >= it->y0 && y <= it->y1)
                return it - row_boxes.begin();
        return -1;
    };
    const std::span<const PdfTextSpan> band = spans_in_band(spans, table.bbox.y0, table.bbox.y1);
    std::vector<Extent> extents;
    extents.reserve(band.size());
    std::vector<double> sizes;
    sizes.reserve(band.size());
    // Text mostly comes in one size, whose median needs no search: the same
    // number, bit for bit, wherever it stands.
    bool one_size = true;
    for (const PdfTextSpan& span : band) {
        if (!usable(span))
            continue;
        extents.push_back({span.x, span.x + std::max(span.width, 0.0), row_of(span.y)});
        one_size = one_size && (sizes.empty() || total_order_key(span.font_size) == total_order_key(sizes.front()));
        sizes.push_back(span.font_size);
    }
    if (extents.empty())
        return;
    const double wide = min_column_gap(one_size ? sizes.front() : median_in_place(sizes).value_or(0.0));

    double left = table.bbox.x0;
    double right = table.bbox.x1;
    if (!(right > left))
        return;
    // Reaching out and finding the gaps walk the extents as the spans come
    // where they can; else by their left ends, sorted once.
    bool sorted = false;
    auto sort_extents = [&]() {
        if (!sorted)
            std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.x0 < b.x0; });
        sorted = true;
    };
    if (table.kind == PdfTableKind::TextAlignment && !reach_out_in_any_order(extents, wide, left, right)) {
        sort_extents();
        reach_out(extents, wide, left, right);
    }
    const bool skip_header = table.rows.size() >= 3;
    std::optional<std::vector<Gap>> found_gaps = clear_gaps_line_by_line(extents, skip_header, left, right);
    if (!found_gaps) {
        sort_extents();
        found_gaps = clear_gaps(extents, skip_header, left, right);
    }
    const std::vector<Gap> gaps = std::move(*found_gaps);
    const double loose = 0.6 * wide;
    // Whether each gap parts columns, judged when a boundary first asks;
    // the rows' items are laid out for the first such question, as a
    // candidate without a gap near its boundaries never asks one.
    std::vector<std::int8_t> verdicts(gaps.size(), -1);
    std::optional<RowItems> rows;
    std::vector<std::pair<double, std::size_t>> nearest;
    auto parts = [&](std::size_t k) {
        if (verdicts[k] < 0) {
            if (!rows)
                rows = row_items(extents, table.rows.size(), skip_header, wide);
            const Gap& g = gaps[k];
            const double width = g.hi - g.lo;
            const bool lined_up = width >= wide || lined_up_beside(*rows, g, width >= loose);
            verdicts[k] = lined_up && stands_out_from_word_spaces(*rows, g) ? 1 : 0;
        }
        return verdicts[k] == 1;
    };

    // One boundary between every two neighbouring columns, moved into the
    // nearest clear gap between them; without one, the columns are one.
    std::vector<double> boundaries{left};
    for (std::size_t j = 1; j < first_cells.size(); ++j) {
        const double boundary = first_cells[j].bbox.x0;
        const Gap* found = gap_for(gaps, boundary, first_cells[j - 1].bbox.x0, first_cells[j].bbox.x1, parts, nearest);
        if (!found)
            continue;
        double placed = boundary >= found->lo && boundary <= found->hi ? boundary : (found->lo + found->hi) / 2;
        if (skip_header)
            placed = clear_of_header(extents, *found, placed);
        if (placed <= boundaries.back())
            continue;
        boundaries.push_back(placed);
    }
    if (!(right > boundaries.back()))
        boundaries.pop_back();
    boundaries.push_back(right);

    for (PdfTableRow& row : table.rows) {
        const double y0 = row.cells.front().bbox.y0;
        const double y1 = row.cells.front().bbox.y1;
        row.cells.clear();
        for (std::size_t c = 0; c + 1 < boundaries.size(); ++c) {
            PdfTableCell& cell = row.cells.emplace_back();
            cell.bbox = TableBox{boundaries[c], y0, boundaries[c + 1], y1};
        }
    }
    table.num_columns = boundaries.size() - 1;
    table.column_boundaries = boundaries;
    if (table.kind == PdfTableKind::TextAlignment)
        table.column_boundaries.pop_back();
    table.bbox.x0 = left;
    table.bbox.x1 = right;
}

}  // namespace zarn::pdf
