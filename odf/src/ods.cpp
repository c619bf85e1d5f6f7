#include "odf/src/ods.h"

#include "core/src/checked.h"
#include "core/src/document/sheet_rows.h"
#include "core/src/format.h"
#include "core/src/limits.h"
#include "odf/src/limits.h"
#include "odf/src/odf_common.h"
#include "odf/src/ods_value.h"
#include "odf/src/read_pages.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace zarn::odf {
namespace {

using containers::XmlAttribute;
using containers::XmlEndElement;
using containers::XmlEvent;
using containers::XmlStartElement;

// The default cell style of the grid columns `first` to `end - 1`.
struct OdsColumnStyle {
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    std::string name;
};

// What the whole body shares while it is read: the sink, the number styles,
// the default cell styles of the sheet's columns, the cells and text bytes
// already stored (each weighted by its row's repeat), and the two buffers
// every cell collects its text in, reused from cell to cell.
struct OdsBodyState {
    const std::shared_ptr<core::DiagnosticsSink>& sink;
    const OdsNumberStyles& number_styles;
    std::vector<OdsColumnStyle> column_styles;  // ascending columns
    std::uint64_t next_style_column = 0;
    std::uint64_t max_document_cells = 0;  // the budget for this content part's size
    std::uint64_t document_cells = 0;
    std::uint64_t document_text_bytes = 0;
    // Fields of the tables of the sheets already read: rows times width.
    std::uint64_t document_grid_cells = 0;
    bool budget_exhausted = false;
    std::string cell_text;
    std::string paragraph;
    OdfCommentBudget comment_budget{};
    std::vector<OdfComment> cell_comments;  // of the cell being read
    // The content part when the caller gives it up (else empty), where the
    // reader's offsets start in it (after a byte-order mark), and the end
    // of what was given back of it.
    std::span<std::uint8_t> releasable = {};
    std::uint64_t reader_start = 0;
    std::uint64_t released_end = 0;
};

// Bytes read past before their memory is given back: a few calls for a
// part of a hundred megabytes, none for an ordinary one.
inline constexpr std::uint64_t release_step = 4 << 20;

// Gives back the memory of the content read since the last time, from
// `viewed_end` on: the reader views the start tags of the open elements
// (their names and namespace declarations), which end there, and nothing
// of what follows once an event is done with.
void release_read_content(OdsBodyState& state, const containers::XmlReader& reader, std::uint64_t viewed_end) {
    if (state.releasable.empty())
        return;
    const std::uint64_t from = std::max(state.released_end, state.reader_start + viewed_end);
    const std::uint64_t to = std::min<std::uint64_t>(state.reader_start + reader.position(), state.releasable.size());
    if (to <= from || to - from < release_step)
        return;
    release_read_pages(state.releasable.subspan(from, to - from));
    state.released_end = to;
}

// The table a sheet's stored rows will make, as far as it is read: the
// writers give every row of a table as many fields as its widest row has
// (up to the table column limit), the kept empty rows between stored rows
// included, so a single wide row makes every other row as wide.
struct OdsSheetGrid {
    std::uint64_t rows = 0;   // table rows, copies and kept empty rows counted
    std::uint64_t width = 0;  // fields of the widest row, at most the table column limit
    std::uint64_t last_row = 0;  // sheet row of the last stored copy
    std::uint64_t empty_rows_left = limits::ods_max_rows;
};

// A row being read: its grid column and the room its repeat takes.
struct OdsRowState {
    OdsRow row;
    // Copies of this row that would be stored: its repeat, cut to the room
    // left in the sheet. Each stored cell costs this many times its copies.
    std::uint64_t stored_repeat = 0;
    std::uint64_t stored_cells = 0;  // copies in `row.cells`
    std::uint64_t column = 0;        // grid column of the next cell
    std::uint64_t stored_end = 0;    // grid column after the last stored copy
    bool has_text_cell = false;
    std::vector<OdfComment> unstored_comments;  // of this row's cells that are not stored
    std::optional<std::string> default_style;  // of the row's cells
    // The sheet's text and details before this row's cells: a row that is
    // not stored gives them back.
    std::size_t text_mark = 0;
    std::size_t detail_mark = 0;
};

// Every warning of the body tells of cells, rows, sheets or pictures a
// limit left out.
void warn(const OdsBodyState& state, std::string message) {
    if (state.sink)
        state.sink->warning(odf_limit_warning(message));
}

// Stops the storing of cells, with the one warning of the document:
// whatever follows could not be stored either, so reading goes on without
// storing cells.
void exhaust_budget(OdsBodyState& state) {
    if (state.budget_exhausted)
        return;
    state.budget_exhausted = true;
    warn(state, core::format("cell budget ({} cells, {} bytes of text) exceeded, stopping expansion",
                      state.max_document_cells, limits::ods_max_document_text_bytes));
}

// Records the default cell style of the table:table-column whose start
// `column` was just read. Columns past the widest row stored, and runs past
// that many, are not recorded.
void record_column_style(const XmlStartElement& column, OdsBodyState& state) {
    const std::uint64_t first = state.next_style_column;
    const std::uint64_t repeat = odf_count_attribute(column.attributes, "number-columns-repeated");
    state.next_style_column = core::saturating_add(first, repeat);
    const auto name = containers::attr_value(column.attributes, "default-cell-style-name");
    if (!name || first >= limits::ods_max_row_cells || state.column_styles.size() >= limits::ods_max_row_cells)
        return;
    state.column_styles.push_back(OdsColumnStyle{first, state.next_style_column, std::string(*name)});
}

// How the cell that starts with `attributes` in grid column `column` shows
// its number: its own style, else its row's default, else its column's.
// Only typed numbers, dates and times look their style up.
std::optional<core::NumberDisplay> cell_number_display(std::span<const XmlAttribute> attributes,
                                                       std::uint64_t column, const OdsRowState& row,
                                                       const OdsBodyState& state) {
    const auto type = containers::attr_value(attributes, "value-type");
    if (!type || *type == "string" || *type == "boolean")
        return std::nullopt;
    if (const auto own = containers::attr_value(attributes, "style-name"))
        return ods_cell_number_display(state.number_styles, *own);
    if (row.default_style)
        return ods_cell_number_display(state.number_styles, *row.default_style);
    const auto& columns = state.column_styles;
    auto after = std::upper_bound(columns.begin(), columns.end(), column,
                                  [](std::uint64_t c, const OdsColumnStyle& style) { return c < style.first; });
    if (after == columns.begin() || column >= std::prev(after)->end)
        return std::nullopt;
    return ods_cell_number_display(state.number_styles, std::prev(after)->name);
}

// Appends while the buffer is within `cap`: text past what the document's
// text budget could ever store is not worth collecting.
void append_bounded(std::string& buffer, std::string_view text, std::uint64_t cap) {
    if (buffer.size() <= cap)
        buffer.append(text);
}

void finish_paragraph(OdsBodyState& state, std::uint64_t cap) {
    if (state.paragraph.empty())
        return;
    if (!state.cell_text.empty())
        append_bounded(state.cell_text, "\n", cap);
    append_bounded(state.cell_text, state.paragraph, cap);
    state.paragraph.clear();
}

// The text of the cell whose start was just read, into `state.cell_text`:
// its paragraphs joined with "\n", the blanks between them included, spaces,
// tabs and line breaks kept. Comments inside the cell go to
// `state.cell_comments`, whatever `collect` says; their text is not the
// cell's. With `collect` false the cell is only walked to its end and the
// text buffers are left as they are.
core::Result<void> collect_cell_text(containers::XmlReader& reader, OdsBodyState& state, bool collect) {
    state.cell_comments.clear();
    if (collect) {
        state.cell_text.clear();
        state.paragraph.clear();
    }
    const std::uint64_t cap = limits::ods_max_document_text_bytes - state.document_text_bytes;
    std::uint64_t depth = 1;
    for (;;) {
        ZARN_TRY_ASSIGN(XmlEvent event, odf_event_with_context(containers::next_event(reader),
                                                               "collecting cell text"));
        if (const auto* start = std::get_if<XmlStartElement>(&event.value)) {
            if (is_annotation(*start)) {
                ZARN_TRY_ASSIGN(std::optional<OdfComment> comment,
                                read_odf_annotation(reader, state.comment_budget, state.sink));
                if (comment)
                    state.cell_comments.push_back(std::move(*comment));
                continue;
            }
            ++depth;
            if (!collect || start->namespace_uri != text_ns)
                continue;
            if (start->name == "p") {
                finish_paragraph(state, cap);
            } else if (start->name == "s") {
                const std::uint64_t count = std::min(odf_count_attribute(start->attributes, "c"),
                                                     limits::odt_max_spaces);
                if (state.paragraph.size() <= cap)
                    state.paragraph.append(count, ' ');
            } else if (start->name == "tab") {
                append_bounded(state.paragraph, "\t", cap);
            } else if (start->name == "line-break") {
                append_bounded(state.paragraph, "\n", cap);
            }
        } else if (std::holds_alternative<XmlEndElement>(event.value)) {
            if (depth == 1)
                break;
            --depth;
        } else if (const auto* text = std::get_if<containers::XmlText>(&event.value)) {
            if (collect)
                append_bounded(state.paragraph, text->text, cap);
        } else if (const auto* cdata = std::get_if<containers::XmlCData>(&event.value)) {
            if (collect)
                append_bounded(state.paragraph, cdata->text, cap);
        } else {
            break;  // end of input
        }
    }
    if (collect)
        finish_paragraph(state, cap);
    return {};
}

// How many of `copies` copies of a cell of `text_bytes` bytes, in a row
// stored `row_repeat` times, still fit in the document's budget. The `gap`
// empty columns before the cell count as cells too: the page text and
// tables fill them with empty fields, so a cell far to the right costs what
// its padding costs.
std::uint64_t copies_within_budget(const OdsBodyState& state, std::uint64_t copies, std::uint64_t row_repeat,
                                   std::uint64_t text_bytes, std::uint64_t gap) {
    if (row_repeat == 0)
        return copies;
    std::uint64_t cells_left = state.max_document_cells - state.document_cells;
    const auto gap_cells = core::checked_mul(row_repeat, gap);
    if (!gap_cells || *gap_cells >= cells_left)
        return 0;
    cells_left -= *gap_cells;
    std::uint64_t fit = std::min(copies, cells_left / row_repeat);
    const auto bytes_per_copy = core::checked_mul(row_repeat, text_bytes);
    const std::uint64_t bytes_left = limits::ods_max_document_text_bytes - state.document_text_bytes;
    if (!bytes_per_copy)
        return 0;
    if (*bytes_per_copy > 0)
        fit = std::min(fit, bytes_left / *bytes_per_copy);
    return fit;
}

// Stores a cell of `text` (its typed value or collected text) in `sheet`,
// cut to the room left in its row and in the document, with the comments
// of `state.cell_comments`; false when nothing is stored.
bool store_cell(OdsBodyState& state, OdsSheet& sheet, OdsRowState& row, std::string_view text,
                std::uint64_t first_column, std::uint64_t repeat, std::uint64_t col_span, std::uint64_t row_span) {
    if (text.empty() || repeat == 0)
        return false;
    row.has_text_cell = true;
    if (row.stored_cells >= limits::ods_max_row_cells) {
        warn(state, core::format("column limit ({}) reached, truncating", limits::ods_max_row_cells));
        return false;
    }
    if (state.budget_exhausted)
        return false;
    std::uint64_t copies = std::min(repeat, limits::ods_max_row_cells - row.stored_cells);
    const std::uint64_t gap = first_column - row.stored_end;
    std::uint64_t fit = copies_within_budget(state, copies, row.stored_repeat, text.size(), gap);
    bool rows_cut = false;
    if (fit == 0 && row.stored_cells == 0 && row.stored_repeat > 1) {
        // A row repeated past the budget keeps the copies of it that fit,
        // down the sheet, before the budget ends the reading.
        const std::uint64_t cells_left = state.max_document_cells - state.document_cells;
        const std::uint64_t bytes_left = limits::ods_max_document_text_bytes - state.document_text_bytes;
        std::uint64_t rows_fit = gap < cells_left ? cells_left / (gap + 1) : 0;
        rows_fit = std::min(rows_fit, bytes_left / text.size());
        if (rows_fit > 0 && rows_fit < row.stored_repeat) {
            row.stored_repeat = rows_fit;
            fit = copies_within_budget(state, copies, row.stored_repeat, text.size(), gap);
            rows_cut = true;
        }
    }
    if (fit < copies || rows_cut) {
        exhaust_budget(state);
        copies = fit;
    }
    if (copies == 0)
        return false;
    // Both products are within the budget, which `fit` was cut to.
    state.document_cells += row.stored_repeat * (gap + copies);
    state.document_text_bytes += row.stored_repeat * copies * text.size();
    row.stored_cells += copies;
    row.stored_end = core::saturating_add(first_column, copies);
    // The comments go with the cell (to its first copy only, so a repeated
    // cell's comment is kept once).
    ods_add_cell(sheet, row.row, OdsCellContent{text, col_span, row_span, std::move(state.cell_comments)},
                 first_column, copies);
    state.cell_comments.clear();
    return true;
}

// The comments of a cell just read that was not stored go to the row's
// unstored ones.
void keep_unstored_cell_comments(OdsBodyState& state, OdsRowState& row) {
    std::move(state.cell_comments.begin(), state.cell_comments.end(), std::back_inserter(row.unstored_comments));
    state.cell_comments.clear();
}

// The cell whose start `start` was just read, up to its end.
core::Result<void> parse_cell(containers::XmlReader& reader, const XmlStartElement& start, OdsBodyState& state,
                              OdsSheet& sheet, OdsRowState& row) {
    const std::uint64_t repeat = odf_count_attribute(start.attributes, "number-columns-repeated");
    const std::uint64_t col_span = odf_count_attribute(start.attributes, "number-columns-spanned");
    const std::uint64_t row_span = odf_count_attribute(start.attributes, "number-rows-spanned");
    // The typed value views the start tag, which the next event replaces,
    // so its text is made in the cell's text buffer before the cell is
    // walked.
    const std::uint64_t first_column = row.column;
    const bool typed = ods_typed_cell_text(start.attributes,
                                           cell_number_display(start.attributes, first_column, row, state),
                                           state.cell_text);
    row.column = core::saturating_add(row.column, repeat);

    ZARN_TRY(collect_cell_text(reader, state, !typed));
    if (!store_cell(state, sheet, row, state.cell_text, first_column, repeat, col_span, row_span))
        keep_unstored_cell_comments(state, row);
    return {};
}

enum class RowOutcome { Continue, EndSheet };

// The fields the table row of `row` takes, at most the table column limit:
// the empty fields of the gaps before its cells and the columns each copy
// spans. Spans from the rows above, which take fields away, are not
// counted, so this is an upper bound.
std::uint64_t row_fields(const OdsSheet& sheet, const OdsRow& row) {
    std::uint64_t fields = 0;
    std::uint64_t next_column = 0;
    for (const OdsCell& cell : row.cells) {
        const std::uint64_t span = std::max<std::uint64_t>(ods_cell_view(sheet, cell).col_span, 1);
        if (cell.column > next_column)
            fields = core::saturating_add(fields, std::min(cell.column - next_column, limits::ods_max_row_cells));
        fields = core::saturating_add(fields, core::checked_mul(cell.repeat, span).value_or(UINT64_MAX));
        next_column = std::max(next_column, core::saturating_add(cell.column + (cell.repeat - 1), span));
    }
    return std::min(fields, core::limits::max_table_columns);
}

// How many of the `repeat` copies of `row`, first at sheet row
// `first_row`, the sheet's table can take within the document's grid
// budget, counting the empty rows kept before them and the fields every
// row of the table gets when this row widens it; updates `grid` for them.
std::uint64_t rows_within_grid(OdsBodyState& state, OdsSheetGrid& grid, const OdsSheet& sheet, const OdsRow& row,
                               std::uint64_t first_row, std::uint64_t repeat) {
    std::uint64_t kept = 0;
    if (grid.rows > 0)
        kept = std::min(core::kept_empty_rows(grid.last_row, first_row, limits::ods_max_kept_empty_rows),
                        grid.empty_rows_left);
    const std::uint64_t width = std::max(grid.width, row_fields(sheet, row));
    const std::uint64_t rows_left = (limits::ods_max_document_grid_cells - state.document_grid_cells) / width;
    const std::uint64_t rows_before = grid.rows + kept;
    const std::uint64_t fit = rows_left > rows_before ? std::min(repeat, rows_left - rows_before) : 0;
    if (fit == 0)
        return 0;
    grid.empty_rows_left -= kept;
    grid.rows = rows_before + fit;
    grid.width = width;
    grid.last_row = core::saturating_add(first_row, fit - 1);
    return fit;
}

// The row's comments that stay with the sheet: those of its unstored cells
// and, when the row itself is not stored, those of its cells too, whose
// text and details the sheet then gives back.
void keep_row_comments(OdsRowState& row, OdsSheet& sheet, bool row_stored) {
    std::vector<OdfComment>& target = sheet.comments;
    if (!row_stored) {
        for (std::size_t k = row.detail_mark; k < sheet.details.size(); ++k) {
            std::vector<OdfComment>& comments = sheet.details[k].comments;
            std::move(comments.begin(), comments.end(), std::back_inserter(target));
        }
        sheet.details.resize(row.detail_mark);
        sheet.text.resize(row.text_mark);
    }
    std::move(row.unstored_comments.begin(), row.unstored_comments.end(), std::back_inserter(target));
}

// The row whose start `start` was just read, up to its end, appended to
// `sheet` as one record carrying its repeat.
core::Result<RowOutcome> parse_row(containers::XmlReader& reader, const XmlStartElement& start, OdsBodyState& state,
                                   OdsSheet& sheet, OdsSheetGrid& grid, std::uint64_t& sheet_rows,
                                   std::uint64_t& next_row) {
    const std::uint64_t repeat = odf_count_attribute(start.attributes, "number-rows-repeated");
    // Every row takes its place in the sheet, stored or not, so that a stored
    // row knows its sheet row.
    const std::uint64_t first_row = next_row;
    next_row = core::saturating_add(next_row, repeat);
    OdsRowState row;
    if (const auto style = containers::attr_value(start.attributes, "default-cell-style-name"))
        row.default_style = std::string(*style);
    row.stored_repeat = std::min(repeat, limits::ods_max_rows - sheet_rows);
    row.text_mark = sheet.text.size();
    row.detail_mark = sheet.details.size();
    std::uint64_t depth = 1;
    for (;;) {
        ZARN_TRY_ASSIGN(XmlEvent event, odf_event_with_context(containers::next_element(reader), "parsing ODS row"));
        if (const auto* element = std::get_if<XmlStartElement>(&event.value)) {
            if (is_element(*element, table_ns, "covered-table-cell")) {
                // A covered cell stores nothing but still takes its columns;
                // a comment in it is kept with the sheet.
                row.column = core::saturating_add(
                    row.column, odf_count_attribute(element->attributes, "number-columns-repeated"));
                ZARN_TRY(collect_cell_text(reader, state, false));
                keep_unstored_cell_comments(state, row);
            } else if (is_element(*element, table_ns, "table-cell")) {
                ZARN_TRY(parse_cell(reader, *element, state, sheet, row));
            } else {
                ++depth;
            }
        } else if (std::holds_alternative<XmlEndElement>(event.value)) {
            if (depth == 1)
                break;
            --depth;
        } else if (std::holds_alternative<containers::XmlEof>(event.value)) {
            break;
        }
    }

    // Rows without text, however often repeated, cost nothing.
    if (!row.has_text_cell || repeat == 0) {
        keep_row_comments(row, sheet, false);
        return RowOutcome::Continue;
    }
    if (sheet_rows >= limits::ods_max_rows) {
        warn(state, core::format("row limit ({}) reached, truncating", limits::ods_max_rows));
        keep_row_comments(row, sheet, false);
        return RowOutcome::EndSheet;
    }
    // A row whose text cells fell outside the cell budget stores nothing.
    if (row.row.cells.empty()) {
        keep_row_comments(row, sheet, false);
        return RowOutcome::Continue;
    }
    // A row the sheet's table cannot take, or takes fewer copies of, ends
    // the storing of cells like any other budget.
    const std::uint64_t copies = rows_within_grid(state, grid, sheet, row.row, first_row, row.stored_repeat);
    if (copies < row.stored_repeat)
        exhaust_budget(state);
    if (copies == 0) {
        keep_row_comments(row, sheet, false);
        return RowOutcome::Continue;
    }
    row.stored_repeat = copies;
    keep_row_comments(row, sheet, true);
    row.row.repeat = row.stored_repeat;
    row.row.first_row = first_row;
    sheet_rows += row.stored_repeat;
    // A row's cells grew by doubling; a sheet of a million cells would keep
    // the slack of every row.
    row.row.cells.shrink_to_fit();
    sheet.rows.push_back(std::move(row.row));
    return RowOutcome::Continue;
}

// The table:name attribute of a sheet's start, by namespace whatever its
// prefix; empty when absent.
std::string sheet_name(const XmlStartElement& start) {
    for (const containers::XmlAttribute& attribute : start.attributes)
        if (attribute.namespace_uri == table_ns && attribute.name == "name")
            return std::string(attribute.value);
    return {};
}

// A picture of the sheet's drawings (table:shapes); pictures anchored in a
// cell are read with the cell's text and not kept.
void add_sheet_image(const XmlStartElement& element, OdsBodyState& state, OdsSheet& sheet, bool& limit_warned) {
    const auto href = containers::attr_value(element.attributes, "href");
    if (!href || href->empty())
        return;
    if (sheet.image_refs.size() >= limits::ods_max_sheet_images) {
        if (!limit_warned)
            warn(state, core::format("sheet image limit ({}) exceeded, skipping remaining images",
                              limits::ods_max_sheet_images));
        limit_warned = true;
        return;
    }
    sheet.image_refs.emplace_back(*href);
}

// The sheet whose `table:table` start was just read; `grid` tells the
// table its stored rows make.
core::Result<OdsSheet> parse_sheet(containers::XmlReader& reader, const XmlStartElement& start,
                                   OdsBodyState& state, OdsSheetGrid& grid) {
    OdsSheet sheet;
    sheet.name = sheet_name(start);
    std::uint64_t sheet_rows = 0;
    std::uint64_t next_row = 0;
    bool image_limit_warned = false;
    std::uint64_t depth = 1;
    state.column_styles.clear();
    state.next_style_column = 0;
    // Where the start tags of the open elements end: the sheet's and those
    // of the elements open inside it, innermost last.
    const std::uint64_t sheet_tag_end = reader.position();
    std::vector<std::uint64_t> open_tag_ends;
    for (;;) {
        ZARN_TRY_ASSIGN(XmlEvent event,
                        odf_event_with_context(containers::next_element(reader), "parsing ODS sheet"));
        if (const auto* start = std::get_if<XmlStartElement>(&event.value)) {
            // Rows sit directly in the sheet or in header-row and row-group
            // elements at any depth; so do columns in theirs.
            if (is_element(*start, draw_ns, "image")) {
                add_sheet_image(*start, state, sheet, image_limit_warned);
                ++depth;
                open_tag_ends.push_back(reader.position());
                continue;
            }
            if (!is_element(*start, table_ns, "table-row")) {
                if (is_element(*start, table_ns, "table-column") && !state.number_styles.cell_styles.empty())
                    record_column_style(*start, state);
                ++depth;
                open_tag_ends.push_back(reader.position());
                continue;
            }
            ZARN_TRY_ASSIGN(RowOutcome outcome, parse_row(reader, *start, state, sheet, grid, sheet_rows, next_row));
            if (outcome == RowOutcome::EndSheet)
                return sheet;
            release_read_content(state, reader, open_tag_ends.empty() ? sheet_tag_end : open_tag_ends.back());
        } else if (std::holds_alternative<XmlEndElement>(event.value)) {
            if (depth == 1)
                return sheet;
            --depth;
            if (!open_tag_ends.empty())
                open_tag_ends.pop_back();
        } else if (std::holds_alternative<containers::XmlEof>(event.value)) {
            return sheet;
        }
    }
}

}  // namespace

