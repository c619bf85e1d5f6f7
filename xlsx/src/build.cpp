#include "xlsx/src/build.h"

#include "core/src/checked.h"
#include "core/src/document/block_text.h"
#include "core/src/document/builders.h"
#include "core/src/document/image_assets.h"
#include "core/src/document/keywords.h"
#include "core/src/document/page_assign.h"
#include "core/src/document/sheet_rows.h"
#include "core/src/document/sheet_table.h"
#include "core/src/format.h"
#include "core/src/limits.h"
#include "xlsx/src/limits.h"
#include "xlsx/src/page.h"
#include "xlsx/src/xlsx_common.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace zarn::xlsx {

namespace {

// Link targets by xlsx_cell_key; the texts view the sheet's relationships.
using LinkTargets = std::unordered_map<std::uint64_t, std::string_view>;

// What one sheet's cells are built with.
struct SheetBuild {
    core::Document& out;
    core::SeenUrls& seen_urls;
    const XlsxSheetView& view;
    const XlsxMergeIndex& index;
    const LinkTargets& links;
    bool presentation;  // whether the styling overlays are wanted
};

// What a cell format gives a cell, each only when every index on the way is
// in range.
struct CellFormat {
    const XlsxFont* font = nullptr;
    std::optional<core::Color> fill;
    std::optional<core::Alignment> alignment;
};

core::Result<core::NodeId> allocate_id(const core::Document& out, const char* context) {
    auto id = core::alloc_node_id(out);
    if (!id.ok())
        return std::move(id).error().with_context(context);
    return id;
}

LinkTargets hyperlink_targets(const XlsxSheetView& view, core::DiagnosticsSink& sink) {
    LinkTargets targets;
    auto rels = xlsx_hyperlink_rels(view.sheet_rels);
    for (const XlsxHyperlink& link : view.sheet->hyperlinks) {
        auto found = rels.find(link.rel_id);
        if (found == rels.end()) {
            sink.warning(xlsx_warning(
                "XlsxUnresolvedHyperlink",
                core::format("hyperlink r:id '{}' at ({},{}) not found in sheet relationships", link.rel_id, link.row,
                             link.col)));
            continue;
        }
        // No cell lies outside the grid, so such a link could never be used.
        if (link.row > max_row_index || link.col > max_col_index)
            continue;
        targets.insert_or_assign(xlsx_cell_key(link.row, link.col), std::string_view(found->second->target));
    }
    return targets;
}

// The alignment is read only for the presentation layer.
CellFormat cell_format(const XlsxStyles& styles, std::optional<std::uint32_t> style, bool presentation) {
    CellFormat format;
    if (!style)
        return format;
    std::size_t i = *style;
    if (i < styles.xf_font_ids.size() && styles.xf_font_ids[i] < styles.fonts.size())
        format.font = &styles.fonts[styles.xf_font_ids[i]];
    if (i < styles.xf_fill_ids.size() && styles.xf_fill_ids[i] < styles.fills.size())
        format.fill = styles.fills[styles.xf_fill_ids[i]];
    if (presentation && i < styles.xf_horizontal.size() && styles.xf_horizontal[i])
        format.alignment = core::parse_alignment(*styles.xf_horizontal[i]);
    return format;
}

// The styling every inline of the cell gets, when the font or the fill
// states anything of it.
std::optional<core::TextStyling> cell_styling(const CellFormat& format) {
    core::TextStyling styling;
    if (format.font) {
        styling.font_name = format.font->name;
        styling.font_size = format.font->size;
        styling.color = format.font->color;
    }
    styling.background_color = format.fill;
    if (!styling.font_name && !styling.font_size && !styling.color && !styling.background_color)
        return std::nullopt;
    return styling;
}

const RichString* rich_string(const SheetBuild& build, const XlsxCell& cell) {
    if (cell.sst_index == no_xlsx_index || cell.sst_index >= build.view.shared_strings.size())
        return nullptr;
    return std::get_if<RichString>(&build.view.shared_strings[cell.sst_index]);
}

core::Result<void> push_text(core::Document& out, std::vector<core::Inline>& inlines, std::string_view text,
                             core::TextStyle style, const char* context) {
    auto id = allocate_id(out, context);
    if (!id.ok())
        return std::move(id).error().with_context("building cell inlines");
    inlines.push_back(core::Inline{core::TextInline{id.value(), std::string(text), style}});
    return {};
}

core::Result<void> set_styling(core::Document& out, const core::Inline& node, core::TextStyling styling) {
    return core::sparse_overlay_set(core::presentation_mut(out).text_styling, core::inline_id(node),
                                    std::move(styling));
}

// The paragraph of a stored cell: its text inlines (one per non-empty run of
// a rich string), their styling, the alignment, and the link around them.
core::Result<core::Block> cell_paragraph(const SheetBuild& build, const XlsxCell& cell) {
    core::Document& out = build.out;
    CellFormat format = cell_format(*build.view.styles, cell.style_index(), build.presentation);
    std::vector<core::Inline> inlines;
    const RichString* rich = rich_string(build, cell);
    if (rich) {
        for (const RichRun& run : rich->runs) {
            if (run.text.empty())
                continue;
            core::TextStyle style{run.bold, run.italic, run.underline, run.strike, false, false};
            ZARN_TRY(push_text(out, inlines, run.text, style, "allocating rich text run node id"));
        }
    } else {
        core::TextStyle style;
        if (format.font)
            style = {format.font->bold, format.font->italic, format.font->underline, format.font->strike, false, false};
        const char* context = cell.sst_index == no_xlsx_index ? "allocating plain text cell node id"
                                                              : "allocating plain SST cell node id";
        ZARN_TRY(push_text(out, inlines, cell.text, style, context));
    }
    std::optional<core::TextStyling> styling;
    if (build.presentation)
        styling = cell_styling(format);
    if (styling)
        for (const core::Inline& node : inlines)
            ZARN_TRY(set_styling(out, node, *styling));

    ZARN_TRY_ASSIGN(core::NodeId paragraph_id, allocate_id(out, "allocating paragraph node id"));
    if (format.alignment) {
        core::BlockLayout layout;
        layout.alignment = format.alignment;
        ZARN_TRY(core::sparse_overlay_set(core::presentation_mut(out).block_layout, paragraph_id, layout));
    }

    if (rich && build.presentation) {
        // The inlines are the non-empty runs in order.
        std::size_t next = 0;
        for (const RichRun& run : rich->runs) {
            if (run.text.empty())
                continue;
            const core::Inline& node = inlines[next++];
            if (!run.font_size && !run.font_name && !run.color)
                continue;
            core::TextStyling merged;
            merged.font_size = run.font_size ? run.font_size : styling ? styling->font_size : std::nullopt;
            if (run.font_name)
                merged.font_name = std::string(*run.font_name);
            else if (styling)
                merged.font_name = styling->font_name;
            merged.color = run.color ? run.color : styling ? styling->color : std::nullopt;
            merged.background_color = format.fill;
            ZARN_TRY(set_styling(out, node, std::move(merged)));
        }
    }

    auto link = build.links.empty() ? build.links.end() : build.links.find(xlsx_cell_key(cell.row, cell.col));
    if (link != build.links.end()) {
        ZARN_TRY_ASSIGN(core::NodeId link_id, allocate_id(out, "allocating hyperlink node id"));
        core::register_hyperlink(out, build.seen_urls, link->second);
        core::LinkInline wrapped{link_id, std::string(link->second), std::move(inlines)};
        inlines.clear();
        inlines.push_back(core::Inline{std::move(wrapped)});
    }
    return core::Block{core::ParagraphBlock{paragraph_id, std::move(inlines)}};
}

// A stored cell of one plain text: no rich runs and no link. It is kept in
// the compact form, numbered as cell_paragraph numbers it: the text, then
// the paragraph.
core::Result<void> add_plain_cell(const SheetBuild& build, core::SheetCellsBuilder& rows, const XlsxCell& cell,
                                  core::NodeId cell_id, const XlsxCellSpans& spans) {
    core::Document& out = build.out;
    CellFormat format = cell_format(*build.view.styles, cell.style_index(), build.presentation);
    core::TextStyle style;
    if (format.font)
        style = {format.font->bold, format.font->italic, format.font->underline, format.font->strike, false, false};
    const char* context = cell.sst_index == no_xlsx_index ? "allocating plain text cell node id"
                                                          : "allocating plain SST cell node id";
    auto text_id = allocate_id(out, context);
    if (!text_id.ok())
        return std::move(text_id).error().with_context("building cell inlines");
    if (build.presentation)
        if (std::optional<core::TextStyling> styling = cell_styling(format))
            ZARN_TRY(core::sparse_overlay_set(core::presentation_mut(out).text_styling, text_id.value(),
                                              std::move(*styling)));
    ZARN_TRY_ASSIGN(core::NodeId paragraph_id, allocate_id(out, "allocating paragraph node id"));
    if (format.alignment) {
        core::BlockLayout layout;
        layout.alignment = format.alignment;
        ZARN_TRY(core::sparse_overlay_set(core::presentation_mut(out).block_layout, paragraph_id, layout));
    }
    if (text_id.value() == cell_id + 1 && paragraph_id == cell_id + 2) {
        rows.add_text(cell_id, core::SheetCellShape::TextParagraph, cell.text, spans.cols, spans.rows, style);
        return {};
    }
    // Another thread took identifiers between them: the cell keeps the ones
    // it got.
    core::TableCell whole{cell_id, {}, spans.cols, spans.rows, std::nullopt};
    core::ParagraphBlock paragraph{paragraph_id, {}};
    paragraph.content.push_back(core::Inline{core::TextInline{text_id.value(), std::string(cell.text), style}});
    whole.content.push_back(core::Block{std::move(paragraph)});
    rows.add_whole(std::move(whole));
    return {};
}

// Adds the cell at (row, col): an empty one without a stored cell. Returns
// its column span.
core::Result<std::uint64_t> add_cell(const SheetBuild& build, core::SheetCellsBuilder& rows, const XlsxCell* stored,
                                     std::uint64_t row, std::uint64_t col) {
    XlsxCellSpans spans = xlsx_cell_spans(build.view, build.index, row, col);
    ZARN_TRY_ASSIGN(core::NodeId id, allocate_id(build.out, "allocating cell node id"));
    if (!stored) {
        rows.add_empty(id, spans.cols, spans.rows);
        return spans.cols;
    }
    const bool linked = !build.links.empty() && build.links.contains(xlsx_cell_key(stored->row, stored->col));
    if (!linked && !rich_string(build, *stored)) {
        ZARN_TRY(add_plain_cell(build, rows, *stored, id, spans));
        return spans.cols;
    }
    core::TableCell cell{id, {}, spans.cols, spans.rows, std::nullopt};
    ZARN_TRY_ASSIGN(core::Block paragraph, cell_paragraph(build, *stored));
    cell.content.push_back(std::move(paragraph));
    rows.add_whole(std::move(cell));
    return spans.cols;
}

core::Result<void> push_row(const SheetBuild& build, core::SheetCellsBuilder& rows, std::uint64_t sheet_row) {
    ZARN_TRY_ASSIGN(core::NodeId id, allocate_id(build.out, "allocating row node id"));
    rows.end_row(id, sheet_row + 1);
    return {};
}

// The empty rows between the table's last row and sheet row `row`, each
// without cells (a writer lays them out on the grid), when the run is
// short enough to keep.
core::Result<void> push_gap_rows(const SheetBuild& build, core::SheetCellsBuilder& rows, std::uint64_t row) {
    if (rows.cells().rows.empty() || rows.cells().rows.back().source_row == 0)
        return {};
    const std::uint64_t previous = rows.cells().rows.back().source_row - 1;
    const std::uint64_t kept = core::kept_empty_rows(previous, row, limits::max_kept_empty_rows);
    for (std::uint64_t k = 1; k <= kept; ++k)
        ZARN_TRY(push_row(build, rows, previous + k));
    return {};
}

// Every row holding a stored cell or starting a merge region, ascending.
std::vector<std::uint64_t> listed_rows(const XlsxWorksheet& sheet) {
    std::vector<std::uint64_t> rows;
    for (const XlsxCell& cell : sheet.cells)
        if (rows.empty() || rows.back() != cell.row)
            rows.push_back(cell.row);
    for (const XlsxMergeRegion& region : sheet.merges)
        rows.push_back(region.first_row);
    xlsx_sort_rows(rows);
    return rows;
}

// Each listed row gets one cell per uncovered column up to max_col, stored
// or not; the short runs of empty rows between them are kept without cells.
core::Result<void> dense_rows(const SheetBuild& build, std::span<const std::uint64_t> listed,
                              core::SheetCellsBuilder& rows) {
    const XlsxWorksheet& sheet = *build.view.sheet;
    std::span<const XlsxCell> cells = sheet.cells;
    std::size_t at = 0;
    for (std::uint64_t row : listed) {
        while (at < cells.size() && cells[at].row < row)
            ++at;
        // The rows take their identifiers in sheet order.
        ZARN_TRY(push_gap_rows(build, rows, row));
        for (std::uint64_t col = 0; col <= *sheet.max_col; ++col) {
            const XlsxCell* stored = nullptr;
            if (at < cells.size() && cells[at].row == row && cells[at].col == col) {
                stored = &cells[at];
                while (at < cells.size() && cells[at].row == row && cells[at].col == col)
                    ++at;
            }
            if (xlsx_is_covered(build.index, row, col))
                continue;
            ZARN_TRY(add_cell(build, rows, stored, row, col));
        }
        ZARN_TRY(push_row(build, rows, row));
    }
    return {};
}

// The columns a sparse table keeps: those holding a stored cell or a merge
// anchor, and every column of a merge region, so that a column span still
// counts the table's columns. A column empty in every row is left out.
// `position[col]` is the table column of sheet column `col` (of a kept one).
struct SparseColumns {
    std::vector<std::uint64_t> kept;      // sheet columns, ascending
    std::vector<std::uint64_t> position;  // per sheet column up to max_col
};

SparseColumns sparse_columns(const XlsxWorksheet& sheet, std::span<const XlsxCellRef> anchors) {
    const std::uint64_t count = *sheet.max_col + 1;  // at most max_col_index + 1
    std::vector<bool> used(count, false);
    for (const XlsxCell& cell : sheet.cells)
        if (cell.col < count)
            used[cell.col] = true;
    for (const XlsxCellRef& anchor : anchors)
        if (anchor.col < count)
            used[anchor.col] = true;
    for (const XlsxMergeRegion& region : sheet.merges)
        for (std::uint64_t col = region.first_col; col <= region.last_col && col < count; ++col)
            used[col] = true;
    SparseColumns columns;
    columns.position.assign(count, 0);
    for (std::uint64_t col = 0; col < count; ++col) {
        columns.position[col] = columns.kept.size();
        if (used[col])
            columns.kept.push_back(col);
    }
    return columns;
}

// Each row holds its uncovered stored cells and merge anchors, each in its
// column of the kept columns (sparse_columns), with empty cells before it
// for the uncovered kept columns in between; nothing after a row's last
// cell, which a writer pads. A row with neither is left out unless it is in
// a short run of empty rows. The cost follows the stored cells and the
// filler between them, which limits::max_sparse_filler_cells bounds: past
// it, rows keep only their own cells, and a warning says so.
core::Result<void> sparse_rows(const SheetBuild& build, core::DiagnosticsSink& sink, core::SheetCellsBuilder& rows) {
    const XlsxWorksheet& sheet = *build.view.sheet;
    std::span<const XlsxCell> cells = sheet.cells;
    std::vector<XlsxCellRef> anchors;
    anchors.reserve(sheet.merges.size());
    for (const XlsxMergeRegion& region : sheet.merges)
        anchors.push_back({region.first_row, region.first_col});
    std::sort(anchors.begin(), anchors.end(), [](const XlsxCellRef& a, const XlsxCellRef& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    });
    anchors.erase(std::unique(anchors.begin(), anchors.end()), anchors.end());
    const SparseColumns columns = sparse_columns(sheet, anchors);

    std::uint64_t out_row = 0;
    std::uint64_t next_position = 0;  // table column after the row's last cell
    std::uint64_t filler_left = limits::max_sparse_filler_cells;
    bool filler_warned = false;
    std::size_t at = 0;
    std::size_t anchor = 0;
    auto end_row = [&]() -> core::Result<void> { return push_row(build, rows, out_row); };
    while (at < cells.size() || anchor < anchors.size()) {
        // The next coordinate of either list; a stored cell and an anchor at
        // one coordinate make one cell.
        XlsxCellRef next;
        bool from_cells = at < cells.size();
        if (from_cells)
            next = {cells[at].row, cells[at].col};
        if (anchor < anchors.size()) {
            const XlsxCellRef& a = anchors[anchor];
            if (!from_cells || a.row < next.row || (a.row == next.row && a.col < next.col))
                next = a;
        }
        const XlsxCell* stored = nullptr;
        if (from_cells && cells[at].row == next.row && cells[at].col == next.col) {
            stored = &cells[at];
            while (at < cells.size() && cells[at].row == next.row && cells[at].col == next.col)
                ++at;
        }
        if (anchor < anchors.size() && anchors[anchor] == next)
            ++anchor;
        if (next.col > *sheet.max_col || xlsx_is_covered(build.index, next.row, next.col))
            continue;
        if (rows.open_cells() != 0 && next.row != out_row) {
            ZARN_TRY(end_row());
            next_position = 0;
        }
        // The rows take their identifiers in sheet order.
        if (rows.open_cells() == 0)
            ZARN_TRY(push_gap_rows(build, rows, next.row));
        out_row = next.row;
        const std::uint64_t position = columns.position[next.col];
        for (; next_position < position; ++next_position) {
            if (filler_left == 0) {
                if (!filler_warned)
                    sink.warning(xlsx_warning(
                        "XlsxSparseColumns",
                        core::format("more than {} empty cells between stored cells of a wide sheet; rows from "
                                     "sheet row {} on keep only their stored cells, not their columns",
                                     limits::max_sparse_filler_cells, next.row + 1)));
                filler_warned = true;
                break;
            }
            const std::uint64_t col = columns.kept[next_position];
            if (xlsx_is_covered(build.index, next.row, col))
                continue;
            --filler_left;
            ZARN_TRY(add_cell(build, rows, nullptr, next.row, col));
        }
        ZARN_TRY_ASSIGN(std::uint64_t col_span, add_cell(build, rows, stored, next.row, next.col));
        next_position = std::max(next_position, position + col_span);
    }
    if (rows.open_cells() != 0)
        ZARN_TRY(end_row());
    return {};
}


// Whether the cells [begin, end) hold some text.
bool cells_have_text(const core::SheetCells& table, std::uint64_t begin, std::uint64_t end) {
    for (std::uint64_t k = begin; k < end; ++k) {
        const core::SheetCell& cell = table.cells[k];
        if (cell.shape == core::SheetCellShape::Whole) {
            if (!core::block_text(table.whole[cell.text_offset].content).empty())
                return true;
        } else if (cell.text_length != 0) {
            return true;
        }
    }
    return false;
}

// Drops the last rows while none of their cells holds text.
void drop_rows_without_text(core::SheetCells& table) {
    while (!table.rows.empty()) {
        const std::uint64_t begin = table.rows.size() > 1 ? table.rows[table.rows.size() - 2].cell_end : 0;
        if (cells_have_text(table, begin, table.rows.back().cell_end))
            return;
        table.cells.resize(begin);
        table.rows.pop_back();
    }
}

// The widest row, counted in column spans.
std::uint64_t widest_row(const core::SheetCells& table) {
    std::uint64_t widest = 0;
    std::uint64_t begin = 0;
    for (const core::SheetRow& row : table.rows) {
        std::uint64_t width = 0;
        for (std::uint64_t k = begin; k < row.cell_end; ++k) {
            const core::SheetCell& cell = table.cells[k];
            width = core::saturating_add(width, cell.shape == core::SheetCellShape::Whole
                                                    ? table.whole[cell.text_offset].col_span
                                                    : cell.col_span);
        }
        widest = std::max(widest, width);
        begin = row.cell_end;
    }
    return widest;
}

// One spec per column up to max_col; a later col element wins over an
// earlier one. The elements are taken last first and each column is set
// once, skipping set runs through `next_unset`, so wide repeated ranges cost
// no more than the columns themselves.
std::vector<core::ColumnSpec> column_specs(const XlsxWorksheet& sheet) {
    std::uint64_t count = *sheet.max_col + 1;
    std::vector<core::ColumnSpec> specs(count);
    std::vector<std::uint64_t> next_unset(count + 1);
    for (std::uint64_t i = 0; i <= count; ++i)
        next_unset[i] = i;
    auto find = [&](std::uint64_t col) {
        std::uint64_t root = col;
        while (next_unset[root] != root)
            root = next_unset[root];
        while (next_unset[col] != root)
            col = std::exchange(next_unset[col], root);
        return root;
    };
    for (auto spec = sheet.cols.rbegin(); spec != sheet.cols.rend(); ++spec) {
        if (spec->first_col > spec->last_col || spec->first_col >= count)
            continue;
        std::uint64_t last = std::min(spec->last_col, count - 1);
        for (std::uint64_t col = find(spec->first_col); col <= last; col = find(col)) {
            specs[col].width = spec->width;
            next_unset[col] = col + 1;
        }
    }
    return specs;
}

}  // namespace

