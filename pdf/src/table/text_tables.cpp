#include "pdf/src/table/text_tables.h"

#include "pdf/src/table/blank_text.h"
#include "pdf/src/table/column_ends.h"
#include "pdf/src/table/cell_words.h"
#include "pdf/src/table/column_positions.h"
#include "pdf/src/table/span_band.h"
#include "pdf/src/text/numeric.h"
#include "pdf/src/text/text_measure.h"

#include "core/src/format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <string_view>

namespace zarn::pdf {

namespace {

// A page with more rows than this is a page of prose or a listing, not one
// table; only its top rows are looked at.
constexpr std::size_t max_text_rows = 200;
// More aligned columns than this in one block is scattered text.
constexpr std::size_t max_text_columns = 50;
constexpr std::size_t max_text_tables = 5;

// A usable span: upright text that is not blank. Whether it is a dot
// leader or set in a typewriter face is asked of its span only for the
// few blocks that get that far.
struct Item {
    double x0;
    double x1;
    double y;
    std::uint32_t span;
};

// A text row: its items are row_items[first, first + count), in the order
// they joined it.
struct TextRow {
    double reference;
    std::uint32_t first;
    std::uint32_t count;
};

struct Interval {
    double start;
    double end;
};

bool usable(const PdfTextSpan& span) {
    // A NaN rotation is not known to be turned.
    return !is_blank_text(span.text) && !(std::fabs(span.rotation) > 1.0) && !span.is_vertical;
}

// The median size: for an even count the mean of the two middle values.
double median_size(std::span<const PdfTextSpan> spans, const std::vector<Item>& items) {
    if (items.empty())
        return 12.0;
    // A page is mostly set in a few sizes: counted per size (one value of
    // the total order each), the middle ones are read off the counts
    // without gathering every size.
    struct SizeCount {
        double size;
        std::size_t count;
    };
    std::array<SizeCount, 8> counts;
    std::size_t distinct = 0;
    bool few = true;
    for (const Item& item : items) {
        const double size = spans[item.span].font_size;
        const auto key = total_order_key(size);
        std::size_t k = 0;
        while (k < distinct && total_order_key(counts[k].size) != key)
            ++k;
        if (k == distinct) {
            if (distinct == counts.size()) {
                few = false;
                break;
            }
            counts[distinct++] = {size, 0};
        }
        ++counts[k].count;
    }
    auto less = [](double a, double b) { return total_less(a, b); };
    if (few) {
        for (std::size_t i = 1; i < distinct; ++i)
            for (std::size_t j = i; j > 0 && less(counts[j].size, counts[j - 1].size); --j)
                std::swap(counts[j], counts[j - 1]);
        // The size at a place in the sorted order.
        auto at = [&](std::size_t place) {
            std::size_t k = 0;
            for (; place >= counts[k].count; ++k)
                place -= counts[k].count;
            return counts[k].size;
        };
        const std::size_t n = items.size();
        return n % 2 == 1 ? at(n / 2) : (at(n / 2 - 1) + at(n / 2)) / 2;
    }
    std::vector<double> sizes;
    sizes.reserve(items.size());
    for (const Item& item : items)
        sizes.push_back(spans[item.span].font_size);
    // The middle values in the total order without sorting all of them: the
    // upper middle in place, the lower one the largest before it.
    auto middle = sizes.begin() + std::ptrdiff_t(sizes.size() / 2);
    std::nth_element(sizes.begin(), middle, sizes.end(), less);
    if (sizes.size() % 2 == 1)
        return *middle;
    return (*std::max_element(sizes.begin(), middle, less) + *middle) / 2;
}

// Items grouped into rows by baseline (an item joins the first row, in order
// of creation, within `tolerance` of its baseline), the rows top first.
// `row_items` receives every row's items back to back.
std::vector<TextRow> group_rows(const std::vector<Item>& items, double tolerance,
                                std::vector<std::uint32_t>& row_items) {
    // The prepared spans run top to bottom, so the items mostly come in
    // that order already and need no keys made to be sorted.
    const bool top_first = std::is_sorted(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return total_order_key(a.y) > total_order_key(b.y);
    });
    // Items taken from the top: in their own order when they come that way,
    // without a list of their numbers.
    std::vector<std::size_t> by_height;
    if (!top_first)
        by_height = descending_order(items.size(), [&](std::size_t i) { return items[i].y; });
    auto from_the_top = [&](auto visit) {
        if (top_first) {
            for (std::size_t i = 0; i < items.size(); ++i)
                visit(i);
            return;
        }
        for (std::size_t i : by_height)
            visit(i);
    };
    // Taken from the top, every baseline lies at or below the references
    // opened before it, which descend in order of opening: the first one
    // within reach is found by stepping back from the latest while they
    // stay within reach. Rows opened are more than the tolerance apart,
    // so the steps are few. Only finite baselines join a row.
    std::vector<double> references;
    std::vector<std::uint32_t> group_of(items.size());
    from_the_top([&](std::size_t i) {
        const double y = items[i].y;
        std::size_t found = references.size();
        if (std::isfinite(y))
            for (std::size_t g = references.size(); g > 0 && std::isfinite(references[g - 1]) &&
                                                    std::fabs(references[g - 1] - y) <= tolerance;
                 --g)
                found = g - 1;
        if (found == references.size())
            references.push_back(y);
        group_of[i] = std::uint32_t(found);
    });

