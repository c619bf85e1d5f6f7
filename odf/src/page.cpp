#include "odf/src/page.h"

#include "core/src/checked.h"
#include "core/src/document/sheet_rows.h"
#include "core/src/document/sheet_table.h"
#include "odf/src/limits.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace zarn::odf {

namespace {

// The parser keeps every column below the row limit; gaps are filled no
// wider than that, so a record built by other means cannot ask for more.
std::uint64_t bounded_gap(std::uint64_t from, std::uint64_t to) {
    return to > from ? std::min(to - from, limits::ods_max_row_cells) : 0;
}

core::TextSpan ordinal_span(std::string text, double x, double y) {
    core::TextSpan span;
    span.text = std::move(text);
    span.x = x;
    span.y = y;
    return span;
}

core::TextSpan run_span(const OdtRun& run, double y) {
    core::TextSpan span = ordinal_span(run.text, 0, y);
    span.is_bold = run.bold.value_or(false);
    span.is_italic = run.italic.value_or(false);
    return span;
}

// Calls `on_paragraph` or `on_row` with each text unit of the body in page
// order: blocks (a table row by row, a list paragraph by paragraph), then the
// footnotes, then the endnotes.
template <class OnParagraph, class OnRow>
void for_each_text_unit(const OdtBody& body, OnParagraph&& on_paragraph, OnRow&& on_row) {
    for (const OdtBlock& block : body.blocks) {
        if (const auto* paragraph = std::get_if<OdtParagraph>(&block)) {
            on_paragraph(*paragraph);
        } else if (const auto* table = std::get_if<OdtTable>(&block)) {
            for (const OdtRow& row : table->rows)
                on_row(row);
        } else if (const auto* list = std::get_if<OdtList>(&block)) {
            for (const OdtListItem& item : list->items)
                for (const OdtParagraph& paragraph : item)
                    on_paragraph(paragraph);
        }
    }
    for (const OdtParagraph& paragraph : body.notes.footnotes)
        on_paragraph(paragraph);
    for (const OdtParagraph& paragraph : body.notes.endnotes)
        on_paragraph(paragraph);
}

// Starts a new line of page text unless it is the first.
void start_line(std::string& out, bool& first) {
    if (!first)
        out += '\n';
    first = false;
}

std::string text_of_body(const OdtBody& body) {
    std::string out;
    bool first = true;
    for_each_text_unit(
        body,
        [&](const OdtParagraph& paragraph) {
            const bool has_text = std::any_of(paragraph.runs.begin(), paragraph.runs.end(),
                                              [](const OdtRun& run) { return !run.text.empty(); });
            if (!has_text)
                return;
            start_line(out, first);
            for (const OdtRun& run : paragraph.runs)
                out += run.text;
        },
        [&](const OdtRow& row) {
            // Empty cells before the last one with text stay as empty fields.
            auto last = std::find_if(row.rbegin(), row.rend(), [](const OdfCell& cell) { return !cell.text.empty(); });
            if (last == row.rend())
                return;
            start_line(out, first);
            const auto end = last.base();
            for (auto cell = row.begin(); cell != end; ++cell) {
                if (cell != row.begin())
                    out += '\t';
                out += cell->text;
            }
        });
    return out;
}

bool any_text(const std::vector<core::TextSpan>& spans) {
    return std::any_of(spans.begin(), spans.end(), [](const core::TextSpan& span) { return !span.text.empty(); });
}

std::vector<core::TextLine> lines_of_body(const OdtBody& body) {
    std::vector<core::TextLine> lines;
    std::uint64_t number = 0;
    // A unit without text leaves no line and does not take a line number.
    auto keep = [&](core::TextLine& line) {
        if (!any_text(line.spans))
            return;
        line.baseline = double(number);
        lines.push_back(std::move(line));
        ++number;
    };
    for_each_text_unit(
        body,
        [&](const OdtParagraph& paragraph) {
            core::TextLine line;
            line.spans.reserve(paragraph.runs.size());
            for (const OdtRun& run : paragraph.runs)
                line.spans.push_back(run_span(run, double(number)));
            keep(line);
        },
        [&](const OdtRow& row) {
            core::TextLine line;
            line.spans.reserve(row.size());
            for (const OdfCell& cell : row)
                line.spans.push_back(ordinal_span(cell.text, 0, double(number)));
            keep(line);
        });
    return lines;
}

// Calls `visit(column, cell, view)` for each copy of each cell of the row
// with text, in column order.
template <class Visit>
void for_each_cell_copy(const OdsSheet& sheet, const OdsRow& row, Visit&& visit) {
    for (const OdsCell& cell : row.cells) {
        const OdsCellView view = ods_cell_view(sheet, cell);
        if (view.text.empty())
            continue;
        for (std::uint64_t copy = 0; copy < cell.repeat; ++copy)
            visit(core::saturating_add(cell.column, copy), cell, view);
    }
}

// Calls `visit(index, row)` for each copy of each row, the index counting
// copies.
template <class Visit>
void for_each_row_copy(const OdsSheet& sheet, Visit&& visit) {
    std::uint64_t index = 0;
    for (const OdsRow& row : sheet.rows)
        for (std::uint64_t copy = 0; copy < row.repeat; ++copy)
            visit(index++, row);
}

// One row of sheet text: each cell in the field of its grid column, counted
// from column A, so that the columns between cells become empty fields.
// Nothing after the last cell with text. Returns whether any cell had text.
bool append_sheet_row_text(const OdsSheet& sheet, const OdsRow& row, std::string& out) {
    std::uint64_t next_field = 0;
    for_each_cell_copy(sheet, row, [&](std::uint64_t column, const OdsCell&, const OdsCellView& cell) {
        const std::uint64_t separators = bounded_gap(next_field, column) + (next_field > 0 ? 1 : 0);
        out.append(separators, '\t');
        out += cell.text;
        next_field = core::saturating_add(std::max(next_field, column), 1);
    });
    return next_field > 0;
}

std::string text_of_sheet(const OdsSheet& sheet) {
    std::string out;
    std::string row_text;
    bool first = true;
    for (const OdsRow& row : sheet.rows) {
        row_text.clear();
        if (!append_sheet_row_text(sheet, row, row_text))
            continue;
        for (std::uint64_t copy = 0; copy < row.repeat; ++copy) {
            start_line(out, first);
            out += row_text;
        }
    }
    return out;
}

// Spans sit at their ordinal among the row's cells with text, not at their
// grid column: positions here are ordinals, as on every ODF page.
std::vector<core::TextLine> lines_of_sheet(const OdsSheet& sheet) {
    std::vector<core::TextLine> lines;
    for_each_row_copy(sheet, [&](std::uint64_t index, const OdsRow& row) {
        core::TextLine line;
        std::uint64_t ordinal = 0;
        for_each_cell_copy(sheet, row, [&](std::uint64_t, const OdsCell&, const OdsCellView& cell) {
            line.spans.push_back(ordinal_span(std::string(cell.text), double(ordinal++), double(index)));
        });
        if (line.spans.empty())
            return;
        line.baseline = double(index);
        lines.push_back(std::move(line));
    });
    return lines;
}

core::PageTableCell table_cell(const OdfCell& cell) {
    core::PageTableCell out;
    out.text = cell.text;
    out.col_span = cell.col_span;
    out.row_span = cell.row_span;
    return out;
}

// Where cells spanning rows cover the rows below them: first column to the
// column and row past the covered block, and the last row any of them
// covers. A block stays in the map after its last row, where it no longer
// covers anything; the map is emptied once every block has ended. At most
// one block per row-cell limit is tracked, so a hostile sheet cannot make
// every row look through millions of them.
struct RowSpanCover {
    std::uint64_t end_column = 0;
    std::uint64_t end_row = 0;
};

struct RowSpanCovers {
    std::map<std::uint64_t, RowSpanCover> by_column;
    std::uint64_t end_row = 0;
};

void add_cover(RowSpanCovers& covers, std::uint64_t column, RowSpanCover cover) {
    if (covers.by_column.size() >= limits::ods_max_row_cells && !covers.by_column.contains(column))
        return;
    covers.by_column[column] = cover;
    covers.end_row = std::max(covers.end_row, cover.end_row);
}

bool covered_from_above(const RowSpanCovers& covers, std::uint64_t column, std::uint64_t row) {
    auto it = covers.by_column.upper_bound(column);
    if (it == covers.by_column.begin())
        return false;
    --it;
    return column < it->second.end_column && row < it->second.end_row;
}

// One cell of a sheet's table row as laid out: the stored cell it shows, or
// none for an empty cell filling a column.
struct PlacedCell {
    std::optional<OdsCellView> cell = std::nullopt;
};

// One table row of a sheet (row `index`, counting copies) into `out`: empty
// cells fill the columns between cells, from column A, except the columns a
// spanning cell owns, in its own row or, spanning rows, in the rows below; a
// consumer that lays cells out by their spans then finds every value in its
// sheet column. With `places`, the first copy of each cell that carries
// comments is placed there.
void sheet_table_row(const OdsSheet& sheet, const OdsRow& row, std::uint64_t index, RowSpanCovers& covers,
                     std::vector<OdsCommentPlace>* places, std::vector<PlacedCell>& out) {
    out.clear();
    std::uint64_t next_column = 0;
    const OdsCell* last_placed = nullptr;
    for_each_cell_copy(sheet, row, [&](std::uint64_t column, const OdsCell& stored, const OdsCellView& cell) {
        const std::uint64_t gap_end = next_column + bounded_gap(next_column, column);
        for (std::uint64_t c = next_column; c < gap_end; ++c)
            if (!covered_from_above(covers, c, index))
                out.emplace_back();
        if (places && !cell.comments->empty() && last_placed != &stored) {
            places->push_back(OdsCommentPlace{cell.comments, index, out.size()});
            last_placed = &stored;
        }
        out.push_back(PlacedCell{cell});
        const std::uint64_t end_column = core::saturating_add(column, std::max<std::uint64_t>(cell.col_span, 1));
        if (cell.row_span > 1)
            add_cover(covers, column, RowSpanCover{end_column, core::saturating_add(index, cell.row_span)});
        next_column = std::max(next_column, end_column);
    });
}

// Lays out the rows of a sheet's table, each with its sheet row, handing
// them to `emit`: `row(source_row, cells)` for a row laid out, and
// `repeat_row(source_row)` for a copy of the row before it. Rows are placed
// by their sheet rows, so a span from above covers the rows it really
// covers even where the rows between are empty and not stored; short runs
// of such rows stay in the table as rows without cells, at most
// limits::ods_max_rows of them in a sheet. Comments are placed in the first
// copy of their row only, by the row's position in the table.
template <class Emit>
core::Result<void> lay_out_sheet(const OdsSheet& sheet, std::vector<OdsCommentPlace>* places, Emit& emit) {
    RowSpanCovers covers;
    std::uint64_t empty_rows_left = limits::ods_max_rows;
    std::uint64_t previous_source = 0;  // the last row's source row, 0 before the first
    std::uint64_t row_count = 0;
    std::vector<PlacedCell> cells;
    for (const OdsRow& row : sheet.rows) {
        if (row_count > 0) {
            const std::uint64_t previous = previous_source - 1;
            std::uint64_t kept = core::kept_empty_rows(previous, row.first_row, limits::ods_max_kept_empty_rows);
            kept = std::min(kept, empty_rows_left);
            empty_rows_left -= kept;
            for (std::uint64_t k = 1; k <= kept; ++k) {
                ZARN_TRY(emit.row(previous + k + 1, std::span<const PlacedCell>()));
                ++row_count;
            }
        }
        bool previous_covered = true;
        for (std::uint64_t copy = 0; copy < row.repeat; ++copy) {
            const std::uint64_t index = core::saturating_add(row.first_row, copy);
            if (index >= covers.end_row)
                covers.by_column.clear();
            // Copies of a row under no span from above are alike.
            const bool covered = index < covers.end_row;
            previous_source = core::saturating_add(index, 1);
            if (copy > 0 && !covered && !previous_covered) {
                ZARN_TRY(emit.repeat_row(previous_source));
            } else {
                const std::size_t placed = places ? places->size() : 0;
                sheet_table_row(sheet, row, index, covers, copy == 0 ? places : nullptr, cells);
                ZARN_TRY(emit.row(previous_source, std::span<const PlacedCell>(cells)));
                for (std::size_t k = placed; places && k < places->size(); ++k)
                    (*places)[k].row = row_count;
            }
            ++row_count;
            previous_covered = covered || index + 1 < covers.end_row;
        }
    }
    return {};
}

// Lays a sheet's table out as PageTable rows.
struct PageRowsEmit {
    std::vector<core::PageTableRow> rows;
    core::Result<void> row(std::uint64_t source_row, std::span<const PlacedCell> cells) {
        core::PageTableRow& out = rows.emplace_back();
        out.source_row = source_row;
        out.cells.reserve(cells.size());
        for (const PlacedCell& placed : cells) {
            core::PageTableCell& cell = out.cells.emplace_back();
            if (placed.cell) {
                cell.text = std::string(placed.cell->text);
                cell.col_span = placed.cell->col_span;
                cell.row_span = placed.cell->row_span;
            }
        }
        return {};
    }
    core::Result<void> repeat_row(std::uint64_t source_row) {
        rows.push_back(rows.back());
        rows.back().source_row = source_row;
        return {};
    }
};

std::vector<core::PageTable> tables_of_sheet(const OdsSheet& sheet, std::vector<OdsCommentPlace>* places) {
    if (sheet.rows.empty())
        return {};
    PageRowsEmit emit;
    (void)lay_out_sheet(sheet, places, emit);  // this emitter never fails
    core::fit_row_spans(std::span<core::PageTableRow>(emit.rows));
    std::vector<core::PageTable> tables;
    tables.push_back(core::page_table_from_rows(std::move(emit.rows), std::nullopt));
    return tables;
}

// Lays a sheet's table out straight into its compact form, numbering its
// nodes as push_table_blocks numbers a PageTable's: the row, then each
// cell, its paragraph and its text.
struct SheetCellsEmit {
    core::Document& document;
    core::SheetCells cells;
    core::SheetCellsBuilder builder{cells};
    std::uint64_t widest = 0;