std::uint64_t xlsx_table_fewest_ids(const XlsxWorksheet& sheet, const XlsxMergeIndex& index, bool dense,
                                    std::uint64_t listed_rows) {
    if (!sheet.max_col)
        return 0;
    std::uint64_t coordinates = 0;
    for (std::size_t i = 0; i < sheet.cells.size(); ++i)
        if (i == 0 || sheet.cells[i].row != sheet.cells[i - 1].row || sheet.cells[i].col != sheet.cells[i - 1].col)
            ++coordinates;
    const std::uint64_t covered = index.covered.size();
    const std::uint64_t uncovered = coordinates > covered ? coordinates - covered : 0;
    if (!dense)
        return core::saturating_add(uncovered, uncovered);
    std::uint64_t positions = core::checked_mul(listed_rows, *sheet.max_col + 1).value_or(UINT64_MAX);
    positions = positions > covered ? positions - covered : 0;
    return core::saturating_add(core::saturating_add(positions, uncovered), listed_rows);
}

namespace {

// The sheet's table, when a row with text is left; nothing otherwise.
core::Result<void> push_sheet(core::Document& out, core::SeenUrls& seen_urls, XlsxSheetView& view,
                              core::DiagnosticsSink& sink, bool presentation) {
    const XlsxWorksheet& sheet = *view.sheet;
    if (sheet.cells.empty() || !sheet.max_row || !sheet.max_col)
        return {};
    LinkTargets links = hyperlink_targets(view, sink);
    const XlsxMergeIndex& index = xlsx_view_merge_index(view);
    SheetBuild build{out, seen_urls, view, index, links, presentation};
    std::vector<std::uint64_t> listed = listed_rows(sheet);
    const bool dense = xlsx_table_is_dense(sheet, listed.size());
    // A sheet that cannot fit in the identifiers left fails before it builds
    // millions of cells only to drop them: a long sheet would otherwise hold
    // gigabytes by the time its identifiers ran out.
    const std::uint64_t used = std::min(out.next_node_id.load(), core::limits::max_node_ids);
    const std::uint64_t left = core::limits::max_node_ids - used;
    if (xlsx_table_fewest_ids(sheet, index, dense, listed.size()) > left)
        return core::Error("NodeId allocation limit exceeded").with_context("allocating cell node id");
    core::Table table;
    core::SheetCellsBuilder rows(table.sheet.edit());
    std::uint64_t text_bytes = 0;
    for (const XlsxCell& cell : sheet.cells)
        text_bytes += cell.text.size();
    // A dense table stays within limits::max_dense_table_cells.
    rows.reserve(static_cast<std::size_t>(dense ? listed.size() * (*sheet.max_col + 1) : sheet.cells.size()),
                 static_cast<std::size_t>(text_bytes));
    if (dense)
        ZARN_TRY(dense_rows(build, listed, rows));
    else
        ZARN_TRY(sparse_rows(build, sink, rows));
    drop_rows_without_text(table.sheet.edit());
    if (table.sheet->rows.empty())
        return {};
    core::fit_sheet_row_spans(table.sheet.edit());
    table.num_columns = widest_row(*table.sheet);
    ZARN_TRY_ASSIGN(core::NodeId table_id, allocate_id(out, "allocating table node id"));
    out.content.push_back(core::Block{core::TableBlock{table_id, std::move(table)}});
    if (sheet.cols.empty() || !presentation)
        return {};
    std::vector<core::ColumnSpec> specs = column_specs(sheet);
    bool any_width = std::any_of(specs.begin(), specs.end(), [](const core::ColumnSpec& spec) { return spec.width; });
    if (any_width)
        ZARN_TRY(core::sparse_overlay_set(core::presentation_mut(out).column_specs, table_id, std::move(specs)));
    return {};
}

}  // namespace

