#include "pdf/src/table/table_evidence.h"

#include "core/src/unicode.h"
#include "pdf/src/table/blank_text.h"
#include "pdf/src/table/cell_words.h"
#include "pdf/src/text/text_measure.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {

namespace {

constexpr double prose_words_per_line = 4.0;
// Lines this long are running text whether or not they wrap.
constexpr double long_line_words = 6.0;

bool has_text(const PdfTableCell& cell) { return !is_blank_text(cell.text); }

// The grid column of each cell of a row: cells before it and their spans.
template <class F>
void for_each_cell(const PdfTable& table, F f) {
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        std::size_t column = 0;
        for (const PdfTableCell& cell : table.rows[r].cells) {
            f(r, column, cell);
            column += cell.col_span == 0 ? 1 : cell.col_span;
        }
    }
}

// Words, lines and filled rows of each grid column.
struct ColumnText {
    std::size_t words = 0;
    std::size_t lines = 0;
    std::size_t cells = 0;  // cells with text
    std::size_t wrapped = 0;  // of them, cells of more than one line
};

// The entry of a grid column, the list grown to hold it.
ColumnText& column_entry(std::vector<ColumnText>& columns, std::size_t column) {
    if (columns.size() <= column)
        columns.resize(column + 1);
    return columns[column];
}

std::vector<ColumnText> column_text(const PdfTable& table) {
    std::vector<ColumnText> columns;
    for_each_cell(table, [&](std::size_t, std::size_t column, const PdfTableCell& cell) {
        if (!has_text(cell))
            return;
        ColumnText& c = column_entry(columns, column);
        const WordsAndLines counts = count_words_and_lines(core::trim_white_space(cell.text));
        c.words += counts.words;
        c.lines += counts.lines;
        ++c.cells;
        c.wrapped += counts.lines > 1 ? 1 : 0;
    });
    return columns;
}

// The same with only the cells with text counted: all the shape of a
// table asks for.
std::vector<ColumnText> column_fill(const PdfTable& table) {
    std::vector<ColumnText> columns;
    for_each_cell(table, [&](std::size_t, std::size_t column, const PdfTableCell& cell) {
        if (has_text(cell))
            ++column_entry(columns, column).cells;
    });
    return columns;
}

double words_per_line(const ColumnText& column) {
    return column.lines == 0 ? 0.0 : double(column.words) / double(column.lines);
}

// The text of every row's cell in one grid column, absent where it has none.
std::vector<std::optional<std::string_view>> column_cells(const PdfTable& table, std::size_t wanted) {
    std::vector<std::optional<std::string_view>> cells(table.rows.size());
    for_each_cell(table, [&](std::size_t row, std::size_t column, const PdfTableCell& cell) {
        if (column == wanted && has_text(cell))
            cells[row] = core::trim_white_space(cell.text);
    });
    return cells;
}

// A page number with the leader dots before it taken off (". . 12").
std::string_view without_leader(std::string_view text) {
    std::size_t start = text.find_first_not_of(". ");
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::optional<long> integer_of(std::string_view text) {
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}


}  // namespace

TableFacts table_facts(const PdfTable& table, std::span<const TakenSpan> taken, std::span<const PdfTextSpan> spans) {
    TableFacts facts;
    std::size_t characters = 0;
    std::size_t monospace = 0;
    MonospaceFonts is_monospace;
    // Each cell's text extent, row after row in one block: row r's cells
    // start at row_first[r].
    std::vector<std::size_t> row_first(table.rows.size() + 1, 0);
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        row_first[r + 1] = row_first[r] + table.rows[r].cells.size();
    std::vector<std::optional<TableFacts::TextExtent>> extents(row_first.back());
    for (const TakenSpan& took : taken) {
        const PdfTextSpan& span = spans[took.span];
        std::size_t count = count_characters(span.text);
        characters += count;
        if (span.font_name && is_monospace(*span.font_name))
            monospace += count;
        if (is_blank_text(span.text) || took.row >= table.rows.size() ||
            took.cell >= table.rows[took.row].cells.size())
            continue;
        auto& extent = extents[row_first[took.row] + took.cell];
        const double x1 = span.x + std::max(span.width, 0.0);
        if (!extent)
            extent = TableFacts::TextExtent{span.x, x1};
        extent->x0 = std::min(extent->x0, span.x);
        extent->x1 = std::max(extent->x1, x1);
    }
    facts.monospace_share = characters == 0 ? 0.0 : double(monospace) / double(characters);
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        for (std::size_t c = 0; c < row_first[r + 1] - row_first[r]; ++c) {
            const std::optional<TableFacts::TextExtent>& extent = extents[row_first[r] + c];
            if (!extent)
                continue;
            if (facts.column_text.size() <= c)
                facts.column_text.resize(c + 1);
            facts.column_text[c].push_back(*extent);
        }
    }
    return facts;
}