    core::Result<void> add(const std::optional<OdsCellView>& cell) {
        ZARN_TRY_ASSIGN(core::NodeId cell_id, core::alloc_node_id(document));
        ZARN_TRY_ASSIGN(core::NodeId paragraph_id, core::alloc_node_id(document));
        ZARN_TRY_ASSIGN(core::NodeId text_id, core::alloc_node_id(document));
        const std::string_view text = cell ? cell->text : std::string_view();
        const std::uint64_t col_span = cell ? cell->col_span : 1;
        const std::uint64_t row_span = cell ? cell->row_span : 1;
        if (paragraph_id == cell_id + 1 && text_id == cell_id + 2) {
            builder.add_text(cell_id, core::SheetCellShape::ParagraphText, text, col_span, row_span);
            return {};
        }
        // Another thread took identifiers between them: the cell keeps the
        // ones it got.
        core::ParagraphBlock paragraph{paragraph_id, {}};
        paragraph.content.push_back(core::Inline{core::TextInline{text_id, std::string(text), {}}});
        core::TableCell whole{cell_id, {}, col_span, row_span, std::nullopt};
        whole.content.push_back(core::Block{std::move(paragraph)});
        builder.add_whole(std::move(whole));
        return {};
    }
    void end_row(core::NodeId row_id, std::uint64_t source_row, std::uint64_t width) {
        builder.end_row(row_id, source_row);
        widest = std::max(widest, width);
    }
    core::Result<void> row(std::uint64_t source_row, std::span<const PlacedCell> placed) {
        ZARN_TRY_ASSIGN(core::NodeId row_id, core::alloc_node_id(document));
        std::uint64_t width = 0;
        for (const PlacedCell& cell : placed) {
            ZARN_TRY(add(cell.cell));
            width = core::saturating_add(width, cell.cell ? cell.cell->col_span : 1);
        }
        last.assign(placed.begin(), placed.end());
        end_row(row_id, source_row, width);
        return {};
    }
    core::Result<void> repeat_row(std::uint64_t source_row) {
        ZARN_TRY_ASSIGN(core::NodeId row_id, core::alloc_node_id(document));
        std::uint64_t width = 0;
        for (const PlacedCell& cell : last) {
            ZARN_TRY(add(cell.cell));
            width = core::saturating_add(width, cell.cell ? cell.cell->col_span : 1);
        }
        end_row(row_id, source_row, width);
        return {};
    }

