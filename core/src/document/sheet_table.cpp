/*
 * Packs table cells into flat vectors and one text buffer, and turns them back into ordinary
 * cells. Cells are appended first and then their row is closed, which records where its cells end,
 * so a row owns the cells from the previous row's end to its own. Text cells point into the shared
 * buffer, while cells that do not fit this form sit in a side list reached by index. Reading
 * rebuilds one row at a time into reused storage; expanding converts the whole table and leaves
 * the compact form empty.
 */
#include "core/src/document/sheet_table.h"

#include "core/src/limits.h"

#include <algorithm>
#include <utility>

namespace zarn::core {

// One bit per flag, bold lowest: bold with underline gives 1 + 4 = 5. The order must match
// sheet_style_of, which undoes it.
std::uint8_t sheet_style_bits(const TextStyle& style) {
    return static_cast<std::uint8_t>(style.bold | style.italic << 1 | style.underline << 2 |
                                     style.strikethrough << 3 | style.superscript << 4 | style.subscript << 5);
}

// The flags are filled by position, so this relies on the field order of TextStyle.
TextStyle sheet_style_of(std::uint8_t bits) {
    return TextStyle{(bits & 1) != 0,  (bits & 2) != 0,  (bits & 4) != 0,
                     (bits & 8) != 0, (bits & 16) != 0, (bits & 32) != 0};
}

namespace {

// The largest span the 32-bit fields of a SheetCell can hold.
constexpr std::uint64_t max_compact_span = UINT32_MAX;

// A cell of one paragraph holding one text inline, numbered as `shape` says.
TableCell text_cell(NodeId id, SheetCellShape shape, std::string_view text, TextStyle style, std::uint64_t col_span,
                    std::uint64_t row_span) {
    TableCell out{id, {}, col_span, row_span, std::nullopt};
    if (shape == SheetCellShape::Empty)
        return out;
    // The shape decides which node is numbered first. With id 10, ParagraphText gives paragraph 11
    // and text 12; the other text shape gives text 11 and paragraph 12.
    const bool paragraph_first = shape == SheetCellShape::ParagraphText;
    ParagraphBlock paragraph{paragraph_first ? id + 1 : id + 2, {}};
    paragraph.content.push_back(Inline{TextInline{paragraph_first ? id + 2 : id + 1, std::string(text), style}});
    out.content.push_back(Block{std::move(paragraph)});
    return out;
}

// The cell `cell` stands for, built whole.
TableCell whole_cell(const SheetCells& cells, const SheetCell& cell) {
    // For a Whole cell, text_offset is an index into `whole`, not a position in the text.
    if (cell.shape == SheetCellShape::Whole)
        return cells.whole[cell.text_offset];
    return text_cell(cell.id, cell.shape, std::string_view(cells.text).substr(cell.text_offset, cell.text_length),
                     sheet_style_of(cell.style), cell.col_span, cell.row_span);
}

// The one text inline of a cell holding one paragraph of one text inline.
TextInline* lone_text(std::vector<Block>& content) {
    // Null for any other content, which tells the row reader that it cannot reuse the blocks in
    // place.
    if (content.size() != 1)
        return nullptr;
    auto* paragraph = std::get_if<ParagraphBlock>(&content.front().value);
    if (!paragraph || paragraph->content.size() != 1)
        return nullptr;
    return std::get_if<TextInline>(&paragraph->content.front().value);
}

}  // namespace

void SheetCellsBuilder::add_text(NodeId id, SheetCellShape shape, std::string_view text, std::uint64_t col_span,
                                 std::uint64_t row_span, TextStyle style) {
    // Text too long for the 32-bit length also takes the whole form, as a cast would cut it.
    if (col_span > max_compact_span || row_span > max_compact_span || text.size() > UINT32_MAX) {
        add_whole(text_cell(id, shape, text, style, col_span, row_span));
        return;
    }
    // The offset is the buffer's size before the append below, so the cell must be recorded first.
    m_cells.cells.push_back(SheetCell{id, m_cells.text.size(), static_cast<std::uint32_t>(text.size()),
                                      static_cast<std::uint32_t>(col_span), static_cast<std::uint32_t>(row_span),
                                      shape, sheet_style_bits(style)});
    m_cells.text.append(text);
}

void SheetCellsBuilder::add_empty(NodeId id, std::uint64_t col_span, std::uint64_t row_span) {
    if (col_span > max_compact_span || row_span > max_compact_span) {
        add_whole(TableCell{id, {}, col_span, row_span, std::nullopt});
        return;
    }
    m_cells.cells.push_back(SheetCell{id, 0, 0, static_cast<std::uint32_t>(col_span),
                                      static_cast<std::uint32_t>(row_span), SheetCellShape::Empty, 0});
}

void SheetCellsBuilder::add_whole(TableCell cell) {
    // The index is taken before the push, and the id before the move. The spans of 1 are
    // placeholders; the real ones stay in the whole cell.
    m_cells.cells.push_back(SheetCell{cell.id, m_cells.whole.size(), 0, 1, 1, SheetCellShape::Whole, 0});
    m_cells.whole.push_back(std::move(cell));
}

void SheetCellsBuilder::reserve(std::size_t cells, std::size_t text_bytes) {
    m_cells.cells.reserve(m_cells.cells.size() + cells);
    m_cells.text.reserve(m_cells.text.size() + text_bytes);
}

void SheetCellsBuilder::end_row(NodeId id, std::optional<std::uint64_t> source_row, bool is_header) {
    // A source row of 0 cannot be told from none; sheet rows count from 1.
    m_cells.rows.push_back(SheetRow{m_cells.cells.size(), id, source_row.value_or(0), is_header});
}

std::size_t SheetCellsBuilder::open_cells() const {
    // The last row's cell_end is where the open row starts, 0 before any row has ended.
    const std::uint64_t begin = m_cells.rows.empty() ? 0 : m_cells.rows.back().cell_end;
    return m_cells.cells.size() - begin;
}

void set_sheet_cell_spans(SheetCells& cells, SheetCell& cell, std::uint64_t col_span, std::uint64_t row_span) {
    if (cell.shape != SheetCellShape::Whole && col_span <= max_compact_span && row_span <= max_compact_span) {
        cell.col_span = static_cast<std::uint32_t>(col_span);
        cell.row_span = static_cast<std::uint32_t>(row_span);
        return;
    }
    if (cell.shape != SheetCellShape::Whole) {
        // Built before `cell` is overwritten, since it reads the old offset and length. The cell's
        // text stays in the buffer, unreferenced.
        TableCell whole = whole_cell(cells, cell);
        cell = SheetCell{cell.id, cells.whole.size(), 0, 1, 1, SheetCellShape::Whole, 0};
        cells.whole.push_back(std::move(whole));
    }
    // Reached by cells that were already whole and by those just converted; a whole cell stays
    // whole even if its new spans are small.
    cells.whole[cell.text_offset].col_span = col_span;
    cells.whole[cell.text_offset].row_span = row_span;
}

std::size_t table_row_count(const Table& table) {
    // Compact rows win when there are any; otherwise the table's own rows count.
    return table.sheet->rows.empty() ? table.rows.size() : table.sheet->rows.size();
}

std::size_t TableRowReader::size() const { return table_row_count(m_table); }

const TableRow& TableRowReader::row(std::size_t index) {
    const SheetCells& sheet = *m_table.sheet;
    if (sheet.rows.empty())
        return m_table.rows[index];
    const SheetRow& source = sheet.rows[index];
    // cell_end is a running total: with ends 3 and 5, row 1 holds cells 3 and 4.
    const std::uint64_t begin = index == 0 ? 0 : sheet.rows[index - 1].cell_end;
    const std::size_t count = static_cast<std::size_t>(source.cell_end - begin);
    m_row.id = source.id;
    m_row.is_header = source.is_header;
    m_row.source_row = source.source_row == 0 ? std::nullopt : std::optional<std::uint64_t>(source.source_row);
    // The row holds exactly `count` cells; cells a wider row used wait in
    // m_spare with their content, so no cell is built twice.
    while (m_row.cells.size() < count) {
        if (m_spare.empty()) {
            m_row.cells.emplace_back();
        } else {
            m_row.cells.push_back(std::move(m_spare.back()));
            m_spare.pop_back();
        }
    }
    while (m_row.cells.size() > count) {
        m_spare.push_back(std::move(m_row.cells.back()));
        m_row.cells.pop_back();
    }
    // Grows only, so content parked at a far position outlives narrower rows.
    if (m_parked.size() < count)
        m_parked.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        const SheetCell& cell = sheet.cells[begin + k];
        TableCell& out = m_row.cells[k];
        if (cell.shape == SheetCellShape::Whole) {
            // Whole cells are copied, replacing whatever the reused cell held.
            out = sheet.whole[cell.text_offset];
            continue;
        }
        out.id = cell.id;
        out.col_span = cell.col_span;
        out.row_span = cell.row_span;
        // A whole cell read here earlier may have left a value behind.
        out.value.reset();
        if (cell.shape == SheetCellShape::Empty) {
            if (!out.content.empty()) {
                // One paragraph is parked per position; if the slot is taken, the content is
                // dropped.
                if (m_parked[k].empty())
                    std::swap(out.content, m_parked[k]);
                else
                    out.content.clear();
            }
            continue;
        }
        TextInline* text = lone_text(out.content);
        if (!text) {
            // Parked content may come from a whole cell, so it is checked for the one-text form
            // before reuse.
            if (lone_text(m_parked[k])) {
                out.content.clear();
                // The content was cleared first, so the swap leaves the slot empty for the next
                // empty cell.
                std::swap(out.content, m_parked[k]);
            } else {
                out.content.clear();
                ParagraphBlock paragraph;
                paragraph.content.push_back(Inline{TextInline{}});
                out.content.push_back(Block{std::move(paragraph)});
            }
            // Looked up again because the content was replaced; all paths above leave one
            // paragraph with one text.
            text = lone_text(out.content);
        }
        const bool paragraph_first = cell.shape == SheetCellShape::ParagraphText;
        std::get<ParagraphBlock>(out.content.front().value).id = paragraph_first ? cell.id + 1 : cell.id + 2;
        text->id = paragraph_first ? cell.id + 2 : cell.id + 1;
        // Assigning into the existing string lets it keep its capacity from earlier rows.
        text->text.assign(sheet.text, cell.text_offset, cell.text_length);
        text->style = sheet_style_of(cell.style);
    }
    return m_row;
}

