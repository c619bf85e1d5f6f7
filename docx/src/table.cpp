#include "docx/src/table.h"

#include "core/src/format.h"
#include "docx/src/decimal.h"
#include "docx/src/docx_common.h"
#include "docx/src/limits.h"

#include <optional>
#include <string_view>
#include <utility>
#include <variant>

namespace zarn::docx {

namespace {

using containers::XmlEndElement;
using containers::XmlEof;
using containers::XmlReader;
using containers::XmlStartElement;

// The walk of one level (table, row or cell): the start elements below the
// level's own element, until its end tag or the end of the input. It counts
// the open elements from the level's element and knows whether the reader
// is inside the level's properties element (w:trPr, w:tcPr), whose
// children are no content. Sub-parsers consume whole elements, whose start
// tag the walk has already counted.
struct LevelWalk {
    std::string_view context;     // of a reader failure
    std::string_view properties;  // local name of the properties element, or empty
    std::size_t open = 1;
    bool in_properties = false;

    // The next start element; none when the level closes.
    core::Result<std::optional<XmlStartElement>> next(XmlReader& reader) {
        while (true) {
            ZARN_TRY_ASSIGN(containers::XmlEvent event, docx_context_error(containers::next_element(reader), context));
            if (std::holds_alternative<XmlEof>(event.value))
                return std::optional<XmlStartElement>{};
            if (const auto* end = std::get_if<XmlEndElement>(&event.value)) {
                if (open < 2)
                    return std::optional<XmlStartElement>{};
                --open;
                if (!properties.empty() && is_wordml_element(*end, properties))
                    in_properties = false;
            } else if (const auto* start = std::get_if<XmlStartElement>(&event.value)) {
                ++open;
                if (!properties.empty() && is_wordml_element(*start, properties))
                    in_properties = true;
                return std::optional<XmlStartElement>(*start);
            }
        }
    }

