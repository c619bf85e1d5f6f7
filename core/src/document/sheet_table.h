// Tables of sheets in compact form (SheetCells): building them cell by cell
// into one text buffer, reading them back one TableRow at a time, and
// turning them into ordinary rows where a caller must change cells.
#pragma once

#include "core/src/document/content.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zarn::core {

std::uint8_t sheet_style_bits(const TextStyle& style);
TextStyle sheet_style_of(std::uint8_t bits);

// Appends cells and rows to a SheetCells. The caller hands out the node
// identifiers, so each reader keeps its own numbering order.
class SheetCellsBuilder {
public:
    explicit SheetCellsBuilder(SheetCells& cells) : m_cells(cells) {}

    // A cell of one paragraph holding one text inline, numbered as `shape`
    // says. A span past 32 bits keeps the cell whole.
    void add_text(NodeId id, SheetCellShape shape, std::string_view text, std::uint64_t col_span,
                  std::uint64_t row_span, TextStyle style = {});
    // A cell without content.
    void add_empty(NodeId id, std::uint64_t col_span, std::uint64_t row_span);
    // Any other cell, kept as it is.
    void add_whole(TableCell cell);
    // Makes room for `cells` more cells and `text_bytes` more bytes of text,
    // so a large table is not copied as it grows. Callers pass counts of
    // what they hold, never counts read from a file.
    void reserve(std::size_t cells, std::size_t text_bytes);
    // Ends the row holding the cells added since the previous row ended.
    void end_row(NodeId id, std::optional<std::uint64_t> source_row, bool is_header = false);

    // The cells added to the row not yet ended.
    std::size_t open_cells() const;
    const SheetCells& cells() const { return m_cells; }

private:
    SheetCells& m_cells;
};

// Sets a compact cell's spans, keeping a span past 32 bits by turning the
// cell into a whole one.
void set_sheet_cell_spans(SheetCells& cells, SheetCell& cell, std::uint64_t col_span, std::uint64_t row_span);

// The rows of a table: its own rows, or the rows of its compact form, each
// rebuilt into one reused TableRow. Rebuilding reuses the row's cells, so
// reading a table of millions of cells allocates once per row width, not
// once per cell. A returned row is valid until the next call.
class TableRowReader {
public:
    explicit TableRowReader(const Table& table) : m_table(table) {}

    std::size_t size() const;
    const TableRow& row(std::size_t index);

private:
    const Table& m_table;
    TableRow m_row;
    std::vector<TableCell> m_spare;
    // Per cell position, the paragraph put aside while the position is an
    // empty cell, so the next text cell there reuses it.
    std::vector<std::vector<Block>> m_parked;
};

// The number of rows of a table in either form.
std::size_t table_row_count(const Table& table);

// Calls visit(const TableRow&) for each row of `table`, in order.
template <class Visit>
void for_each_table_row(const Table& table, Visit&& visit) {
    TableRowReader reader(table);
    const std::size_t count = reader.size();
    for (std::size_t r = 0; r < count; ++r)
        visit(reader.row(r));
}

// Cuts each row span to the rows of the table it reaches, as fit_row_spans
// does for rows (see sheet_rows.h).
void fit_sheet_row_spans(SheetCells& sheet);

// Turns a compact table into one of ordinary rows; a table of rows is left
// as it is.
void expand_sheet_table(Table& table);
// The same for every table among `blocks`, also inside sections, lists,
// shapes and cells.
void expand_sheet_tables(std::vector<Block>& blocks);

}  // namespace zarn::core