    std::vector<PlacedCell> last = {};  // the cells of the last row laid out
};

std::string text_of_slide(const OdpSlide& slide) {
    std::string out;
    bool first = true;
    for (const OdpParagraph& paragraph : slide.paragraphs) {
        if (paragraph.text.empty())
            continue;
        start_line(out, first);
        out += paragraph.text;
    }
    if (slide.notes && !slide.notes->empty()) {
        start_line(out, first);
        out += *slide.notes;
    }
    return out;
}

core::TextLine one_span_line(const std::string& text, std::uint64_t number) {
    core::TextLine line;
    line.spans.push_back(ordinal_span(text, 0, double(number)));
    line.baseline = double(number);
    return line;
}

// Each paragraph keeps its index as its line number, empty ones included;
// the notes come after the last paragraph's number.
std::vector<core::TextLine> lines_of_slide(const OdpSlide& slide) {
    std::vector<core::TextLine> lines;
    for (std::uint64_t index = 0; index < slide.paragraphs.size(); ++index)
        if (!slide.paragraphs[index].text.empty())
            lines.push_back(one_span_line(slide.paragraphs[index].text, index));
    if (slide.notes && !slide.notes->empty())
        lines.push_back(one_span_line(*slide.notes, slide.paragraphs.size()));
    return lines;
}

}  // namespace

