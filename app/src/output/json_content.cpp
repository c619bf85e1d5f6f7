/*
 * Turns blocks, inlines, tables and cell values into JSON in two forms: streamed to a JsonWriter
 * with type and id in front, or built as JsonValue trees with ascending keys. Both walk the
 * document alike: a visit picks the branch for the kind at hand, and a depth handed down puts null
 * where the nesting passes max_depth. write_block_record builds a tree, adds its own keys and
 * writes it, but sends tables to write_table_block_record, which holds one row at a time. The
 * forms carry the same members, so a new member has to be added to both, and one of a table to
 * that function too.
 */
#include "app/src/output/json_content.h"

#include "core/src/document/sheet_table.h"
#include "core/src/limits.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace zarn::app {

namespace {

using namespace std::string_view_literals;

// Each recursive record counts its own depth: blocks from the top-level
// block, inlines from the first level of a block's content, formula results
// from the cell's value.
constexpr std::uint32_t max_depth = core::limits::max_nesting_depth;

// The words returned here and by the three functions that follow are output values shared by the
// streaming and the generic form, so a change shows in both. An enumerator added without a case
// would not stop the program: it would drop out of the switch and be written as the fallback
// behind it, here "unordered".
std::string_view list_kind_text(core::ListKind kind) {
    switch (kind) {
    case core::ListKind::Unordered: return "unordered"sv;
    case core::ListKind::Ordered: return "ordered"sv;
    }
    return "unordered"sv;  // unreachable: every enumerator is listed
}

// Custom has no text of its own; it is written as {"custom": name}.
std::string_view list_numbering_text(core::ListNumbering numbering) {
    switch (numbering) {
    case core::ListNumbering::Decimal: return "decimal"sv;
    case core::ListNumbering::LowerLetter: return "lower_letter"sv;
    case core::ListNumbering::UpperLetter: return "upper_letter"sv;
    case core::ListNumbering::LowerRoman: return "lower_roman"sv;
    case core::ListNumbering::UpperRoman: return "upper_roman"sv;
    }
    return "decimal"sv;  // unreachable: every enumerator is listed
}

std::string_view shape_kind_text(core::ShapeKindCode code) {
    switch (code) {
    case core::ShapeKindCode::Rectangle: return "rectangle"sv;
    case core::ShapeKindCode::Ellipse: return "ellipse"sv;
    case core::ShapeKindCode::Polygon: return "polygon"sv;
    case core::ShapeKindCode::Path: return "path"sv;
    case core::ShapeKindCode::Line: return "line"sv;
    case core::ShapeKindCode::Group: return "group"sv;
    case core::ShapeKindCode::Frame: return "frame"sv;
    case core::ShapeKindCode::Canvas: return "canvas"sv;
    // Listed so that the switch covers the enumeration. Neither write_shape_kind_json nor
    // shape_kind_to_json_value gets here with it: both test for Custom first and write an object
    // holding the name.
    case core::ShapeKindCode::Custom: return "custom"sv;
    }
    return "rectangle"sv;  // unreachable: every enumerator is listed
}

// Named has no text of its own; it is written as {"named": name}.
std::string_view section_role_text(core::SectionRoleKind kind) {
    switch (kind) {
    case core::SectionRoleKind::Generic: return "generic"sv;
    case core::SectionRoleKind::Article: return "article"sv;
    case core::SectionRoleKind::Navigation: return "navigation"sv;
    case core::SectionRoleKind::Complementary: return "complementary"sv;
    case core::SectionRoleKind::Header: return "header"sv;
    case core::SectionRoleKind::Footer: return "footer"sv;
    case core::SectionRoleKind::Main: return "main"sv;
    case core::SectionRoleKind::HeadersFooters: return "headers_footers"sv;
    case core::SectionRoleKind::Footnotes: return "footnotes"sv;
    case core::SectionRoleKind::Endnotes: return "endnotes"sv;
    case core::SectionRoleKind::Notes: return "notes"sv;
    case core::SectionRoleKind::Blockquote: return "blockquote"sv;
    // Like Custom above, Named is taken out by both callers before they ask for a text, so this
    // word does not reach the output through them.
    case core::SectionRoleKind::Named: return "named"sv;
    }
    return "generic"sv;  // unreachable: every enumerator is listed
}

// ---- streaming form -------------------------------------------------------

// A std::optional<std::string> or a core::HeapOptional<std::string>.
template <class OptionalText>
void write_optional_string(JsonWriter& json, const OptionalText& text) {
    // An unset text is written as null and its key stays, so a reader finds the member either way.
    // A cell's value, a row's source_row and a formula's result are treated differently: their
    // keys are left out when unset.
    if (text)
        json.string(*text);
    else
        json.null();
}

void write_image_ref(JsonWriter& json, const core::ImageRef& ref) {
    json.begin_object();
    json.key("index");
    json.uint(ref.index);
    json.end_object();
}

// Declared ahead because the recursion is mutual: a block writes its children through
// write_blocks, or through write_table for the blocks in cells, and a link writes its content
// through write_inlines, which comes back to write_inline.
void write_block(JsonWriter& json, const core::Block& block, std::uint32_t depth);
void write_inline(JsonWriter& json, const core::Inline& node, std::uint32_t depth);

// The depth is that of the blocks in the list and is passed on unchanged, so a caller that goes
// down a level adds the one itself. A block past the limit still fills its place with null, which
// keeps the positions of its neighbours.
void write_blocks(JsonWriter& json, const std::vector<core::Block>& blocks, std::uint32_t depth) {
    json.begin_array();
    for (const core::Block& block : blocks)
        write_block(json, block, depth);
    json.end_array();
}

void write_inlines(JsonWriter& json, const std::vector<core::Inline>& inlines, std::uint32_t depth) {
    json.begin_array();
    for (const core::Inline& node : inlines)
        write_inline(json, node, depth);
    json.end_array();
}

// Expects an object that was just opened and leaves it open for the members of the kind at hand.
// The branches call it first, so a reader of the stream knows the type before the members that
// depend on it.
void write_type_and_id(JsonWriter& json, std::string_view type, core::NodeId id) {
    json.key("type");
    json.string(type);
    json.key("id");
    json.uint(id);
}

// The members of a style that are written when set, in their order.
struct StyleMember {
    // A pointer to member lets one loop test the flags of any style. The text beside it is the
    // finished member with colon and value but without a comma, since the need for one depends on
    // the flags set before it.
    bool core::TextStyle::*flag;
    std::string_view text;
};
// The order has to stay that of write_text_style_json, or a text that needs an escape would list
// its style differently from one that does not. A member added here also has to fit the fixed tail
// buffer in write_compact_text_inline.
constexpr StyleMember style_members[] = {
    {&core::TextStyle::bold, "\"bold\":true"sv},
    {&core::TextStyle::italic, "\"italic\":true"sv},
    {&core::TextStyle::underline, "\"underline\":true"sv},
    {&core::TextStyle::strikethrough, "\"strikethrough\":true"sv},
    {&core::TextStyle::superscript, "\"superscript\":true"sv},
    {&core::TextStyle::subscript, "\"subscript\":true"sv},
};

// A text inline in the compact form, made in one piece when its text needs
// no escape: most of a document's content is words, and their objects
// written member by member cost some ten writer calls each. Returns false,
// having written nothing, when the inline takes the generic way.
bool write_compact_text_inline(JsonWriter& json, const core::TextInline& text) {
    // The text is copied raw further down, so one holding a character that JSON must escape has to
    // be turned away here. Styles other than Compact are turned away because the constants below
    // have one fixed layout. Both tests come before any output, so the caller can still start the
    // object itself.
    if (json.style() != JsonStyle::Compact || json_string_needs_escape(text.text))
        return false;
    constexpr std::string_view head_start = "{\"type\":\"text\",\"id\":"sv;
    constexpr std::string_view text_key = ",\"text\":\""sv;
    constexpr std::string_view style_key = "\",\"style\":{"sv;
    // The 20 bytes in the middle are for the id: the largest 64-bit unsigned number,
    // 18446744073709551615, has 20 digits. The result of to_chars is used without an error check
    // on the strength of that, and the text key behind the digits has its own share of the array.
    std::array<char, head_start.size() + 20 + text_key.size()> head;
    std::memcpy(head.data(), head_start.data(), head_start.size());
    char* head_end = std::to_chars(head.data() + head_start.size(), head.data() + head.size(), text.id).ptr;
    std::memcpy(head_end, text_key.data(), text_key.size());
    head_end += text_key.size();

    // With all six flags set the tail takes 11 bytes for the style key, 94 for the members, 5 for
    // the commas between them and 2 for the closing braces, 112 together. The copies below are not
    // checked against the 128, so a new member has to be counted in here.
    std::array<char, 128> tail;
    std::memcpy(tail.data(), style_key.data(), style_key.size());
    char* tail_end = tail.data() + style_key.size();
    bool first = true;
    for (const StyleMember& member : style_members) {
        if (!(text.style.*member.flag))
            continue;
        // The comma goes before a member, from the second one written on: bold with italic gives
        // "bold":true,"italic":true, while italic alone follows the opening brace directly.
        if (!first)
            *tail_end++ = ',';
        first = false;
        std::memcpy(tail_end, member.text.data(), member.text.size());
        tail_end += member.text.size();
    }
    // The first brace closes the style and the second the inline. With no flag set they come right
    // behind the style key, which gives the empty style object that the generic way writes too.
    std::memcpy(tail_end, "}}", 2);
    tail_end += 2;

    const auto head_size = std::size_t(head_end - head.data());
    const auto tail_size = std::size_t(tail_end - tail.data());
    // The size asked for has to be exactly what the three copies fill. For id 7, the text Hi and
    // bold alone, the head is 20 + 1 + 9 = 30 bytes, the text 2 and the tail 11 + 11 + 2 = 24, so
    // 56 bytes are asked for and 56 are written.
    char* out = json.fill_value(head_size + text.text.size() + tail_size);
    std::memcpy(out, head.data(), head_size);
    out += head_size;
    std::memcpy(out, text.text.data(), text.text.size());
    std::memcpy(out + text.text.size(), tail.data(), tail_size);
    return true;
}

void write_inline(JsonWriter& json, const core::Inline& node, std::uint32_t depth) {
    // Comes before the short way for text, so a text inline past the limit turns into null like
    // any other kind. An inline at max_depth itself is still written; the first one dropped is at
    // max_depth + 1.
    if (depth > max_depth) {
        json.null();
        return;
    }
    // The short way writes a whole object, braces included, so it has to be tried before
    // begin_object. When it returns false nothing has been written, and the text goes through the
    // first branch of the visit instead.
    if (const auto* text = std::get_if<core::TextInline>(&node.value); text && write_compact_text_inline(json, *text))
        return;
    json.begin_object();
    std::visit(core::Overloaded{
                   [&](const core::TextInline& text) {
                       // Reached by texts that need escaping and by styles other than Compact. The
                       // members and their order have to match the pieces joined in
                       // write_compact_text_inline: type, id, text, style.
                       write_type_and_id(json, "text"sv, text.id);
                       json.key("text");
                       json.string(text.text);
                       json.key("style");
                       write_text_style_json(json, text.style);
                   },
                   [&](const core::CodeInline& code) {
                       write_type_and_id(json, "code"sv, code.id);
                       json.key("text");
                       json.string(code.text);
                   },
                   [&](const core::LinkInline& link) {
                       write_type_and_id(json, "link"sv, link.id);
                       json.key("url");
                       json.string(link.url);
                       json.key("content");
                       // Links are the one kind of inline that holds others, so this depth counts
                       // links within links: a text directly in a paragraph is at 0, one inside a
                       // link there at 1.
                       write_inlines(json, link.content, depth + 1);
                   },
                   [&](const core::FootnoteRefInline& ref) {
                       write_type_and_id(json, "footnote_ref"sv, ref.id);
                       json.key("label");
                       json.string(ref.label);
                   },
                   [&](const core::InlineImage& image) {
                       write_type_and_id(json, "inline_image"sv, image.id);
                       json.key("image_ref");
                       write_image_ref(json, image.image_ref);
                       json.key("alt_text");
                       write_optional_string(json, image.alt_text);
                   },
                   [&](const core::SoftBreak& soft) { write_type_and_id(json, "soft_break"sv, soft.id); },
                   [&](const core::LineBreak& line) { write_type_and_id(json, "line_break"sv, line.id); },
               },
               node.value);
    json.end_object();
}

void write_cell_value(JsonWriter& json, const core::CellValue& value, std::uint32_t depth) {
    // Formula results can hold further formulas, so this recursion needs a bound of its own. The
    // null stands where the caller has already written the key "value" or "result", which would
    // otherwise be left without a value.
    if (depth > max_depth) {
        json.null();
        return;
    }
    json.begin_object();
    // The key is written once for all kinds, so a branch has to begin with the string that is its
    // value. One that began with another key would leave this one dangling.
    json.key("type");
    std::visit(core::Overloaded{
                   [&](const core::TextCellValue& text) {
                       json.string("text"sv);
                       json.key("value");
                       json.string(text.value);
                   },
                   [&](const core::NumberCellValue& number) {
                       json.string("number"sv);
                       json.key("value");
                       json.number(number.value);
                   },
                   [&](const core::BooleanCellValue& boolean) {
                       json.string("boolean"sv);
                       json.key("value");
                       json.boolean(boolean.value);
                   },
                   [&](const core::DateCellValue& date) {
                       json.string("date"sv);
                       json.key("value");
                       json.string(date.value);
                   },
                   [&](const core::FormulaCellValue& formula) {
                       json.string("formula"sv);
                       json.key("expression");
                       json.string(formula.expression);
                       // Without a stored result the member is left out altogether. The first star
                       // opens the optional and the second the holder inside it, which is needed
                       // because a value cannot directly contain another of its own type.
                       if (formula.result) {
                           json.key("result");
                           write_cell_value(json, **formula.result, depth + 1);
                       }
                   },
                   [&](const core::ErrorCellValue& error) {
                       json.string("error"sv);
                       json.key("value");
                       json.string(error.value);
                   },
               },
               value.value);
    json.end_object();
}

void write_table(JsonWriter& json, const core::Table& table, std::uint32_t depth) {
    json.begin_object();
    json.key("rows");
    json.begin_array();
    // Rows come through the reader and not from the table's own fields, as they do in table_value
    // and write_table_block_record, so the three agree on what the rows are. One row is finished
    // before the next is asked for.
    core::TableRowReader reader(table);
    for (std::size_t r = 0; r < reader.size(); ++r) {
        const core::TableRow& row = reader.row(r);
        json.begin_object();
        json.key("id");
        json.uint(row.id);
        json.key("cells");
        json.begin_array();
        for (const core::TableCell& cell : row.cells) {
            json.begin_object();
            json.key("id");
            json.uint(cell.id);
            json.key("content");
            // Cell content lies one level below the table's block, whose depth write_block hands
            // in unchanged. In a top-level table a list inside a cell is at depth 1 and the blocks
            // of its items at 2.
            write_blocks(json, cell.content, depth + 1);
            json.key("col_span");
            json.uint(cell.col_span);
            json.key("row_span");
            json.uint(cell.row_span);
            if (cell.value) {
                json.key("value");
                // Starts again at 0, because the nesting of formula results is counted apart from
                // that of blocks: a cell deep inside nested tables still has the full limit for
                // its value.
                write_cell_value(json, *cell.value, 0);
            }
            json.end_object();
        }
        json.end_array();
        json.key("is_header");
        json.boolean(row.is_header);
        if (row.source_row) {
            json.key("source_row");
            json.uint(*row.source_row);
        }
        json.end_object();
    }
    json.end_array();
    json.key("num_columns");
    json.uint(table.num_columns);
    json.key("header_row_count");
    json.uint(table.header_row_count);
    json.key("may_continue_from_previous");
    json.boolean(table.may_continue_from_previous);
    json.key("may_continue_to_next");
    json.boolean(table.may_continue_to_next);
    json.end_object();
}

void write_block(JsonWriter& json, const core::Block& block, std::uint32_t depth) {
    // Ends the recursion through cells, list items, sections and shapes, so the call stack stays
    // bounded however deeply a document is nested. The null keeps the enclosing array well formed.
    if (depth > max_depth) {
        json.null();
        return;
    }
    json.begin_object();
    std::visit(core::Overloaded{
                   [&](const core::HeadingBlock& heading) {
                       write_type_and_id(json, "heading"sv, heading.id);
                       json.key("level");
                       json.uint(heading.level);
                       json.key("content");
                       // Inlines begin their own count at 0, however deep the block lies. No
                       // inline leads back to a block, so at worst the two depths add up.
                       write_inlines(json, heading.content, 0);
                   },
                   [&](const core::ParagraphBlock& paragraph) {
                       write_type_and_id(json, "paragraph"sv, paragraph.id);
                       json.key("content");
                       write_inlines(json, paragraph.content, 0);
                   },
                   [&](const core::TableBlock& table) {
                       write_type_and_id(json, "table"sv, table.id);
                       json.key("table");
                       write_table(json, table.table, depth);
                   },
                   [&](const core::ListBlock& list) {
                       write_type_and_id(json, "list"sv, list.id);
                       json.key("items");
                       json.begin_array();
                       for (const core::ListItem& item : list.items) {
                           json.begin_object();
                           json.key("id");
                           json.uint(item.id);
                           json.key("content");
                           // The item's own object does not count as a level; the blocks in it are
                           // one below the list, just as children are one below their section or
                           // shape.
                           write_blocks(json, item.content, depth + 1);
                           json.end_object();
                       }
                       json.end_array();
                       json.key("kind");
                       json.string(list_kind_text(list.kind));
                       json.key("start");
                       json.uint(list.start);
                       json.key("numbering");
                       json.string(list_numbering_text(list.numbering));
                   },
                   [&](const core::CodeBlock& code) {
                       write_type_and_id(json, "code_block"sv, code.id);
                       json.key("text");
                       json.string(code.text);
                       json.key("language");
                       write_optional_string(json, code.language);
                   },
                   [&](const core::ImageBlock& image) {
                       write_type_and_id(json, "image"sv, image.id);
                       json.key("image_ref");
                       write_image_ref(json, image.image_ref);
                       json.key("alt_text");
                       write_optional_string(json, image.alt_text);
                   },
                   [&](const core::PageBreakBlock& page_break) {
                       write_type_and_id(json, "page_break"sv, page_break.id);
                   },
                   [&](const core::ThematicBreakBlock& thematic_break) {
                       write_type_and_id(json, "thematic_break"sv, thematic_break.id);
                   },
                   [&](const core::SectionBlock& section) {
                       write_type_and_id(json, "section"sv, section.id);
                       json.key("role");
                       // The key is there for any section, with a word, an object for a named
                       // role, or null when no role is set.
                       if (section.role)
                           write_section_role_json(json, *section.role);
                       else
                           json.null();
                       json.key("children");
                       write_blocks(json, section.children, depth + 1);
                   },
                   [&](const core::ShapeBlock& shape) {
                       write_type_and_id(json, "shape"sv, shape.id);
                       json.key("kind");
                       write_shape_kind_json(json, shape.kind);
                       json.key("children");
                       write_blocks(json, shape.children, depth + 1);
                       json.key("alt_text");
                       write_optional_string(json, shape.alt_text);
                   },
               },
               block.value);
    json.end_object();
}

// ---- generic values -------------------------------------------------------
// Members are set in ascending key order, so each set() appends at the end.

template <class OptionalText>
JsonValue optional_string_value(const OptionalText& text) {
    // Gives an explicit null for an unset text, as write_optional_string does, so the key is
    // present in both forms. The template serves the same two kinds of optional.
    if (text)
        return JsonValue(*text);
    return JsonValue(JsonNull{});
}

JsonValue image_ref_value(const core::ImageRef& ref) {
    JsonObject object;
    object.set("index", ref.index);
    return object;
}

// Lists the flags that are set, like write_text_style_json, but in alphabetical order:
// strikethrough and subscript come before underline here and after it there. A new flag has to go
// to its sorted place to keep the rule above.
JsonValue text_style_value(const core::TextStyle& style) {
    JsonObject object;
    if (style.bold)
        object.set("bold", true);
    if (style.italic)
        object.set("italic", true);
    if (style.strikethrough)
        object.set("strikethrough", true);
    if (style.subscript)
        object.set("subscript", true);
    if (style.superscript)
        object.set("superscript", true);
    if (style.underline)
        object.set("underline", true);
    return object;
}

JsonValue block_value(const core::Block& block, std::uint32_t depth);
JsonValue inline_value(const core::Inline& node, std::uint32_t depth);

JsonValue blocks_value(const std::vector<core::Block>& blocks, std::uint32_t depth) {
    JsonArray array;
    // The reservation is exact, since a block past the limit adds a null and not nothing.
    array.reserve(blocks.size());
    for (const core::Block& block : blocks)
        array.push_back(block_value(block, depth));
    return array;
}

JsonValue inlines_value(const std::vector<core::Inline>& inlines, std::uint32_t depth) {
    JsonArray array;
    array.reserve(inlines.size());
    for (const core::Inline& node : inlines)
        array.push_back(inline_value(node, depth));
    return array;
}

JsonValue inline_value(const core::Inline& node, std::uint32_t depth) {
    // Has to cut at the same depth as write_inline, so that both forms put null in the same
    // places. block_value and cell_value_value mirror their streaming partners in the same way.
    if (depth > max_depth)
        return JsonNull{};
    JsonObject object;
    std::visit(core::Overloaded{
                   [&](const core::TextInline& text) {
                       object.set("id", text.id);
                       object.set("style", text_style_value(text.style));
                       object.set("text", text.text);
                       object.set("type", "text");
                   },
                   [&](const core::CodeInline& code) {
                       object.set("id", code.id);
                       object.set("text", code.text);
                       object.set("type", "code");
                   },
                   [&](const core::LinkInline& link) {
                       object.set("content", inlines_value(link.content, depth + 1));
                       object.set("id", link.id);
                       object.set("type", "link");
                       object.set("url", link.url);
                   },
                   [&](const core::FootnoteRefInline& ref) {
                       object.set("id", ref.id);
                       object.set("label", ref.label);
                       object.set("type", "footnote_ref");
                   },
                   [&](const core::InlineImage& image) {
                       object.set("alt_text", optional_string_value(image.alt_text));
                       object.set("id", image.id);
                       object.set("image_ref", image_ref_value(image.image_ref));
                       object.set("type", "inline_image");
                   },
                   [&](const core::SoftBreak& soft) {
                       object.set("id", soft.id);
                       object.set("type", "soft_break");
                   },
                   [&](const core::LineBreak& line) {
                       object.set("id", line.id);
                       object.set("type", "line_break");
                   },
               },
               node.value);
    return object;
}

JsonValue cell_value_value(const core::CellValue& value, std::uint32_t depth) {
    if (depth > max_depth)
        return JsonNull{};
    JsonObject object;
    std::visit(core::Overloaded{
                   [&](const core::TextCellValue& text) {
                       object.set("type", "text");
                       object.set("value", text.value);
                   },
                   [&](const core::NumberCellValue& number) {
                       object.set("type", "number");
                       object.set("value", number.value);
                   },
                   [&](const core::BooleanCellValue& boolean) {
                       object.set("type", "boolean");
                       object.set("value", boolean.value);
                   },
                   [&](const core::DateCellValue& date) {
                       object.set("type", "date");
                       object.set("value", date.value);
                   },
                   [&](const core::FormulaCellValue& formula) {
                       // Sorted order puts "type" last for a formula and first for the other kinds
                       // of value, so it cannot be set once ahead of the visit as the streaming
                       // form does.
                       object.set("expression", formula.expression);
                       if (formula.result)
                           object.set("result", cell_value_value(**formula.result, depth + 1));
                       object.set("type", "formula");
                   },
                   [&](const core::ErrorCellValue& error) {
                       object.set("type", "error");
                       object.set("value", error.value);
                   },
               },
               value.value);
    return object;
}

JsonValue table_row_value(const core::TableRow& row, std::uint32_t depth) {
    JsonArray cells;
    cells.reserve(row.cells.size());
    for (const core::TableCell& cell : row.cells) {
        JsonObject cell_object;
        cell_object.set("col_span", cell.col_span);
        // The depth handed in is the table's, so the blocks in the cell get one more, as in
        // write_table. The cell's value again starts its own count at 0.
        cell_object.set("content", blocks_value(cell.content, depth + 1));
        cell_object.set("id", cell.id);
        cell_object.set("row_span", cell.row_span);
        if (cell.value)
            cell_object.set("value", cell_value_value(*cell.value, 0));
        // Moved and not copied, because the object may hold the whole tree of the cell's content.
        // The rows, the items of a list and the cells of a row are handed over in the same way.
        cells.push_back(std::move(cell_object));
    }
    JsonObject row_object;
    row_object.set("cells", std::move(cells));
    row_object.set("id", row.id);
    row_object.set("is_header", row.is_header);
    if (row.source_row)
        row_object.set("source_row", *row.source_row);
    return row_object;
}

JsonValue table_value(const core::Table& table, std::uint32_t depth) {
    JsonArray rows;
    core::TableRowReader reader(table);
    // Holds the rows of the table as values at the same time, which costs memory in proportion to
    // the sheet. Tables nested in other blocks take this way even in a record;
    // write_table_block_record avoids it for a top-level one.
    rows.reserve(reader.size());
    for (std::size_t r = 0; r < reader.size(); ++r)
        rows.push_back(table_row_value(reader.row(r), depth));
    JsonObject object;
    object.set("header_row_count", table.header_row_count);
    object.set("may_continue_from_previous", table.may_continue_from_previous);
    object.set("may_continue_to_next", table.may_continue_to_next);
    object.set("num_columns", table.num_columns);
    object.set("rows", std::move(rows));
    return object;
}

JsonValue block_value(const core::Block& block, std::uint32_t depth) {
    if (depth > max_depth)
        return JsonNull{};
    JsonObject object;
    std::visit(core::Overloaded{
                   [&](const core::HeadingBlock& heading) {
                       object.set("content", inlines_value(heading.content, 0));
                       object.set("id", heading.id);
                       // The braces accept only a conversion that cannot lose anything, so a
                       // change of the level's type to one that might not fit would fail to
                       // compile.
                       object.set("level", std::uint64_t{heading.level});
                       object.set("type", "heading");
                   },
                   [&](const core::ParagraphBlock& paragraph) {
                       object.set("content", inlines_value(paragraph.content, 0));
                       object.set("id", paragraph.id);
                       object.set("type", "paragraph");
                   },
                   [&](const core::TableBlock& table) {
                       object.set("id", table.id);
                       // The table is part of its block and takes the same depth; table_row_value
                       // adds the level for what is in the cells.
                       object.set("table", table_value(table.table, depth));
                       object.set("type", "table");
                   },
                   [&](const core::ListBlock& list) {
                       JsonArray items;
                       items.reserve(list.items.size());
                       for (const core::ListItem& item : list.items) {
                           JsonObject item_object;
                           item_object.set("content", blocks_value(item.content, depth + 1));
                           item_object.set("id", item.id);
                           items.push_back(std::move(item_object));
                       }
                       object.set("id", list.id);
                       object.set("items", std::move(items));
                       object.set("kind", list_kind_text(list.kind));
                       object.set("numbering", list_numbering_text(list.numbering));
                       object.set("start", list.start);
                       object.set("type", "list");
                   },
                   [&](const core::CodeBlock& code) {
                       object.set("id", code.id);
                       object.set("language", optional_string_value(code.language));
                       object.set("text", code.text);
                       object.set("type", "code_block");
                   },
                   [&](const core::ImageBlock& image) {
                       object.set("alt_text", optional_string_value(image.alt_text));
                       object.set("id", image.id);
                       object.set("image_ref", image_ref_value(image.image_ref));
                       object.set("type", "image");
                   },
                   [&](const core::PageBreakBlock& page_break) {
                       object.set("id", page_break.id);
                       object.set("type", "page_break");
                   },
                   [&](const core::ThematicBreakBlock& thematic_break) {
                       object.set("id", thematic_break.id);
                       object.set("type", "thematic_break");
                   },
                   [&](const core::SectionBlock& section) {
                       object.set("children", blocks_value(section.children, depth + 1));
                       object.set("id", section.id);
                       // The null is wrapped in a JsonValue so that both arms of the conditional
                       // have one type.
                       object.set("role", section.role ? section_role_to_json_value(*section.role)
                                                       : JsonValue(JsonNull{}));
                       object.set("type", "section");
                   },
                   [&](const core::ShapeBlock& shape) {
                       object.set("alt_text", optional_string_value(shape.alt_text));
                       object.set("children", blocks_value(shape.children, depth + 1));
                       object.set("id", shape.id);
                       object.set("kind", shape_kind_to_json_value(shape.kind));
                       object.set("type", "shape");
                   },
               },
               block.value);
    return object;
}

}  // namespace