namespace {

// The pictures of sheet `index` as image assets without a place, each
// picture once for the workbook (`taken` marks the ones already handed on).
void push_sheet_pictures(core::Document& out, XlsxDocument& document, std::uint64_t index, std::vector<bool>& taken,
                         core::DiagnosticsSink& sink) {
    if (index >= document.pictures.sheet_images.size())
        return;
    for (const std::size_t picture : document.pictures.sheet_images[index]) {
        if (taken[picture])
            continue;
        taken[picture] = true;
        if (!core::push_image_asset(out, std::move(document.pictures.images[picture])))
            sink.warning(xlsx_warning("XlsxImageBytesLimit",
                                      core::format("image bytes limit ({}) reached, skipping picture",
                                                   core::limits::max_document_image_bytes)));
    }
}

}  // namespace

core::Result<core::Document> xlsx_build_document(XlsxDocument document, core::DiagnosticsSink& sink,
                                                 std::uint64_t max_pages, bool presentation,
                                                 const core::PageFilter& pages) {
    core::Document out = core::new_document();
    out.metadata = xlsx_metadata(document);
    core::SeenUrls seen_urls;
    std::vector<bool> taken(document.pictures.images.size(), false);
    for (std::uint64_t i = 0; i < document.sheets.size() && i < max_pages; ++i) {
        if (!pages.contains(i))
            continue;
        const std::size_t first = out.content.size();
        ZARN_TRY(core::push_page_break(out));
        auto view = xlsx_load_sheet(document, i);
        if (!view.ok())
            return core::error_with_source(core::format("opening sheet {}", i), std::move(view).error());
        const std::string& name = document.sheets[i].name;
        ZARN_TRY(core::push_sheet_heading(out, name));
        ZARN_TRY(push_sheet(out, seen_urls, view.value(), sink, presentation));
        push_sheet_pictures(out, document, i, taken, sink);
        if (!presentation)
            continue;  // pages belong to the presentation layer
        core::PageDef page;
        page.index = i;
        page.name = name;
        core::finish_page(out, first, std::move(page));
    }
    return out;
}

}  // namespace zarn::xlsx