namespace {

// The verdicts below read the columns' words and lines, counted once a
// table by judge_table and handed to each of them.

bool has_table_shape(const PdfTable& table, const std::vector<ColumnText>& column_texts) {
    std::size_t columns = 0;
    for (const ColumnText& column : column_texts)
        columns += column.cells > 0 ? 1 : 0;
    std::size_t rows = 0;
    for (const PdfTableRow& row : table.rows) {
        std::size_t filled = 0;
        for (const PdfTableCell& cell : row.cells)
            filled += has_text(cell) ? 1 : 0;
        rows += filled >= 2 ? 1 : 0;
    }
    return columns >= 2 && rows >= 2;
}

bool reads_as_prose(const PdfTable& table, const std::vector<ColumnText>& column_texts) {
    // A column of entries on fewer than half the rows (numbers or markers
    // hanging beside a page column) says nothing either way.
    bool any_prose = false;
    for (const ColumnText& column : column_texts) {
        if (column.cells == 0)
            continue;
        if (words_per_line(column) >= prose_words_per_line) {
            any_prose = true;
            continue;
        }
        if (2 * column.cells >= table.rows.size())
            return false;
    }
    return any_prose;
}

}  // namespace

bool has_table_shape(const PdfTable& table) { return has_table_shape(table, column_text(table)); }

bool reads_as_prose(const PdfTable& table) { return reads_as_prose(table, column_text(table)); }

bool parts_at_page_gutter(const PdfTable& table, std::span<const PageGutter> gutters) {
    if (gutters.empty() || table.rows.empty())
        return false;
    const std::vector<PdfTableCell>& cells = table.rows.front().cells;
    for (std::size_t c = 1; c < cells.size(); ++c) {
        const double boundary = cells[c].bbox.x0;
        for (const PageGutter& gutter : gutters)
            if (boundary >= gutter.x0 - 1.0 && boundary <= gutter.x1 + 1.0)
                return true;
    }
    return false;
}

bool reads_as_centred_blocks(const PdfTable& table, const TableFacts& facts) {
    for (std::size_t c = 0; c < facts.column_text.size(); ++c) {
        std::size_t entries = 0;
        std::size_t numbers = 0;
        for (const auto& cell : column_cells(table, c)) {
            if (!cell)
                continue;
            ++entries;
            numbers += is_number_text(*cell) ? 1 : 0;
        }
        if (entries > 0 && 2 * numbers >= entries)
            return false;
    }
    // Centres within 3 units of each other while the left edges spread over
    // more than 6; a column of one cell, or of equally long entries, tells
    // nothing and does not count as centred.
    std::size_t columns = 0;
    for (const auto& column : facts.column_text) {
        if (column.size() < 2)
            return false;
        double left_low = column.front().x0, left_high = left_low;
        double centre_low = (column.front().x0 + column.front().x1) / 2, centre_high = centre_low;
        for (const TableFacts::TextExtent& e : column) {
            double centre = (e.x0 + e.x1) / 2;
            left_low = std::min(left_low, e.x0);
            left_high = std::max(left_high, e.x0);
            centre_low = std::min(centre_low, centre);
            centre_high = std::max(centre_high, centre);
        }
        if (!(left_high - left_low > 6.0 && centre_high - centre_low <= 3.0))
            return false;
        ++columns;
    }
    return columns >= 2;
}