// The public writers start the depth at 0, whatever the value was taken from: a block lifted out
// of a deep section has the full limit below it again. A caller inside the recursion has to use
// the internal functions, or the count would start over.
void write_block_json(JsonWriter& json, const core::Block& block) { write_block(json, block, 0); }

void write_inline_json(JsonWriter& json, const core::Inline& node) { write_inline(json, node, 0); }

void write_table_json(JsonWriter& json, const core::Table& table) { write_table(json, table, 0); }

void write_cell_value_json(JsonWriter& json, const core::CellValue& value) { write_cell_value(json, value, 0); }

void write_text_style_json(JsonWriter& json, const core::TextStyle& style) {
    // A flag that is not set is left out and not written as false, so a plain style gives an empty
    // object. The order here is the one style_members repeats for the compact form.
    json.begin_object();
    if (style.bold) {
        json.key("bold");
        json.boolean(true);
    }
    if (style.italic) {
        json.key("italic");
        json.boolean(true);
    }
    if (style.underline) {
        json.key("underline");
        json.boolean(true);
    }
    if (style.strikethrough) {
        json.key("strikethrough");
        json.boolean(true);
    }
    if (style.superscript) {
        json.key("superscript");
        json.boolean(true);
    }
    if (style.subscript) {
        json.key("subscript");
        json.boolean(true);
    }
    json.end_object();
}