    // Rows were opened top first, in the total order of their baselines.
    std::vector<TextRow> rows(references.size(), TextRow{0, 0, 0});
    for (std::size_t g = 0; g < references.size(); ++g)
        rows[g].reference = references[g];
    for (std::uint32_t group : group_of)
        ++rows[group].count;
    std::uint32_t offset = 0;
    for (TextRow& row : rows) {
        row.first = offset;
        offset += row.count;
        row.count = 0;
    }
    row_items.resize(items.size());
    from_the_top([&](std::size_t i) {
        TextRow& row = rows[group_of[i]];
        row_items[row.first + row.count++] = std::uint32_t(i);
    });
    return rows;
}

// Columns from aligned positions: each runs from its position to the
// furthest right edge of the items starting there, short of halfway to the
// next position; the last one is not held back.
std::vector<Interval> intervals_from_positions(const std::vector<double>& positions, double region_right,
                                               const ColumnEndIndex& ends) {
    std::vector<Interval> intervals;
    intervals.reserve(positions.size());
    for (std::size_t j = 0; j < positions.size(); ++j) {
        double cap = j + 1 < positions.size() ? (positions[j] + positions[j + 1]) / 2 : region_right;
        intervals.push_back({positions[j], ends.column_end(positions[j], cap)});
    }
    intervals.back().end = ends.column_end(intervals.back().start, std::nullopt);
    return intervals;
}

// Columns from clusters of left edges, when too few positions line up. The
// outermost tenth of the edges on either side is left out when there are
// enough items, so a stray indented line does not open a column.
std::vector<Interval> intervals_from_left_edges(std::vector<ItemExtent> extents, double median) {
    std::size_t n = extents.size();
    if (n >= 4) {
        std::vector<double> starts;
        starts.reserve(n);
        for (const ItemExtent& e : extents)
            starts.push_back(e.x0);
        sort_values(starts);
        double lo = starts[std::size_t(std::floor(0.1 * double(n)))];
        double hi = starts[std::min(std::size_t(std::floor(0.9 * double(n))), n - 1)];
        std::erase_if(extents, [&](const ItemExtent& e) { return !(e.x0 >= lo - median && e.x0 <= hi + median); });
    }
    stable_sort_ascending(extents, [](const ItemExtent& e) { return e.x0; });
    std::vector<Interval> intervals;
    for (const ItemExtent& e : extents) {
        if (!intervals.empty() && std::fabs(e.x0 - intervals.back().start) <= column_start_reach) {
            if (e.x1 > intervals.back().end)
                intervals.back().end = e.x1;
            continue;
        }
        intervals.push_back({e.x0, e.x1});
    }
    return intervals;
}

// Joins neighbouring columns closer than `min_gap`.
std::vector<Interval> merge_close_intervals(const std::vector<Interval>& intervals, double min_gap) {
    std::vector<Interval> merged;
    for (const Interval& interval : intervals) {
        if (!merged.empty() && interval.start - merged.back().end < min_gap) {
            merged.back().end = fold_max(merged.back().end, interval.end);
            continue;
        }
        merged.push_back(interval);
    }
    return merged;
}

// The column whose start is nearest to x0, among those within half the way
// to the next column's start (50 for the last); the first of equals.
// `reaches` holds each column's reach, worked out once a block.
std::optional<std::size_t> column_of(double x0, const std::vector<Interval>& columns,
                                     const std::vector<double>& reaches) {
    std::optional<std::size_t> nearest;
    double nearest_distance = 0;
    for (std::size_t j = 0; j < columns.size(); ++j) {
        double distance = std::fabs(x0 - columns[j].start);
        if (!(distance <= reaches[j]))
            continue;
        if (!nearest || distance < nearest_distance) {
            nearest = j;
            nearest_distance = distance;
        }
    }
    return nearest;
}

// How a row's items fall into the columns: into two or more; all into
// one, each ending before the next column starts (a further line of a
// wrapped cell); or neither.
enum class RowFit : std::uint8_t { TwoColumns, WithinOne, Neither };

RowFit fit_of_row(const TextRow& row, const std::vector<std::uint32_t>& row_items, const std::vector<Item>& items,
                  const std::vector<Interval>& columns, const std::vector<double>& reaches) {
    std::optional<std::size_t> seen;
    bool within = true;
    for (std::uint32_t k = 0; k < row.count; ++k) {
        const Item& item = items[row_items[row.first + k]];
        auto column = column_of(item.x0, columns, reaches);
        if (!column) {
            within = false;
            continue;
        }
        if (seen && *seen != *column)
            return RowFit::TwoColumns;
        if (*column + 1 < columns.size() && !(item.x1 <= columns[*column + 1].start))
            within = false;
        seen = column;
    }
    return within && seen ? RowFit::WithinOne : RowFit::Neither;
}

// Words are runs of bytes between spaces, tabs and line ends. The bytes
// are told apart by a mask, without a branch per byte.
std::size_t count_words(std::string_view text) {
    constexpr std::uint64_t breaks = (std::uint64_t(1) << ' ') | (std::uint64_t(1) << '\t') |
                                     (std::uint64_t(1) << '\n') | (std::uint64_t(1) << '\r');
    std::size_t words = 0;
    bool after_break = true;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool space = (byte <= ' ') & (((breaks >> (byte & 63)) & 1) != 0);
        words += std::size_t(after_break & !space);
        after_break = space;
    }
    return words;
}