namespace {

bool reads_as_list(const PdfTable& table, const std::vector<ColumnText>& column_texts) {
    // The markers of a list set in two page columns open the second one.
    const std::size_t columns = column_texts.size();
    for (std::size_t c = 0; c + 1 < columns; ++c) {
        std::size_t entries = 0;
        std::size_t markers = 0;
        for (const auto& cell : column_cells(table, c)) {
            if (!cell)
                continue;
            ++entries;
            markers += is_list_marker(*cell) ? 1 : 0;
        }
        if (markers >= 2 && 5 * markers >= 4 * entries)
            return true;
    }
    return false;
}

bool reads_as_contents(const PdfTable& table, const std::vector<ColumnText>& columns) {
    // An index: most entries, in whichever column, end with their pages.
    std::size_t entries_all = 0;
    std::size_t referenced = 0;
    // Leader dots set one to a span fall into cells of their own, so they
    // are looked for in each row's cells read together. Rows of leaders are
    // a contents page (or a list of figures) however its columns came out.
    std::size_t leader_rows = 0;
    for (const PdfTableRow& row : table.rows) {
        DotLeaderScan scan;
        bool leader = false;
        for (const PdfTableCell& cell : row.cells)
            if ((leader = scan.feed(cell.text) || scan.feed(" ")))
                break;
        leader_rows += leader ? 1 : 0;
    }
    if (leader_rows >= 2 && 5 * leader_rows >= 2 * table.rows.size())
        return true;
    const bool leaders = leader_rows > 0;
    for_each_cell(table, [&](std::size_t, std::size_t, const PdfTableCell& cell) {
        if (!has_text(cell))
            return;
        ++entries_all;
        referenced += ends_with_page_reference(cell.text) ? 1 : 0;
    });
    if (referenced >= 4 && 5 * referenced >= 3 * entries_all)
        return true;

    // A contents page: page numbers in order down the last column.
    std::size_t last = columns.size();
    while (last > 0 && columns[last - 1].cells == 0)
        --last;
    if (last < 2)
        return false;
    std::size_t entries = 0;
    std::size_t pages = 0;
    std::size_t in_order = 0;
    std::size_t pairs = 0;
    std::optional<long> previous;
    for (const auto& entry : column_cells(table, last - 1)) {
        if (!entry)
            continue;
        ++entries;
        std::string_view cell = without_leader(*entry);
        if (!is_page_number(cell))
            continue;
        ++pages;
        std::optional<long> page = integer_of(cell);
        if (page && previous) {
            ++pairs;
            in_order += *page >= *previous ? 1 : 0;
        }
        if (page)
            previous = page;
    }
    if (entries < 3 || 4 * pages < 3 * entries || 5 * in_order < 4 * pairs)
        return false;
    if (leaders)
        return true;
    std::size_t openers = 0;
    std::size_t numbered = 0;
    for (const auto& cell : column_cells(table, 0)) {
        if (!cell)
            continue;
        ++openers;
        numbered += is_section_number(*cell) ? 1 : 0;
    }
    return openers > 0 && 2 * numbered >= openers;
}

// Whether a column numbers lines: the lines of its cells start with
// integers (a closing brace may follow one), at least three, four in five
// of them, each the one before plus the same step.
bool numbers_lines(const PdfTable& table, std::size_t column) {
    std::size_t lines = 0;
    std::size_t numbers = 0;
    std::size_t steady = 0;
    std::optional<long> previous;
    std::optional<long> step;
    for (const auto& cell : column_cells(table, column)) {
        if (!cell)
            continue;
        std::string_view text = *cell;
        while (!text.empty()) {
            const std::size_t end = std::min(text.find('\n'), text.size());
            std::string_view line = core::trim_white_space(text.substr(0, end));
            text = end < text.size() ? text.substr(end + 1) : std::string_view();
            ++lines;
            std::optional<long> value = integer_of(line.substr(0, line.find(' ')));
            if (!value)
                continue;
            ++numbers;
            if (previous) {
                const long difference = *value - *previous;
                if (!step && difference > 0)
                    step = difference;
                steady += step && difference == *step ? 1 : 0;
            }
            previous = value;
        }
    }
    return numbers >= 3 && 5 * numbers >= 4 * lines && 5 * steady >= 4 * (numbers - 1);
}

bool reads_as_code(const PdfTable& table, const TableFacts& facts, const std::vector<ColumnText>& column_texts) {
    if (facts.monospace_share >= 0.8)
        return true;
    if (facts.monospace_share < 0.3)
        return false;
    // Line numbers in a column of their own, before the code (a listing
    // may have notes in a margin column before its numbers).
    const std::size_t columns = column_texts.size();
    for (std::size_t c = 0; c + 1 < columns; ++c)
        if (numbers_lines(table, c))
            return true;
    return false;
}

bool reads_as_definition_list(const std::vector<ColumnText>& columns) {
    std::size_t filled = 0;
    for (const ColumnText& column : columns)
        filled += column.cells > 0 ? 1 : 0;
    if (filled != 2 || columns.size() != 2)
        return false;
    const ColumnText& terms = columns[0];
    const ColumnText& definitions = columns[1];
    if (terms.cells == 0 || definitions.cells < 2)
        return false;
    const bool short_terms = double(terms.words) <= 4.0 * double(terms.cells);
    const double per_line = words_per_line(definitions);
    const bool wraps = 3 * definitions.wrapped >= definitions.cells;
    return short_terms && ((per_line >= prose_words_per_line && wraps) || per_line >= long_line_words);
}

}  // namespace

