#include "odf/src/odt/body.h"

#include "core/src/checked.h"
#include "core/src/format.h"
#include "odf/src/limits.h"
#include "odf/src/odf_common.h"
#include "odf/src/odt/paragraph.h"

#include <algorithm>
#include <utility>
#include <variant>

namespace zarn::odf {
namespace {

using Start = containers::XmlStartElement;

// Walks the rest of an element whose start was just read, whitespace-only
// text skipped: `on_start` sees every start tag inside it and answers
// whether it read that element to its end; an element it did not read is
// walked into, so its children are met in its place. A failure of the XML
// reader carries `context`.
template <class OnStart>
core::Result<void> walk_children(containers::XmlReader& reader, std::string_view context, OnStart&& on_start) {
    std::uint64_t depth = 1;
    for (;;) {
        ZARN_TRY_ASSIGN(containers::XmlEvent event, odf_event_with_context(containers::next_element(reader), context));
        if (const auto* start = std::get_if<containers::XmlStartElement>(&event.value)) {
            ZARN_TRY_ASSIGN(const bool consumed, on_start(*start));
            if (!consumed)
                ++depth;
        } else if (std::holds_alternative<containers::XmlEndElement>(event.value)) {
            if (--depth == 0)
                return {};
        } else if (std::holds_alternative<containers::XmlEof>(event.value)) {
            return {};
        }
    }
}


std::optional<std::string> style_name_of(const containers::XmlStartElement& element) {
    if (const auto name = containers::attr_value(element.attributes, "style-name"))
        return std::string(*name);
    return std::nullopt;
}

// A paragraph of a list or list item. A heading there is read as a plain
// paragraph of the item, so its text is kept.
core::Result<std::optional<OdtParagraph>> read_list_paragraph(containers::XmlReader& reader,
                                                              const containers::XmlStartElement& element,
                                                              OdtParagraphContext& context) {
    ZARN_TRY_ASSIGN(OdtParagraph paragraph, parse_odt_paragraph(reader, style_name_of(element), 0, context));
    if (!odt_paragraph_kept(paragraph))
        return std::optional<OdtParagraph>{};
    return std::optional<OdtParagraph>{std::move(paragraph)};
}

bool is_list_paragraph(const containers::XmlStartElement& element) {
    return is_element(element, text_ns, "p") || is_element(element, text_ns, "h");
}

// Adds an item at `level` to the flat list; items past the limit are left
// out, and so is what they hold.
bool open_item(OdtList& list, std::uint8_t level) {
    if (list.items.size() >= limits::odt_max_list_items)
        return false;
    list.items.emplace_back();
    list.levels.push_back(level);
    return true;
}

core::Result<void> read_list_items(containers::XmlReader& reader, OdtParagraphContext& context, OdtList& list,
                                   std::uint8_t level);

// A `text:list-item`, its start already read: its paragraphs at any depth,
// and each list nested in it as items one level deeper. Past
// odt_max_list_depth levels a nested list adds its paragraphs to this item.
core::Result<void> read_list_item(containers::XmlReader& reader, OdtParagraphContext& context, OdtList& list,
                                  std::uint8_t level) {
    bool item_open = open_item(list, level);
    if (!item_open)
        return odf_skip_element(reader);
    std::size_t item = list.items.size() - 1;
    return walk_children(reader, "parsing list-item", [&](const Start& start) -> core::Result<bool> {
        if (is_element(start, text_ns, "list") && level + 1 < limits::odt_max_list_depth) {
            ZARN_TRY(read_list_items(reader, context, list, std::uint8_t(level + 1)));
            item_open = false;
            return true;
        }
        if (!is_list_paragraph(start))
            return false;
        ZARN_TRY_ASSIGN(std::optional<OdtParagraph> paragraph, read_list_paragraph(reader, start, context));
        if (!paragraph)
            return true;
        if (!item_open) {
            if (!open_item(list, level))
                return true;
            item = list.items.size() - 1;
            item_open = true;
        }
        list.items[item].push_back(std::move(*paragraph));
        return true;
    });
}

// The items of a `text:list`, its start already read, at `level`. A
// paragraph standing in the list outside any item (such as in
// `text:list-header`) becomes an item of its own, even past the item limit.
core::Result<void> read_list_items(containers::XmlReader& reader, OdtParagraphContext& context, OdtList& list,
                                   std::uint8_t level) {
    return walk_children(reader, "parsing list", [&](const Start& start) -> core::Result<bool> {
        if (is_list_paragraph(start)) {
            ZARN_TRY_ASSIGN(std::optional<OdtParagraph> paragraph, read_list_paragraph(reader, start, context));
            if (paragraph) {
                list.items.push_back(OdtListItem{std::move(*paragraph)});
                list.levels.push_back(level);
            }
            return true;
        }
        if (!is_element(start, text_ns, "list-item"))
            return false;
        ZARN_TRY(read_list_item(reader, context, list, level));
        return true;
    });
}

// A `text:list`, its start already read, with the lists nested in it.
core::Result<OdtList> read_list(containers::XmlReader& reader, const containers::XmlStartElement& element,
                                OdtParagraphContext& context) {
    OdtList list;
    list.style_name = style_name_of(element);
    list.continue_numbering = containers::attr_value(element.attributes, "continue-numbering") == "true";
    if (const auto id = containers::attr_value(element.attributes, "id"))
        list.xml_id = std::string(*id);
    if (const auto continued = containers::attr_value(element.attributes, "continue-list"))
        list.continue_list = std::string(*continued);
    ZARN_TRY(read_list_items(reader, context, list, 0));
    return list;
}

struct CellText {
    std::string text;
    std::uint64_t bytes = 0;        // text taken so far, separators not counted
    bool piece_open = false;        // text since the last paragraph start
    bool separator_pending = false; // a paragraph started after some text
};

// Appends a chunk whole while the cell holds less than the limit; later
// chunks are dropped. Paragraphs are joined by a line feed.
void append_cell_text(CellText& cell, std::string_view chunk) {
    if (cell.bytes >= limits::odt_max_text_bytes)
        return;
    cell.bytes = core::saturating_add(cell.bytes, chunk.size());
    if (chunk.empty())
        return;
    if (cell.separator_pending) {
        cell.text.push_back('\n');
        cell.separator_pending = false;
    }
    cell.text.append(chunk);
    cell.piece_open = true;
}

constexpr std::string_view spaces_of_max_count = "                                                  "
                                                 "                                                  ";
static_assert(spaces_of_max_count.size() == limits::odt_max_spaces);

// The text of a `table:table-cell`, its start already read: every text in
// it, whitespace between elements included, with a line feed before each
// later paragraph. Spaces, tabs and line breaks count as in a paragraph.
// Comments go to `comments`, their text not into the cell's.
core::Result<std::string> read_cell_text(containers::XmlReader& reader, OdtParagraphContext& context,
                                         std::vector<OdfComment>& comments) {
    CellText cell;
    std::uint64_t depth = 1;
    for (;;) {
        ZARN_TRY_ASSIGN(containers::XmlEvent event,
                        odf_event_with_context(containers::next_event(reader), "collecting cell text"));
        if (const auto* text = std::get_if<containers::XmlText>(&event.value)) {
            append_cell_text(cell, text->text);
        } else if (const auto* cdata = std::get_if<containers::XmlCData>(&event.value)) {
            append_cell_text(cell, cdata->text);
        } else if (const auto* start = std::get_if<containers::XmlStartElement>(&event.value)) {
            if (is_annotation(*start)) {
                ZARN_TRY_ASSIGN(std::optional<OdfComment> comment,
                                read_odf_annotation(reader, context.comment_budget, context.sink));
                if (comment)
                    comments.push_back(std::move(*comment));
                continue;
            }
            ++depth;
            if (start->namespace_uri != text_ns)
                continue;
            if (start->name == "p") {
                if (cell.piece_open)
                    cell.separator_pending = true;
                cell.piece_open = false;
            } else if (start->name == "s") {
                const std::uint64_t count =
                    std::min(odf_count_attribute(start->attributes, "c"), limits::odt_max_spaces);
                append_cell_text(cell, spaces_of_max_count.substr(0, count));
            } else if (start->name == "tab") {
                append_cell_text(cell, "\t");
            } else if (start->name == "line-break") {
                append_cell_text(cell, "\n");
            }
        } else if (std::holds_alternative<containers::XmlEndElement>(event.value)) {
            if (depth < 2)
                break;
            --depth;
        } else {
            break;
        }
    }
    return std::move(cell.text);
}

// A `table:table-row`, its start already read. Covered cells are not
// stored, and a repeated cell or row is stored once.
core::Result<OdtRow> read_row(containers::XmlReader& reader, OdtParagraphContext& context) {
    OdtRow row;
    ZARN_TRY(walk_children(reader, "parsing table-row", [&](const Start& start) -> core::Result<bool> {
        const bool cell = is_element(start, table_ns, "table-cell");
        if (is_element(start, table_ns, "covered-table-cell") || (cell && row.size() >= limits::odt_max_row_cells)) {
            ZARN_TRY(odf_skip_element(reader));
            return true;
        }
        if (!cell)
            return false;
        OdfCell stored;
        stored.col_span = odf_count_attribute(start.attributes, "number-columns-spanned");
        stored.row_span = odf_count_attribute(start.attributes, "number-rows-spanned");
        ZARN_TRY_ASSIGN(stored.text, read_cell_text(reader, context, stored.comments));
        row.push_back(std::move(stored));
        return true;
    }));
    return row;
}

enum class RowRole : std::uint8_t { Body, Header };

// The rows inside the element whose start was just read, at any depth, so
// those in row groups are found; those of table:table-header-rows are the
// table's header rows while no other row stands before them.
core::Result<void> read_table_rows(containers::XmlReader& reader, OdtTable& table, RowRole role,
                                   std::string_view what, OdtParagraphContext& context) {
    return walk_children(reader, what, [&](const Start& start) -> core::Result<bool> {
        if (role == RowRole::Body && is_element(start, table_ns, "table-header-rows")) {
            ZARN_TRY(read_table_rows(reader, table, RowRole::Header, "parsing table-header-rows", context));
            return true;
        }
        if (!is_element(start, table_ns, "table-row"))
            return false;
        if (table.rows.size() >= limits::odt_max_table_rows) {
            ZARN_TRY(odf_skip_element(reader));
            return true;
        }
        ZARN_TRY_ASSIGN(OdtRow row, read_row(reader, context));
        if (role == RowRole::Header && table.header_row_count == table.rows.size())
            ++table.header_row_count;
        table.rows.push_back(std::move(row));
        return true;
    });
}

// A `table:table`, its start already read.
core::Result<OdtTable> read_table(containers::XmlReader& reader, OdtParagraphContext& context) {
    OdtTable table;
    ZARN_TRY(read_table_rows(reader, table, RowRole::Body, "parsing table", context));
    return table;
}

void warn(const std::shared_ptr<core::DiagnosticsSink>& sink, std::string_view kind, std::string message) {
    if (sink)
        sink->warning(odf_warning(kind, message));
}

// What the body walk does with one start element inside `office:text`.
core::Result<void> read_body_element(containers::XmlReader& reader, const containers::XmlStartElement& element,
                                     OdtBody& body, OdtParagraphContext& context) {
    const bool heading = is_element(element, text_ns, "h");
    if (heading || is_element(element, text_ns, "p")) {
        const std::uint8_t level = heading ? odt_heading_level(element.attributes) : 0;
        ZARN_TRY_ASSIGN(OdtParagraph paragraph, parse_odt_paragraph(reader, style_name_of(element), level, context));
        if (odt_paragraph_kept(paragraph))
            body.blocks.emplace_back(std::move(paragraph));
    } else if (is_element(element, text_ns, "list")) {
        ZARN_TRY_ASSIGN(OdtList list, read_list(reader, element, context));
        if (!list.items.empty())
            body.blocks.emplace_back(std::move(list));
    } else if (is_element(element, table_ns, "table")) {
        ZARN_TRY_ASSIGN(OdtTable table, read_table(reader, context));
        if (!table.rows.empty())
            body.blocks.emplace_back(std::move(table));
    } else if (is_element(element, draw_ns, "frame")) {
        // A frame anchored to the page stands where the body names it.
        const std::size_t before = body.image_refs.size();
        ZARN_TRY(parse_odt_frame(reader, body.image_refs));
        OdtParagraph pictures;
        for (std::size_t i = before; i < body.image_refs.size(); ++i)
            pictures.images.push_back(OdtImage{body.image_refs[i], 0});
        if (!pictures.images.empty())
            body.blocks.emplace_back(std::move(pictures));
    } else if (is_element(element, text_ns, "tracked-changes")) {
        // The changes' record holds the text of tracked deletions, which the
        // document no longer shows.
        ZARN_TRY(odf_skip_element(reader));
    } else if (is_element(element, text_ns, "table-of-content")) {
        // The index repeats headings found elsewhere in the body.
        body.skipped.emplace_back("skipping text:table-of-content");
        warn(context.sink, "OdtSkippedToc", "skipping text:table-of-content element");
        ZARN_TRY(odf_skip_element(reader));
    }
    return {};
}

}  // namespace

core::Result<void> parse_odt_frame(containers::XmlReader& reader, std::vector<std::string>& image_refs) {
    return walk_children(reader, "parsing draw:frame for images",
                         [&](const Start& start) -> core::Result<bool> {
                             if (is_element(start, draw_ns, "image")) {
                                 const auto href = containers::attr_value(start.attributes, "href");
                                 if (href && !href->empty() && image_refs.size() < limits::odt_max_images)
                                     image_refs.emplace_back(*href);
                             }
                             return false;
                         });
}

core::Result<OdtBody> parse_odt_body(std::span<const std::uint8_t> content, const OdfStyleMap& styles,
                                     const std::shared_ptr<core::DiagnosticsSink>& sink) {
    auto created = containers::xml_reader_new(content);
    if (!created.ok())
        return core::Failure{odf_error_context(containers::container_error_to_error(std::move(created).error()),
                                               "initializing XML parser for ODT body")};
    containers::XmlReader reader = std::move(created).value();

    OdtBody body;
    OdtParagraphContext context{styles, sink, body.notes, body.image_refs};
    bool in_text = false;
    for (;;) {
        ZARN_TRY_ASSIGN(containers::XmlEvent event,
                        odf_event_with_context(containers::next_element(reader), "parsing ODT body"));
        if (const auto* start = std::get_if<containers::XmlStartElement>(&event.value)) {
            // Only `office:text` opens the walk; what comes before it (fonts,
            // automatic styles, scripts) and another body are passed over.
            if (is_element(*start, office_ns, "text")) {
                in_text = true;
                continue;
            }
            if (!in_text)
                continue;
            if (body.blocks.size() >= limits::odt_max_body_blocks) {
                if (sink)
                    sink->warning(odf_limit_warning(
                        core::format("body element limit ({}) exceeded, truncating", limits::odt_max_body_blocks)));
                break;
            }
            ZARN_TRY(read_body_element(reader, *start, body, context));
        } else if (const auto* end = std::get_if<containers::XmlEndElement>(&event.value)) {
            if (is_element(*end, office_ns, "text"))
                in_text = false;
        } else if (std::holds_alternative<containers::XmlEof>(event.value)) {
            break;
        }
    }
    return body;
}

}  // namespace zarn::odf