    // A sub-parser consumed the element just returned through its end tag.
    void consumed() {
        if (open > 0)
            --open;
    }
};

std::string_view val_of(const XmlStartElement& element) {
    return containers::attr_value(element.attributes, "val").value_or(std::string_view{});
}

// The toggle of w:tblHeader: absent is on, "false" and "0" are off.
bool toggle_on(const XmlStartElement& element) {
    auto value = containers::attr_value(element.attributes, "val");
    return !value || (*value != "false" && *value != "0");
}

// A nested table as one entry of its cell: each row's cells (those that a
// merge above does not cover) joined by tabs, the rows by line feeds.
std::string flattened_text(const DocxTable& table) {
    std::string text;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        if (r > 0)
            text += '\n';
        bool first = true;
        for (const auto& cell : table.rows[r].cells) {
            if (cell.v_merge == DocxVMerge::Continue)
                continue;
            if (!first)
                text += '\t';
            text += cell.text;
            first = false;
        }
    }
    return text;
}

core::Result<DocxTableCell> parse_cell(XmlReader& reader, DocxParseContext& context) {
    DocxTableCell cell;
    std::size_t entries = 0;
    LevelWalk walk{"parsing w:tc", "tcPr"};
    auto add_entry = [&](std::string_view text) {
        if (entries++ > 0)
            cell.text += '\n';
        cell.text += text;
    };
    while (true) {
        ZARN_TRY_ASSIGN(std::optional<XmlStartElement> start, walk.next(reader));
        if (!start)
            break;
        const bool in_properties = walk.in_properties;
        if (in_properties && is_wordml_element(*start, "gridSpan")) {
            if (auto span = parse_docx_u64(val_of(*start))) {
                if (*span == 0) {
                    context.sink.warning(docx_warning("DocxInvalidGridSpan", "gridSpan=0 is invalid, clamping to 1"));
                    cell.grid_span = 1;
                } else {
                    cell.grid_span = std::min(*span, limits::max_grid_span);
                }
            }
        } else if (in_properties && is_wordml_element(*start, "vMerge")) {
            cell.v_merge = val_of(*start) == "restart" ? DocxVMerge::Restart : DocxVMerge::Continue;
        } else if (!in_properties && is_wordml_element(*start, "p")) {
            if (entries >= limits::max_cell_entries) {
                context.sink.warning(docx_warning(
                    "DocxMaxParagraphsPerCell",
                    core::format("paragraph limit ({}) exceeded in table cell, truncating", limits::max_cell_entries)));
                ZARN_TRY(docx_skip_element(reader));
            } else {
                auto paragraph = parse_docx_paragraph(reader, context, cell.bookmarks);
                if (!paragraph.ok())
                    return core::Failure{
                        core::error_add_context(std::move(paragraph).error(), "parsing paragraph in table cell")};
                add_entry(docx_paragraph_text(paragraph.value()));
                for (const std::string& id : *paragraph.value().comment_ids)
                    docx_add_comment_id(cell.comment_ids, id);
                for (const auto& run : paragraph.value().runs) {
                    if (!run.hidden && run.extras->hyperlink)
                        cell.hyperlinks.push_back({run.text, *run.extras->hyperlink});
                }
            }
            walk.consumed();
        } else if (!in_properties && is_wordml_element(*start, "tbl")) {
            context.sink.warning(docx_warning("DocxNestedTable", "nested table flattened into parent cell text"));
            ZARN_TRY_ASSIGN(DocxTable nested, parse_docx_table(reader, context));
            add_entry(flattened_text(nested));
            for (const DocxTableRow& row : nested.rows)
                for (const DocxTableCell& inner : row.cells)
                    for (const std::string& id : inner.comment_ids)
                        docx_add_comment_id(cell.comment_ids, id);
            walk.consumed();
        }
    }
    return cell;
}

core::Result<DocxTableRow> parse_row(XmlReader& reader, DocxParseContext& context) {
    DocxTableRow row;
    LevelWalk walk{"parsing w:tr", "trPr"};
    while (true) {
        ZARN_TRY_ASSIGN(std::optional<XmlStartElement> start, walk.next(reader));
        if (!start)
            break;
        const bool in_properties = walk.in_properties;
        if (in_properties && is_wordml_element(*start, "tblHeader")) {
            row.is_header = toggle_on(*start);
        } else if (!in_properties && is_wordml_element(*start, "tc")) {
            if (row.cells.size() >= limits::max_row_cells) {
                context.sink.warning(
                    docx_warning("DocxMaxTableCells", core::format("cell limit ({}) exceeded in row", limits::max_row_cells)));
                ZARN_TRY(docx_skip_element(reader));
            } else {
                ZARN_TRY_ASSIGN(DocxTableCell cell, parse_cell(reader, context));
                row.cells.push_back(std::move(cell));
            }
            walk.consumed();
        }
    }
    return row;
}

}  // namespace

std::string docx_paragraph_text(const DocxParagraph& paragraph) {
    std::string text;
    for (const auto& run : paragraph.runs) {
        if (!run.hidden)
            text += run.text;
    }
    return text;
}

core::Result<DocxTable> parse_docx_table(XmlReader& reader, DocxParseContext& context) {
    DocxTable table;
    LevelWalk walk{"parsing w:tbl", {}};
    while (true) {
        ZARN_TRY_ASSIGN(std::optional<XmlStartElement> start, walk.next(reader));
        if (!start)
            break;
        // Rows count at any depth below the table, so rows wrapped in content
        // controls are rows too.
        if (is_wordml_element(*start, "tr")) {
            if (table.rows.size() >= limits::max_table_rows) {
                context.sink.warning(docx_warning(
                    "DocxMaxTableRows", core::format("table row limit ({}) exceeded, truncating", limits::max_table_rows)));
                ZARN_TRY(docx_skip_element(reader));
            } else {
                ZARN_TRY_ASSIGN(DocxTableRow row, parse_row(reader, context));
                table.rows.push_back(std::move(row));
            }
            walk.consumed();
        }
    }
    docx_row_spans(table.rows);
    return table;
}

}  // namespace zarn::docx