bool reads_as_list(const PdfTable& table) { return reads_as_list(table, column_text(table)); }

bool reads_as_contents(const PdfTable& table) { return reads_as_contents(table, column_text(table)); }

bool reads_as_code(const PdfTable& table, const TableFacts& facts) {
    return reads_as_code(table, facts, column_text(table));
}

bool reads_as_definition_list(const PdfTable& table) { return reads_as_definition_list(column_text(table)); }

namespace {

// The verdicts the cells' words settle alone: the shape of a table, and
// for one without a full grid, whether its columns hold running text.
std::optional<TableVerdict> verdict_from_words(const PdfTable& table, const std::vector<ColumnText>& columns) {
    if (!has_table_shape(table, columns))
        return TableVerdict::TooFewCells;
    if (table.kind == PdfTableKind::Ruled)
        return TableVerdict::Table;
    if (reads_as_prose(table, columns))
        return TableVerdict::Prose;
    return std::nullopt;
}

// The rest of the verdicts, on a table the words left open.
TableVerdict verdict_from_facts(const PdfTable& table, const TableFacts& facts,
                                const std::vector<ColumnText>& columns) {
    if (parts_at_page_gutter(table, facts.page_gutters))
        return TableVerdict::PageColumns;
    if (reads_as_centred_blocks(table, facts))
        return TableVerdict::CentredBlocks;
    if (reads_as_list(table, columns))
        return TableVerdict::List;
    if (reads_as_contents(table, columns))
        return TableVerdict::Contents;
    if (reads_as_code(table, facts, columns))
        return TableVerdict::Code;
    if (reads_as_definition_list(columns))
        return TableVerdict::DefinitionList;
    return TableVerdict::Table;
}

}  // namespace

TableVerdict judge_page_table(const PdfTable& table, std::span<const TakenSpan> taken,
                              std::span<const PdfTextSpan> spans, const TableBox& page_box) {
    // A ruled table is judged on its shape alone (as judge_table judges
    // it), which needs no words counted.
    if (table.kind == PdfTableKind::Ruled)
        return has_table_shape(table, column_fill(table)) ? TableVerdict::Table : TableVerdict::TooFewCells;
    // Most candidates fail on their words: the spans' facts are gathered
    // only for those that pass.
    const std::vector<ColumnText> columns = column_text(table);
    if (const std::optional<TableVerdict> verdict = verdict_from_words(table, columns))
        return *verdict;
    TableFacts facts = table_facts(table, taken, spans);
    const TableVerdict verdict = verdict_from_facts(table, facts, columns);
    if (verdict != TableVerdict::Table)
        return verdict;
    facts.page_gutters = find_page_gutters(spans, page_box, table.bbox.y0, table.bbox.y1);
    return parts_at_page_gutter(table, facts.page_gutters) ? TableVerdict::PageColumns : TableVerdict::Table;
}

TableVerdict judge_table(const PdfTable& table, const TableFacts& facts) {
    const std::vector<ColumnText> columns = column_text(table);
    if (const std::optional<TableVerdict> verdict = verdict_from_words(table, columns))
        return *verdict;
    return verdict_from_facts(table, facts, columns);
}

}  // namespace zarn::pdf
