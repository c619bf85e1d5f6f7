/*
 * Recognises the delimiter line of a table, counts its columns, splits rows into parsed cells and
 * reports rows of the wrong width. The functions that take a line trim it first and then treat '|'
 * bytes as boundaries. The column count and the row splitting share one cap, so an overlong
 * delimiter line and an overlong row stop at the same number.
 */
#include "markdown/src/table/pipe_table.h"

#include "core/src/format.h"
#include "markdown/src/inline/inline_parser.h"
#include "markdown/src/limits.h"
#include "markdown/src/text/white_space.h"

#include <algorithm>

namespace zarn::markdown {

namespace {

// Drops the whole run of pipes at each end, so "||a||" gives "a". A text that is empty or only
// pipes gives an empty view.
std::string_view without_outer_pipes(std::string_view text) {
    std::size_t first = text.find_first_not_of('|');
    if (first == std::string_view::npos)
        return std::string_view();
    std::size_t last = text.find_last_not_of('|');
    return text.substr(first, last - first + 1);
}

// Colons are peeled off both ends and the rest must be dashes: ":--:" passes, while ":" alone and
// "-:-" fail.
bool is_delimiter_piece(std::string_view piece) {
    std::size_t first = piece.find_first_not_of(':');
    if (first == std::string_view::npos)
        return false;
    std::size_t last = piece.find_last_not_of(':');
    std::string_view dashes = piece.substr(first, last - first + 1);
    return dashes.find_first_not_of('-') == std::string_view::npos;
}

}  // namespace

bool is_delimiter_row(std::string_view line) {
    std::string_view trimmed = trim(line);
    if (trimmed.find('|') == std::string_view::npos)
        return false;
    std::string_view inner = without_outer_pipes(trimmed);
    if (inner.empty())
        return false;
    bool any_piece = false;
    std::size_t start = 0;
    while (start <= inner.size()) {
        std::size_t end = inner.find('|', start);
        if (end == std::string_view::npos)
            end = inner.size();
        std::string_view piece = trim(inner.substr(start, end - start));
        // A blank piece is passed over here but still counts as a column in
        // delimiter_column_count: "|-| |-|" is accepted and has 3 columns.
        if (!piece.empty()) {
            if (!is_delimiter_piece(piece))
                return false;
            any_piece = true;
        }
        start = end + 1;
    }
    return any_piece;
}

std::size_t delimiter_column_count(std::string_view line) {
    std::string_view inner = without_outer_pipes(trim(line));
    // Pieces are the inner pipes plus one: "|---|:-:|" leaves "---|:-:", with one pipe and so 2
    // columns.
    std::size_t pieces = 1 + std::size_t(std::count(inner.begin(), inner.end(), '|'));
    return std::min(pieces, limits::max_table_columns);
}

std::vector<MarkdownCell> parse_table_row(std::string_view line, const LinkReferences& references,
                                          InlineScratch* scratch) {
    std::string_view row = trim(line);
    // Only one pipe goes from each end, so the further pipe in "||a|" still bounds an empty first
    // cell.
    if (row.starts_with('|'))
        row.remove_prefix(1);
    if (row.ends_with('|'))
        row.remove_suffix(1);
    std::vector<MarkdownCell> cells;
    std::size_t start = 0;
    // The index runs one past the last byte so that the final cell is flushed too; an empty row
    // therefore gives one empty cell.
    for (std::size_t at = 0; at <= row.size() && cells.size() < limits::max_table_columns; ++at) {
        // An escaped pipe stays in the cell with its backslash, which is left for the inline
        // parser to read.
        bool separator = at < row.size() && row[at] == '|' && !(at > 0 && row[at - 1] == '\\');
        if (!separator && at < row.size())
            continue;
        cells.push_back(parse_markdown_inlines(trim(row.substr(start, at - start)), references, 0, nullptr, scratch));
        start = at + 1;
    }
    return cells;
}

void check_table_cells(WarningList& warnings, std::size_t header_cells,
                       std::span<const std::vector<MarkdownCell>> rows, std::size_t column_count) {
    if (header_cells != column_count)
        warnings.push("TableCellMismatch", core::format("table header has {} cells but separator defines {} columns",
                                                        header_cells, column_count));
    // Stopping once the list is full saves formatting messages that push would drop.
    for (std::size_t i = 0; i < rows.size() && !warnings.full(); ++i) {
        if (rows[i].size() != column_count)
            warnings.push("TableCellMismatch",
                          core::format("table row {} has {} cells but expected {}", i + 1, rows[i].size(), column_count));
    }
}

}  // namespace zarn::markdown