core::PageTable odt_page_table(const OdtTable& table) {
    std::vector<core::PageTableRow> rows;
    rows.reserve(table.rows.size());
    for (const OdtRow& row : table.rows) {
        core::PageTableRow& out = rows.emplace_back();
        out.is_header = rows.size() <= table.header_row_count;
        out.cells.reserve(row.size());
        for (const OdfCell& cell : row)
            out.cells.push_back(table_cell(cell));
    }
    return core::page_table_from_rows(std::move(rows), std::nullopt);
}

std::string odf_page_text(const OdfDocument& document, std::uint64_t index) {
    if (const auto* body = std::get_if<OdtBody>(&document.body))
        return text_of_body(*body);
    if (const auto* sheets = std::get_if<std::vector<OdsSheet>>(&document.body))
        return index < sheets->size() ? text_of_sheet((*sheets)[index]) : std::string();
    const auto& slides = std::get<std::vector<OdpSlide>>(document.body);
    return index < slides.size() ? text_of_slide(slides[index]) : std::string();
}

std::vector<core::TextLine> odf_page_lines(const OdfDocument& document, std::uint64_t index) {
    if (const auto* body = std::get_if<OdtBody>(&document.body))
        return lines_of_body(*body);
    if (const auto* sheets = std::get_if<std::vector<OdsSheet>>(&document.body))
        return index < sheets->size() ? lines_of_sheet((*sheets)[index]) : std::vector<core::TextLine>();
    const auto& slides = std::get<std::vector<OdpSlide>>(document.body);
    return index < slides.size() ? lines_of_slide(slides[index]) : std::vector<core::TextLine>();
}