// The compact counterpart of fit_row_spans, with a source row of 0 meaning none. With source rows
// 1, 2 and 5, a span of 4 from row 1 reaches sheet row 4, so it is cut to 2.
void fit_sheet_row_spans(SheetCells& sheet) {
    std::vector<SheetRow>& rows = sheet.rows;
    std::uint64_t begin = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::uint64_t end = rows[i].cell_end;
        const std::uint64_t first = rows[i].source_row;
        for (std::uint64_t k = begin; k < end && first != 0; ++k) {
            SheetCell& cell = sheet.cells[k];
            const std::uint64_t span = cell.shape == SheetCellShape::Whole ? sheet.whole[cell.text_offset].row_span
                                                                          : cell.row_span;
            if (span <= 1)
                continue;
            // A sum that would overflow stops at the largest value, so a huge span reaches all
            // numbered rows below.
            const std::uint64_t last = span - 1 > UINT64_MAX - first ? UINT64_MAX : first + (span - 1);
            // The first row below past the span's last sheet row.
            auto past = std::upper_bound(rows.begin() + static_cast<std::ptrdiff_t>(i) + 1, rows.end(), last,
                                         [](std::uint64_t value, const SheetRow& row) {
                                             // A row without a source row counts as past the span,
                                             // so the span ends before it.
                                             return row.source_row == 0 || value < row.source_row;
                                         });
            // The search starts one row below, so the result is at least 1.
            const auto fitted = static_cast<std::uint64_t>(past - (rows.begin() + static_cast<std::ptrdiff_t>(i)));
            if (cell.shape == SheetCellShape::Whole)
                sheet.whole[cell.text_offset].row_span = fitted;
            else
                cell.row_span = static_cast<std::uint32_t>(fitted);  // never more than the span it cuts
        }
        // Moves on for rows without a source row too, or the next row would start at the wrong
        // cell.
        begin = end;
    }
}