void write_shape_kind_json(JsonWriter& json, const core::ShapeKind& kind) {
    // A reader has to expect two shapes: a string for the fixed kinds and an object with one
    // member for a custom one. That keeps a custom name that happens to read "rectangle" apart
    // from the real rectangle.
    if (kind.code != core::ShapeKindCode::Custom) {
        json.string(shape_kind_text(kind.code));
        return;
    }
    json.begin_object();
    json.key("custom");
    // The name is read without a test, so a kind with the code Custom must have its custom_name
    // set.
    json.string(*kind.custom_name);
    json.end_object();
}

void write_section_role_json(JsonWriter& json, const core::SectionRole& role) {
    // The name counts for Named alone; with any other kind it is ignored, even if it holds text.
    if (role.kind != core::SectionRoleKind::Named) {
        json.string(section_role_text(role.kind));
        return;
    }
    json.begin_object();
    json.key("named");
    json.string(role.name);
    json.end_object();
}

// Writes by hand what the general way in write_block_record would give for a table, so the keys
// have to stay in ascending order: id, page, table, type, zarn, and within the table
// header_row_count down to rows. A member added to table_value has to be added here at its sorted
// place, or table records would lack it.
void write_table_block_record(JsonWriter& json, const core::TableBlock& block,
                              std::optional<std::uint64_t> page) {
    const core::Table& table = block.table;
    json.begin_object();
    json.key("id");
    json.uint(block.id);
    if (page) {
        json.key("page");
        json.uint(*page);
    }
    json.key("table");
    json.begin_object();
    json.key("header_row_count");
    json.uint(table.header_row_count);
    json.key("may_continue_from_previous");
    json.boolean(table.may_continue_from_previous);
    json.key("may_continue_to_next");
    json.boolean(table.may_continue_to_next);
    json.key("num_columns");
    json.uint(table.num_columns);
    json.key("rows");
    json.begin_array();
    core::TableRowReader reader(table);
    // The value of a row is written and dropped before the next is built, so memory follows the
    // largest row and not the table. Depth 0 is what block_value would hand down for a top-level
    // table, so nested content is cut at the same level.
    for (std::size_t r = 0; r < reader.size(); ++r)
        write_json_value(json, table_row_value(reader.row(r), 0));
    json.end_array();
    json.end_object();
    json.key("type");
    json.string("table"sv);
    json.key("zarn");
    json.string("block"sv);
    json.end_object();
}