std::vector<core::TextSpan> odf_page_spans(const OdfDocument& document, std::uint64_t index) {
    std::vector<core::TextLine> lines = odf_page_lines(document, index);
    std::size_t count = 0;
    for (const core::TextLine& line : lines)
        count += line.spans.size();
    std::vector<core::TextSpan> spans;
    spans.reserve(count);
    for (core::TextLine& line : lines)
        std::move(line.spans.begin(), line.spans.end(), std::back_inserter(spans));
    return spans;
}

std::vector<core::PageTable> odf_page_tables(const OdfDocument& document, std::uint64_t index) {
    if (const auto* body = std::get_if<OdtBody>(&document.body)) {
        std::vector<core::PageTable> tables;
        for (const OdtBlock& block : body->blocks)
            if (const auto* table = std::get_if<OdtTable>(&block))
                tables.push_back(odt_page_table(*table));
        return tables;
    }
    if (const auto* sheets = std::get_if<std::vector<OdsSheet>>(&document.body))
        return index < sheets->size() ? tables_of_sheet((*sheets)[index], nullptr) : std::vector<core::PageTable>();
    return {};
}

std::vector<core::PageTable> odf_sheet_tables(const OdsSheet& sheet, std::vector<OdsCommentPlace>& places) {
    return tables_of_sheet(sheet, &places);
}