void expand_sheet_table(Table& table) {
    // Without this, a table of ordinary rows would have them replaced by an empty list.
    if (table.sheet->rows.empty())
        return;
    std::vector<TableRow> rows;
    rows.reserve(table.sheet->rows.size());
    std::uint64_t begin = 0;
    for (const SheetRow& source : table.sheet->rows) {
        TableRow row{source.id, {}, source.is_header,
                     source.source_row == 0 ? std::nullopt : std::optional<std::uint64_t>(source.source_row)};
        row.cells.reserve(static_cast<std::size_t>(source.cell_end - begin));
        for (std::uint64_t k = begin; k < source.cell_end; ++k)
            row.cells.push_back(whole_cell(*table.sheet, table.sheet->cells[k]));
        begin = source.cell_end;
        rows.push_back(std::move(row));
    }
    // The sheet is cleared only after all rows are built from it; from then on table_row_count
    // uses the ordinary rows.
    table.rows = std::move(rows);
    table.sheet = SheetCells{};
}

namespace {

// Recursion stops past the nesting limit, and tables deeper than that keep their compact form.
void expand_nested(std::vector<Block>& blocks, std::uint32_t depth) {
    if (depth > limits::max_nesting_depth)
        return;
    for (Block& block : blocks) {
        if (auto* table = std::get_if<TableBlock>(&block.value)) {
            // Expanded before descending, so that tables inside its whole cells are reached
            // through the new rows.
            expand_sheet_table(table->table);
            for (TableRow& row : table->table.rows)
                for (TableCell& cell : row.cells)
                    expand_nested(cell.content, depth + 1);
        } else if (auto* list = std::get_if<ListBlock>(&block.value)) {
            for (ListItem& item : list->items)
                expand_nested(item.content, depth + 1);
        } else if (auto* section = std::get_if<SectionBlock>(&block.value)) {
            expand_nested(section->children, depth + 1);
        } else if (auto* shape = std::get_if<ShapeBlock>(&block.value)) {
            expand_nested(shape->children, depth + 1);
        }
    }
}

}  // namespace

void expand_sheet_tables(std::vector<Block>& blocks) { expand_nested(blocks, 0); }

}  // namespace zarn::core