// The generic counterparts of the public writers, likewise starting at depth 0. They return a tree
// that the caller may still add keys to, as write_block_record does.
JsonValue block_to_json_value(const core::Block& block) { return block_value(block, 0); }

JsonValue inline_to_json_value(const core::Inline& node) { return inline_value(node, 0); }

JsonValue cell_value_to_json_value(const core::CellValue& value) { return cell_value_value(value, 0); }

JsonValue shape_kind_to_json_value(const core::ShapeKind& kind) {
    // Makes the same choice between word and object as write_shape_kind_json, and relies in the
    // same way on custom_name being set for Custom. The two have to change together.
    if (kind.code != core::ShapeKindCode::Custom)
        return shape_kind_text(kind.code);
    JsonObject object;
    object.set("custom", *kind.custom_name);
    return object;
}

JsonValue section_role_to_json_value(const core::SectionRole& role) {
    // Mirrors write_section_role_json: a word for the fixed roles, and {"named": name} for a named
    // one, so that a name equal to a fixed word stays distinguishable.
    if (role.kind != core::SectionRoleKind::Named)
        return section_role_text(role.kind);
    JsonObject object;
    object.set("named", role.name);
    return object;
}

void write_block_record(JsonWriter& json, const core::Block& block, std::optional<std::uint64_t> page) {
    // A table is written row by row: a sheet's table can be far larger than
    // any other record.
    if (const auto* table = std::get_if<core::TableBlock>(&block.value)) {
        write_table_block_record(json, *table, page);
        return;
    }
    // At depth 0 the limit cannot strike, so the result is an object and not null, and the test
    // below finds it.
    JsonValue record = block_to_json_value(block);
    if (auto* object = std::get_if<JsonObject>(&record.value)) {
        // No kind of block has a member called "zarn" or "page", so neither call overwrites
        // anything. The keys are set out of order here, yet the object keeps itself sorted: a
        // paragraph's record reads content, id, page, type, zarn. Without a known page the key is
        // left out.
        object->set("zarn", JsonValue("block"));
        if (page)
            object->set("page", JsonValue(*page));
    }
    write_json_value(json, record);
}

}  // namespace zarn::app