// Columns of running text side by side (a two-column article) align like a
// table: every column holds lines of several words. A table has at least one
// column of short entries (names, numbers, codes). Items count toward the
// column whose start lies at or left of them, so every word of a line is
// counted, not only those near a column's start.
bool reads_as_prose(const std::vector<TextRow>& rows, const std::vector<std::uint32_t>& row_items,
                    const std::vector<Item>& items, std::span<const PdfTextSpan> spans,
                    const std::vector<Interval>& columns) {
    constexpr double words_per_line = 4.0;
    std::vector<std::size_t> words(columns.size());
    std::vector<std::size_t> lines(columns.size());
    std::vector<std::size_t> row_words(columns.size());
    for (const TextRow& row : rows) {
        std::fill(row_words.begin(), row_words.end(), 0);
        for (std::uint32_t k = row.first; k < row.first + row.count; ++k) {
            const Item& item = items[row_items[k]];
            auto after = std::upper_bound(columns.begin(), columns.end(), item.x0,
                                          [](double x, const Interval& column) { return x < column.start; });
            std::size_t column = after == columns.begin() ? 0 : std::size_t(after - columns.begin()) - 1;
            row_words[column] += count_words(spans[item.span].text);
        }
        for (std::size_t j = 0; j < columns.size(); ++j) {
            if (row_words[j] == 0)
                continue;
            words[j] += row_words[j];
            ++lines[j];
        }
    }
    bool any = false;
    for (std::size_t j = 0; j < columns.size(); ++j) {
        if (lines[j] == 0)
            continue;
        any = true;
        if (double(words[j]) < words_per_line * double(lines[j]))
            return false;
    }
    return any;
}

