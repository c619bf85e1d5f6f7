#include "doc/src/tables.h"

#include "doc/src/run_index.h"

#include "core/src/document/builders.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace zarn::doc {
namespace {

// The CP whose paragraph properties decide for a piece: its mark's. A piece
// the story's end cut off has no mark, so its last character stands in.
std::uint32_t deciding_cp(const DocParagraph& paragraph) {
    if (paragraph.mark == ParagraphMark::StoryEnd && paragraph.cp_end > paragraph.cp_start)
        return paragraph.cp_end - 1;
    return paragraph.cp_end;
}

// Appends `text` to a cell's text, a line feed between two non-empty parts.
void join_line(std::string& cell, std::string&& text) {
    if (text.empty())
        return;
    if (cell.empty()) {
        cell = std::move(text);
        return;
    }
    cell += '\n';
    cell += text;
}

// What the pass holds between pieces: the text of the cell being read (its
// paragraphs so far), the cells of the row and the rows of the table.
struct PendingTable {
    std::string cell_text;
    std::vector<core::PageTableCell> cells;
    std::vector<core::PageTableRow> rows;
    std::vector<std::vector<DocCellDefinition>> definitions;  // parallel to rows
};

// Places the rows' cells on the table's column grid: each cell covers the
// columns between its right edge and the one before it, a cell merged with
// the one before joins it, and merges down a column become row spans.
void place_cells(std::vector<core::PageTableRow>& rows, std::span<const std::vector<DocCellDefinition>> definitions) {
    std::vector<std::vector<std::int32_t>> row_edges(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (const DocCellDefinition& cell : definitions[r])
            row_edges[r].push_back(cell.right_edge);
    const std::vector<std::int32_t> columns = core::table_column_edges(row_edges);
    std::vector<std::vector<core::VerticalMerge>> vertical(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::vector<std::uint64_t> spans =
            columns.empty() ? std::vector<std::uint64_t>{} : core::cell_column_spans(row_edges[r], columns);
        std::vector<core::PageTableCell>& cells = rows[r].cells;
        std::size_t kept = 0;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const DocCellDefinition* definition = c < definitions[r].size() ? &definitions[r][c] : nullptr;
            const std::uint64_t span = c < spans.size() ? spans[c] : 1;
            if (definition && definition->merged_with_previous && kept > 0) {
                core::PageTableCell& previous = cells[kept - 1];
                join_line(previous.text, std::move(cells[c].text));
                previous.col_span += span;
                continue;
            }
            cells[c].col_span = span;
            vertical[r].push_back(definition ? definition->vertical : core::VerticalMerge::None);
            if (kept != c)
                cells[kept] = std::move(cells[c]);
            ++kept;
        }
        cells.erase(cells.begin() + std::ptrdiff_t(kept), cells.end());
    }
    core::apply_vertical_merges(rows, vertical);
}

void end_cell(PendingTable& pending) {
    core::PageTableCell cell;
    cell.text = std::exchange(pending.cell_text, std::string());
    pending.cells.push_back(std::move(cell));
}

// Closes the row, whose end mark's run gives its definition; a row end with
// nothing read since the last one adds no empty row. A cell cut short by the
// row end (paragraphs with no cell mark after them) still counts when it has
// text.
void end_row(PendingTable& pending, const DocParaRun* end_mark = nullptr) {
    if (!pending.cell_text.empty())
        end_cell(pending);
    if (pending.cells.empty())
        return;
    core::PageTableRow row;
    row.cells = std::exchange(pending.cells, {});
    row.is_header = end_mark && end_mark->header_row;
    pending.rows.push_back(std::move(row));
    pending.definitions.push_back(end_mark ? end_mark->cells.items() : std::vector<DocCellDefinition>{});
}

void flush_doc_table(PendingTable& pending, DocTables& out, std::size_t paragraphs_before) {
    end_row(pending);
    if (pending.rows.empty())
        return;
    place_cells(pending.rows, pending.definitions);
    pending.definitions.clear();
    out.tables.push_back(core::page_table_from_rows(std::exchange(pending.rows, {}), std::nullopt));
    out.table_positions.push_back(paragraphs_before);
}

}  // namespace

struct DocTableBuilder::Pending : PendingTable {};

DocTableBuilder::DocTableBuilder(ParaRunList runs)
    : m_no_runs(runs.empty()), m_index(runs), m_pending(std::make_unique<Pending>()) {}

DocTableBuilder::~DocTableBuilder() = default;

void DocTableBuilder::take(std::vector<DocParagraph> paragraphs, DocTables& out) {
    PendingTable& pending = *m_pending;
    const std::size_t before = out.paragraphs.size();
    // Paragraphs outside tables are compacted in place to the front of the
    // input list, which then joins the output list.
    std::size_t kept = 0;
    for (std::size_t k = 0; k < paragraphs.size(); ++k) {
        DocParagraph& paragraph = paragraphs[k];
        const DocParaRun* run = m_no_runs ? nullptr : m_index.find(deciding_cp(paragraph));
        if (!run || !run->in_table) {
            flush_doc_table(pending, out, before + kept);
            if (paragraph.text.empty())
                continue;
            if (kept != k)
                paragraphs[kept] = std::move(paragraph);
            ++kept;
            continue;
        }
        if (run->row_end) {
            // The row-end mark's own text is not a cell; its properties are
            // the row's.
            end_row(pending, run);
            continue;
        }
        join_line(pending.cell_text, std::move(paragraph.text));
        if (paragraph.mark == ParagraphMark::Cell)
            end_cell(pending);
    }
    paragraphs.erase(paragraphs.begin() + std::ptrdiff_t(kept), paragraphs.end());
    if (out.paragraphs.empty())
        out.paragraphs = std::move(paragraphs);
    else
        out.paragraphs.insert(out.paragraphs.end(), std::make_move_iterator(paragraphs.begin()),
                              std::make_move_iterator(paragraphs.end()));
}

void DocTableBuilder::finish(DocTables& out) { flush_doc_table(*m_pending, out, out.paragraphs.size()); }

DocTables build_doc_tables(std::vector<DocParagraph> paragraphs, std::span<const DocParaRun> runs) {
    DocTables out;
    DocTableBuilder builder(runs);
    builder.take(std::move(paragraphs), out);
    builder.finish(out);
    return out;
}

}  // namespace zarn::doc