OdsCellView ods_cell_view(const OdsSheet& sheet, const OdsCell& cell) {
    static const std::vector<OdfComment> no_comments;
    OdsCellView view;
    view.text = std::string_view(sheet.text).substr(std::min<std::size_t>(cell.text_offset, sheet.text.size()),
                                                    cell.text_length);
    view.comments = &no_comments;
    if (cell.detail > 0 && cell.detail <= sheet.details.size()) {
        const OdsCellDetail& detail = sheet.details[cell.detail - 1];
        view.col_span = detail.col_span;
        view.row_span = detail.row_span;
        view.comments = &detail.comments;
    }
    return view;
}

// Offsets into a sheet's text fit 32 bits as long as the document's text does.
static_assert(limits::ods_max_document_text_bytes < UINT32_MAX);

void ods_add_cell(OdsSheet& sheet, OdsRow& row, OdsCellContent content, std::uint64_t column, std::uint64_t repeat) {
    OdsCell cell;
    cell.column = column;
    cell.repeat = static_cast<std::uint32_t>(std::min(repeat, limits::ods_max_row_cells));
    cell.text_offset = static_cast<std::uint32_t>(std::min<std::size_t>(sheet.text.size(), UINT32_MAX));
    cell.text_length = static_cast<std::uint32_t>(std::min<std::size_t>(content.text.size(), UINT32_MAX));
    sheet.text.append(content.text.substr(0, cell.text_length));
    if (content.col_span != 1 || content.row_span != 1 || !content.comments.empty()) {
        sheet.details.push_back(OdsCellDetail{content.col_span, content.row_span, std::move(content.comments)});
        cell.detail = static_cast<std::uint32_t>(sheet.details.size());
    }
    row.cells.push_back(cell);
}