// Whether four in five of the block's bytes of text are set in a
// typewriter face. The bytes are counted first, so that the fonts are asked
// only until the other faces hold more than a fifth of them (running text
// settles it within its first lines).
bool mostly_monospace(std::span<const TextRow> block, const std::vector<std::uint32_t>& row_items,
                      const std::vector<Item>& items, std::span<const PdfTextSpan> spans,
                      MonospaceFonts& is_monospace) {
    std::size_t bytes = 0;
    for (const TextRow& row : block)
        for (std::uint32_t k = row.first; k < row.first + row.count; ++k)
            bytes += spans[items[row_items[k]].span].text.size();
    if (bytes == 0)
        return false;
    std::size_t other = 0;
    for (const TextRow& row : block) {
        for (std::uint32_t k = row.first; k < row.first + row.count; ++k) {
            const PdfTextSpan& span = spans[items[row_items[k]].span];
            if (span.font_name && is_monospace(*span.font_name))
                continue;
            other += span.text.size();
            if (5 * other > bytes)
                return false;
        }
    }
    return true;
}

// Whether at least two rows of the block part two neighbouring items by
// six tenths of an em or more. Without such rows the block is running text,
// whose word spaces are narrower, and no column of a table can stand out in
// it; the block is passed over before its columns are looked for.
bool parts_items_widely(std::span<const TextRow> block, const std::vector<std::uint32_t>& row_items,
                        const std::vector<Item>& items, double median,
                        std::vector<std::pair<double, double>>& extents) {
    const double wide = 0.6 * median;
    std::size_t parted = 0;
    for (const TextRow& row : block) {
        extents.clear();
        for (std::uint32_t k = row.first; k < row.first + row.count; ++k)
            extents.emplace_back(items[row_items[k]].x0, items[row_items[k]].x1);
        std::sort(extents.begin(), extents.end());
        double reach = extents.empty() ? 0 : extents.front().second;
        for (std::size_t i = 1; i < extents.size(); ++i) {
            if (extents[i].first - reach >= wide) {
                if (++parted >= 2)
                    return true;
                break;
            }
            reach = fold_max(reach, extents[i].second);
        }
    }
    return false;
}

// Justified prose set a word at a time lines up by chance: its words start
// at the same places on several lines, but nothing parts them wider than a
// stretched word space. Rows of five items or more on average, most of them
// without a gap of an em between neighbouring items, are prose; a table
// parts its columns wider in most rows.
bool gaps_read_as_prose(const std::vector<TextRow>& rows, const std::vector<std::uint32_t>& row_items,
                        const std::vector<Item>& items, double median) {
    constexpr std::size_t words_per_row = 5;
    std::size_t total = 0;
    for (const TextRow& row : rows)
        total += row.count;
    if (total < words_per_row * rows.size())
        return false;
    std::vector<std::pair<double, double>> extents;
    std::size_t parted = 0;
    std::size_t left = rows.size();
    for (const TextRow& row : rows) {
        // The count of parted rows only grows: once half of the rows are
        // parted, or the rows left cannot make them half, it is settled.
        if (2 * parted >= rows.size())
            return false;
        if (2 * (parted + left) < rows.size())
            return true;
        --left;
        extents.clear();
        for (std::uint32_t k = row.first; k < row.first + row.count; ++k)
            extents.emplace_back(items[row_items[k]].x0, items[row_items[k]].x1);
        std::sort(extents.begin(), extents.end());
        double reach = extents.empty() ? 0 : extents.front().second;
        double widest = 0;
        for (std::size_t i = 1; i < extents.size(); ++i) {
            widest = fold_max(widest, extents[i].first - reach);
            reach = fold_max(reach, extents[i].second);
        }
        if (widest >= median)
            ++parted;
    }
    return 2 * parted < rows.size();
}

