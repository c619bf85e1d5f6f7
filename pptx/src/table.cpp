#include "pptx/src/table.h"

#include "core/src/decimal.h"
#include "core/src/format.h"
#include "pptx/src/element_walk.h"
#include "pptx/src/limits.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

namespace zarn::pptx {
namespace {

using containers::XmlAttribute;
using containers::XmlStartElement;

void warn(PptxSlideContext& context, std::string_view kind_name, std::string_view message) {
    if (context.sink)
        context.sink->warning(pptx_warning(kind_name, message));
}

// A span attribute: an unsigned decimal clamped to `largest`. A span that
// is absent, does not read or is 0 covers its own cell alone.
std::uint64_t span_attribute(std::span<const XmlAttribute> attributes, std::string_view name, std::uint64_t largest) {
    auto text = containers::attr_value(attributes, name);
    if (!text)
        return 1;
    auto value = core::parse_unsigned_decimal<std::uint64_t>(*text);
    if (!value || *value == 0)
        return 1;
    return std::min(*value, largest);
}

bool merge_attribute(std::span<const XmlAttribute> attributes, std::string_view name) {
    auto value = containers::attr_value(attributes, name);
    return value && (*value == "true" || *value == "1");
}

// The a:tblGrid whose start tag was just read: its column count.
core::Result<std::uint64_t> parse_grid(PptxPartReader& reader) {
    const std::uint32_t entry = reader.depth;
    std::uint64_t columns = 0;
    containers::XmlEvent event;
    while (true) {
        ZARN_TRY_ASSIGN(const XmlStartElement* start,
                        pptx_next_start_within(reader, entry, "reading table grid", event));
        if (!start)
            return columns;
        if (!is_a_element(*start, "gridCol"))
            continue;
        ++columns;
        ZARN_TRY(pptx_skip_element(reader));
    }
}

// The a:tc whose start tag was just read. Cells covered by a span keep their
// own record, flagged by their merge attributes.
core::Result<PptxTableCell> parse_cell(PptxPartReader& reader, std::span<const XmlAttribute> attributes,
                                       PptxSlideContext& context) {
    PptxTableCell cell;
    cell.col_span = span_attribute(attributes, "gridSpan", limits::max_table_col_span);
    cell.row_span = span_attribute(attributes, "rowSpan", limits::max_table_row_span);
    cell.h_merge = merge_attribute(attributes, "hMerge");
    cell.v_merge = merge_attribute(attributes, "vMerge");
    const std::uint32_t entry = reader.depth;
    containers::XmlEvent event;
    while (true) {
        ZARN_TRY_ASSIGN(const XmlStartElement* start,
                        pptx_next_start_within(reader, entry, "reading table cell", event));
        if (!start)
            return cell;
        if (!is_a_element(*start, "txBody"))
            continue;
        // A second text body replaces the first.
        ZARN_TRY_ASSIGN(cell.paragraphs, pptx_parse_text_body(reader, context));
    }
}

// The a:tr whose start tag was just read.
core::Result<PptxTableRow> parse_row(PptxPartReader& reader, PptxSlideContext& context) {
    const std::uint32_t entry = reader.depth;
    PptxTableRow row;
    bool limit_reported = false;
    containers::XmlEvent event;
    while (true) {
        ZARN_TRY_ASSIGN(const XmlStartElement* start,
                        pptx_next_start_within(reader, entry, "reading table row", event));
        if (!start)
            return row;
        if (!is_a_element(*start, "tc"))
            continue;
        if (row.cells.size() >= limits::max_table_row_cells) {
            if (!limit_reported) {
                limit_reported = true;
                warn(context, "PptxTableCellLimit",
                     core::format("table row exceeds {} cell limit", limits::max_table_row_cells));
            }
            ZARN_TRY(pptx_skip_element(reader));
            continue;
        }
        ZARN_TRY_ASSIGN(PptxTableCell cell, parse_cell(reader, start->attributes, context));
        row.cells.push_back(std::move(cell));
    }
}

// The columns a row spans. Spans are capped and cells per row too, so the
// sum stays far below the type's range.
std::uint64_t row_width(const PptxTableRow& row) {
    std::uint64_t width = 0;
    for (const PptxTableCell& cell : row.cells)
        width += cell.col_span;
    return width;
}

}  // namespace

core::Result<PptxTable> pptx_parse_table(PptxPartReader& reader, PptxSlideContext& context) {
    const std::uint32_t entry = reader.depth;
    PptxTable table;
    std::uint64_t grid_columns = 0;
    bool limit_reported = false;
    containers::XmlEvent event;
    while (true) {
        ZARN_TRY_ASSIGN(const XmlStartElement* start, pptx_next_start_within(reader, entry, "reading table", event));
        if (!start)
            break;
        if (is_a_element(*start, "tblGrid")) {
            // The last grid decides.
            ZARN_TRY_ASSIGN(grid_columns, parse_grid(reader));
        } else if (is_a_element(*start, "tr")) {
            if (table.rows.size() >= limits::max_table_rows) {
                if (!limit_reported) {
                    limit_reported = true;
                    warn(context, "PptxTableRowLimit",
                         core::format("table exceeds {} row limit", limits::max_table_rows));
                }
                ZARN_TRY(pptx_skip_element(reader));
                continue;
            }
            ZARN_TRY_ASSIGN(PptxTableRow row, parse_row(reader, context));
            table.rows.push_back(std::move(row));
        }
    }
    // Without a grid the widest row gives the column count.
    table.num_columns = grid_columns;
    if (table.num_columns == 0) {
        for (const PptxTableRow& row : table.rows)
            table.num_columns = std::max(table.num_columns, row_width(row));
    }
    return table;
}

}  // namespace zarn::pptx