std::uint64_t ods_document_cell_budget(std::uint64_t content_bytes) {
    const auto scaled = core::checked_mul(content_bytes, limits::ods_cells_per_content_byte);
    return std::clamp(scaled.value_or(limits::ods_max_document_cells), limits::ods_min_document_cells,
                      limits::ods_max_document_cells);
}

namespace {

core::Result<std::vector<OdsSheet>> read_ods_body(std::span<const std::uint8_t> content,
                                                  std::span<std::uint8_t> releasable,
                                                  const OdsNumberStyles& number_styles,
                                                  const std::shared_ptr<core::DiagnosticsSink>& sink) {
    auto created = containers::xml_reader_new(content);
    if (!created.ok())
        return core::Failure{odf_error_context(containers::container_error_to_error(std::move(created).error()),
                                               "initializing XML parser for ODS body")};
    containers::XmlReader& reader = created.value();
    OdsBodyState state{sink, number_styles, {}, 0, ods_document_cell_budget(content.size()), 0, 0, 0, false, {}, {}, {},
                       {}};
    state.releasable = releasable;
    // The reader counts its offsets after a byte-order mark.
    constexpr std::uint8_t bom[] = {0xEF, 0xBB, 0xBF};
    if (content.size() >= 3 && std::equal(content.begin(), content.begin() + 3, bom))
        state.reader_start = 3;
    std::vector<OdsSheet> sheets;
    bool inside = false;
    for (;;) {
        ZARN_TRY_ASSIGN(XmlEvent event, odf_event_with_context(containers::next_element(reader), "parsing ODS body"));
        if (const auto* start = std::get_if<XmlStartElement>(&event.value)) {
            if (is_element(*start, office_ns, "spreadsheet")) {
                inside = true;
            } else if (inside && is_element(*start, table_ns, "table")) {
                if (sheets.size() >= limits::ods_max_sheets) {
                    warn(state, core::format("sheet limit ({}) exceeded, truncating",
                                                             limits::ods_max_sheets));
                    ZARN_TRY(odf_skip_element(reader));
                    continue;
                }
                OdsSheetGrid grid;
                ZARN_TRY_ASSIGN(OdsSheet sheet, parse_sheet(reader, *start, state, grid));
                // Within the budget: rows_within_grid took no more rows than fit.
                state.document_grid_cells += grid.rows * grid.width;
                sheets.push_back(std::move(sheet));
            }
        } else if (const auto* end = std::get_if<XmlEndElement>(&event.value)) {
            if (is_element(*end, office_ns, "spreadsheet"))
                inside = false;
        } else if (std::holds_alternative<containers::XmlEof>(event.value)) {
            return sheets;
        }
    }
}

}  // namespace

core::Result<std::vector<OdsSheet>> parse_ods_body(std::span<const std::uint8_t> content,
                                                   const OdsNumberStyles& number_styles,
                                                   const std::shared_ptr<core::DiagnosticsSink>& sink) {
    return read_ods_body(content, {}, number_styles, sink);
}

core::Result<std::vector<OdsSheet>> parse_ods_body_releasing(std::span<std::uint8_t> content,
                                                             const OdsNumberStyles& number_styles,
                                                             const std::shared_ptr<core::DiagnosticsSink>& sink) {
    return read_ods_body(content, content, number_styles, sink);
}

}  // namespace zarn::odf