PdfTable build_table(std::span<const TextRow> rows, const std::vector<Interval>& columns, double median,
                     double page_right) {
    const double half_height = 0.75 * median;
    std::vector<TableBox> edges;  // x0 and x1 of each column's cells
    edges.reserve(columns.size());
    for (std::size_t j = 0; j < columns.size(); ++j) {
        double left = columns[j].start;
        double right = j + 1 < columns.size() ? (columns[j].end + columns[j + 1].start) / 2
                                              : fold_min(page_right, fold_max(left + 10.0, columns[j].end));
        // A column's cells begin where the previous column's end, so text
        // between the two (a heading set over right-aligned numbers) falls in
        // one of them instead of in neither.
        if (j > 0)
            left = fold_min(left, edges.back().x1);
        if (right < left)
            std::swap(left, right);
        edges.push_back(TableBox{left, 0, right, 0});
    }

    PdfTable table;
    table.kind = PdfTableKind::TextAlignment;
    table.num_columns = columns.size();
    table.rows.reserve(rows.size());
    for (const TextRow& row : rows) {
        PdfTableRow& out = table.rows.emplace_back();
        out.cells.reserve(columns.size());
        for (const TableBox& edge : edges) {
            PdfTableCell& cell = out.cells.emplace_back();
            cell.bbox = TableBox{edge.x0, row.reference - half_height, edge.x1, row.reference + half_height};
        }
    }
    table.column_boundaries.reserve(columns.size());
    for (const Interval& column : columns)
        table.column_boundaries.push_back(column.start);
    double left = columns.front().start;
    double right = columns.back().end;
    double top = rows.front().reference + half_height;
    double bottom = rows.back().reference - half_height;
    table.bbox = TableBox{fold_min(left, right), fold_min(top, bottom), fold_max(left, right), fold_max(top, bottom)};
    return table;
}

}  // namespace

bool is_dot_leader(const PdfTextSpan& span) {
    const std::string& text = span.text;
    if (text.size() < 4)
        return false;
    // One pass over the bytes: a character starts at every byte that is no
    // UTF-8 continuation byte, and a middle dot is C2 B7.
    std::size_t characters = 0;
    std::size_t dots = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        characters += (byte & 0xC0) != 0x80 ? 1 : 0;
        dots += byte == '.' || (byte == 0xB7 && i > 0 && static_cast<unsigned char>(text[i - 1]) == 0xC2) ? 1 : 0;
    }
    return characters >= 4 && 10 * dots > 6 * characters;
}