core::Result<void> odf_push_sheet_table(core::Document& out, const OdsSheet& sheet,
                                        std::vector<OdsCommentPlace>& places) {
    if (sheet.rows.empty())
        return {};
    ZARN_TRY_ASSIGN(core::NodeId table_id, core::alloc_node_id(out));
    SheetCellsEmit emit{out, {}};
    ZARN_TRY(lay_out_sheet(sheet, &places, emit));
    core::fit_sheet_row_spans(emit.cells);
    core::Table table;
    table.num_columns = emit.widest;
    table.sheet = std::move(emit.cells);
    out.content.push_back(core::Block{core::TableBlock{table_id, std::move(table)}});
    return {};
}

core::DocumentMetadata odf_metadata(const OdfDocument& document) {
    core::DocumentMetadata metadata = document.metadata;
    metadata.page_count = odf_page_count(document);
    return metadata;
}

std::vector<core::PageImage> odf_page_images(const OdfDocument& document, std::uint64_t index) {
    if (std::holds_alternative<OdtBody>(document.body))
        return document.images;
    std::vector<std::string_view> hrefs;
    if (const auto* sheets = std::get_if<std::vector<OdsSheet>>(&document.body)) {
        if (index < sheets->size())
            hrefs.assign((*sheets)[index].image_refs.begin(), (*sheets)[index].image_refs.end());
    } else if (const auto* slides = std::get_if<std::vector<OdpSlide>>(&document.body)) {
        if (index < slides->size())
            for (const OdpImage& image : (*slides)[index].images)
                hrefs.push_back(image.href);
    }
    std::vector<core::PageImage> images;
    std::vector<std::size_t> taken;
    for (const std::string_view href : hrefs) {
        const auto found = document.image_of_href.find(std::string(href));
        if (found == document.image_of_href.end() ||
            std::find(taken.begin(), taken.end(), found->second) != taken.end())
            continue;
        taken.push_back(found->second);
        images.push_back(document.images[found->second]);
    }
    return images;
}

}  // namespace zarn::odf