std::vector<PdfTable> detect_text_tables(std::span<const PdfTextSpan> spans, const TableBox& page_box,
                                         PdfDiagnosticsSink& sink) {
    std::vector<Item> items;
    items.reserve(spans.size());
    MonospaceFonts monospace;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const PdfTextSpan& s = spans[i];
        if (!usable(s))
            continue;
        items.push_back({s.x, s.x + s.width, s.y, std::uint32_t(i)});
    }
    if (items.size() < 4)
        return {};
    const double median = median_size(spans, items);

    std::vector<std::uint32_t> row_items;
    std::vector<TextRow> rows = group_rows(items, 0.3 * median, row_items);
    if (rows.size() > max_text_rows) {
        warn_table_limit(sink, core::format("text-alignment table detection: {} rows exceeds limit {}, truncating",
                                            rows.size(), max_text_rows));
        rows.resize(max_text_rows);
    }
    if (rows.size() < 2)
        return {};

    std::vector<PdfTable> tables;
    std::vector<ItemExtent> block_extents;
    std::vector<ItemExtent> column_items;
    std::vector<TextRow> qualifying;
    std::vector<double> reaches;
    std::vector<std::pair<double, double>> row_extents;
    // Blocks are runs of rows without a vertical gap wider than twice the
    // median size between neighbours.
    for (std::size_t block_first = 0; block_first < rows.size();) {
        std::size_t block_last = block_first + 1;
        while (block_last < rows.size() &&
               !(std::fabs(rows[block_last - 1].reference - rows[block_last].reference) > 2 * median))
            ++block_last;
        std::span<const TextRow> block(rows.data() + block_first, block_last - block_first);
        block_first = block_last;

        if (tables.size() == max_text_tables) {
            warn_table_limit(sink, core::format("text-alignment table detection: {} tables limit reached, "
                                                "skipping remaining",
                                                max_text_tables));
            break;
        }
        if (block.size() < 2)
            continue;
        if (!parts_items_widely(block, row_items, items, median, row_extents))
            continue;
        // A block set in a typewriter face is code: it lines up by its
        // indentation, and would be no table once found.
        if (mostly_monospace(block, row_items, items, spans, monospace))
            continue;

        block_extents.clear();
        double low_x = 0, high_x = 0, low_y = 0, high_y = 0;
        bool first = true;
        for (const TextRow& row : block) {
            for (std::uint32_t k = 0; k < row.count; ++k) {
                const Item& item = items[row_items[row.first + k]];
                block_extents.push_back({item.x0, item.x1});
                if (first) {
                    low_x = item.x0, high_x = item.x1, low_y = item.y, high_y = item.y;
                    first = false;
                    continue;
                }
                low_x = fold_min(low_x, item.x0);
                high_x = fold_max(high_x, item.x1);
                low_y = fold_min(low_y, item.y);
                high_y = fold_max(high_y, item.y);
            }
        }
        TableBox region{low_x - median, low_y - median, high_x + median, high_y + median};

        // Positions come from every span in the region, blank and turned
        // ones too: they still cross edges. Only spans within a unit of the
        // region's height can be in it.
        std::vector<double> positions = find_column_positions(spans_in_band(spans, region.y0 - 1, region.y1 + 1), region);
        std::vector<Interval> intervals;
        if (positions.size() >= 2) {
            // A dot leader never widens a column. Asked only here, where
            // columns end at their items' right edges, and only of the items
            // that start near a position: the others end no column.
            column_items.clear();
            for (const TextRow& row : block)
                for (std::uint32_t k = row.first; k < row.first + row.count; ++k) {
                    const Item& item = items[row_items[k]];
                    if (starts_near_a_position(item.x0, positions) && !is_dot_leader(spans[item.span]))
                        column_items.push_back({item.x0, item.x1});
                }
            intervals = intervals_from_positions(positions, region.x1, ColumnEndIndex(column_items, positions));
        } else {
            intervals = intervals_from_left_edges(block_extents, median);
        }
        if (intervals.size() < 2)
            continue;
        if (intervals.size() > max_text_columns) {
            warn_table_limit(sink, core::format("text-alignment table detection: {} columns exceeds limit {}, "
                                                "skipping",
                                                intervals.size(), max_text_columns));
            continue;
        }
        // Intervals all but touching are one column; narrower columns than
        // a word space apart stay apart here, and the table's gutters decide
        // later whether they are columns (a right-aligned number beside a
        // name) or words that lined up.
        std::vector<Interval> columns = merge_close_intervals(intervals, 1.0);
        if (columns.size() < 2)
            continue;

        reaches.clear();
        for (std::size_t j = 0; j < columns.size(); ++j)
            reaches.push_back(j + 1 < columns.size() ? (columns[j + 1].start - columns[j].start) / 2 : 50.0);
        qualifying.clear();
        std::size_t contained = 0;
        for (const TextRow& row : block) {
            const RowFit fit = fit_of_row(row, row_items, items, columns, reaches);
            if (fit == RowFit::TwoColumns)
                qualifying.push_back(row);
            else if (fit == RowFit::WithinOne)
                ++contained;
        }
        // Rows with text in one column that stays inside it (the further
        // lines of a wrapped cell) neither make a table nor speak against
        // one.
        const bool enough = double(qualifying.size()) / double(block.size()) >= 0.4 ||
                            (qualifying.size() >= 3 && 10 * (qualifying.size() + contained) >= 9 * block.size());
        if (qualifying.size() < 2 || !enough)
            continue;
        // The gaps are asked first: rows of few items answer at once, and
        // justified prose is told without counting its words.
        if (gaps_read_as_prose(qualifying, row_items, items, median) ||
            reads_as_prose(qualifying, row_items, items, spans, columns))
            continue;
        // Every row from the first qualifying one to the last is the table's:
        // a row with text in one column only is a further line of a wrapped
        // cell or a record with empty cells, never text beside the table.
        auto first_row = std::find_if(block.begin(), block.end(),
                                      [&](const TextRow& row) { return row.first == qualifying.front().first; });
        auto last_row = std::find_if(block.begin(), block.end(),
                                     [&](const TextRow& row) { return row.first == qualifying.back().first; });
        tables.push_back(build_table(std::span<const TextRow>(first_row, last_row + 1), columns, median, page_box.x1));
    }
    return tables;
}

}  // namespace zarn::pdf
