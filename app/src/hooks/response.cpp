/*
 * Merges the JSON answer of a hook into a Document. An answer for one page goes through
 * apply_hook_response, which hands its spans, regions and blocks to a merge step each and passes
 * overlays, entities and labels on to their own stores; a document-level answer is split into
 * entries that take the same path page by page. The merge steps turn entries into blocks with
 * identifiers drawn from the document, note pages and boxes in the presentation, and put the
 * finished blocks into the content in one insert. Spans must be merged before regions and blocks,
 * because they become paragraphs only while the page has no text. Malformed entries are mostly
 * dropped one at a time, so the rest of an answer still counts.
 */
#include "app/src/hooks/response.h"

#include "app/src/hooks/content_pages.h"
#include "app/src/hooks/hook_message.h"
#include "app/src/hooks/properties.h"
#include "app/src/hooks/requests.h"
#include "core/src/document/block_text.h"
#include "core/src/document/builders.h"
#include "core/src/document/sheet_table.h"
#include "core/src/format.h"
#include "core/src/limits.h"
#include "core/src/unicode.h"

#include <cmath>
#include <iterator>
#include <type_traits>
#include <string>
#include <utility>
#include <variant>

namespace zarn::app {

namespace {

constexpr std::uint8_t max_heading_level = 6;

// Null in gives null out, here and in the two readers below, so a lookup of a missing key can be
// passed straight in and tested once at the end.
const JsonArray* array_of(const JsonValue* value) { return value ? std::get_if<JsonArray>(&value->value) : nullptr; }
const JsonObject* object_of(const JsonValue* value) {
    return value ? std::get_if<JsonObject>(&value->value) : nullptr;
}
const std::string* string_of(const JsonValue* value) {
    return value ? std::get_if<std::string>(&value->value) : nullptr;
}
// Only a number written without sign, fraction or exponent reads as one.
std::optional<std::uint64_t> unsigned_of(const JsonValue* value) {
    if (const auto* number = value ? std::get_if<std::uint64_t>(&value->value) : nullptr)
        return *number;
    return std::nullopt;
}
// A missing key and a value of another type, such as the number 1 or the text "true", both read as
// false.
bool flag_of(const JsonValue* value) {
    const bool* flag = value ? std::get_if<bool>(&value->value) : nullptr;
    return flag && *flag;
}
// A JSON number may be held as any of three types, so each is tried. Unlike unsigned_of this
// accepts signs and fractions: -3 and 2.5 are numbers here but no valid index, level or identifier
// there.
std::optional<double> number_of(const JsonValue& value) {
    if (const auto* number = std::get_if<std::uint64_t>(&value.value))
        return static_cast<double>(*number);
    if (const auto* number = std::get_if<std::int64_t>(&value.value))
        return static_cast<double>(*number);
    if (const auto* number = std::get_if<double>(&value.value))
        return *number;
    return std::nullopt;
}

// Two opposite corners as the hook sent them, in no promised order; ordered_box sorts them before
// they are stored.
struct Corners {
    double x0, y0, x1, y1;
};

// The first four entries of a "bbox" array, when there are at least four and
// all four are numbers.
std::optional<Corners> corners_of(const JsonValue& value) {
    // Entries after the fourth are ignored, while one bad value among the first four refuses the
    // whole box.
    const auto* entries = std::get_if<JsonArray>(&value.value);
    if (!entries || entries->size() < 4)
        return std::nullopt;
    std::optional<double> c[4];
    for (std::size_t i = 0; i < 4; ++i)
        if (!(c[i] = number_of((*entries)[i])))
            return std::nullopt;
    return Corners{*c[0], *c[1], *c[2], *c[3]};
}

// The smaller and larger of a pair; a first value that is not a number gives
// way to the second.
double lower(double first, double second) { return std::isnan(first) || second < first ? second : first; }
// A comparison with NaN is false, so a second value that is NaN also loses: upper(5, NaN) and
// upper(NaN, 5) both give 5. The result is NaN only when both values are.
double upper(double first, double second) { return std::isnan(first) || first < second ? second : first; }

// Accepts the corners in either order on each axis: 10, 40, 2, 8 becomes 2, 8, 10, 40.
core::BoundingBox ordered_box(const Corners& c) {
    return core::BoundingBox{lower(c.x0, c.x1), lower(c.y0, c.y1), upper(c.x0, c.x1), upper(c.y0, c.y1)};
}

// Turns a failed allocation into an empty optional, which callers chain: a second identifier is
// asked for only if the first was granted, so testing the last one covers them all.
std::optional<core::NodeId> next_id(const core::Document& document) {
    core::Result<core::NodeId> id = core::alloc_node_id(document);
    if (!id)
        return std::nullopt;
    return id.value();
}

// The identifier must already have been drawn with next_id; the text gets the default style.
core::Inline plain_inline(core::NodeId id, std::string text) {
    return core::Inline{core::TextInline{id, std::move(text), core::TextStyle{}}};
}

// The entries an answer's list is looked at, with the message when it is cut.
std::span<const JsonValue> limited_entries(const JsonArray& entries, std::uint64_t page, const char* what) {
    // The result is a view into `entries`, so the JSON answer must outlive it.
    if (entries.size() <= max_hook_entries)
        return entries;
    print_hook_message(core::format("hook: page {}: {} {} exceeds limit of {}, truncating", page, entries.size(),
                                    what, max_hook_entries));
    return std::span<const JsonValue>(entries).first(max_hook_entries);
}

// New blocks of a leading empty page open the content, so the page breaks
// of the pages between it and the first block's page, which a document
// that began empty never held, follow them.
void insert_page_blocks(core::Document& document, std::uint64_t page, std::vector<core::Block> blocks) {
    // Needed before the step below, which would otherwise add page breaks for a page that gains no
    // blocks.
    if (blocks.empty())
        return;
    const std::uint64_t leading = leading_empty_pages(document);
    if (page < leading && !document.content.empty()) {
        // One break for each step from this page to the first page with content. With leading 3
        // and page 1 the loop runs for 2 and 1, so two breaks follow the new blocks and the old
        // content stays on page 3.
        for (std::uint64_t missing = leading - page; missing > 0; --missing) {
            std::optional<core::NodeId> id = next_id(document);
            if (!id)
                break;
            blocks.push_back(core::Block{core::PageBreakBlock{*id}});
        }
    }
    // The position is worked out while the content is still unchanged, and the breaks are already
    // at the back of `blocks`, so a single insert keeps blocks and breaks together.
    auto at = document.content.begin() + static_cast<std::ptrdiff_t>(page_insertion_point(document, page));
    document.content.insert(at, std::make_move_iterator(blocks.begin()), std::make_move_iterator(blocks.end()));
}

// Calls visit(children) for each list of blocks nested directly in `block`.
template <class BlockT, class Visit>
void for_each_child_list(BlockT& block, Visit&& visit) {
    if (auto* table = std::get_if<core::TableBlock>(&block.value)) {
        // A compact sheet table is read row by row, and made ordinary
        // before its cells can be changed.
        if constexpr (std::is_const_v<BlockT>) {
            // The rows are handed out one at a time and the table stays as it is, so a search does
            // not expand it.
            core::for_each_table_row(table->table, [&](const core::TableRow& row) {
                for (const auto& cell : row.cells)
                    visit(cell.content);
            });
        } else {
            // Expanding must come before the loop, which reads table.rows directly. It happens on
            // each mutable walk through a table, even if nothing inside is changed afterwards.
            core::expand_sheet_table(table->table);
            for (auto& row : table->table.rows)
                for (auto& cell : row.cells)
                    visit(cell.content);
        }
    } else if (auto* list = std::get_if<core::ListBlock>(&block.value)) {
        for (auto& item : list->items)
            visit(item.content);
    } else if (auto* section = std::get_if<core::SectionBlock>(&block.value)) {
        visit(section->children);
    } else if (auto* shape = std::get_if<core::ShapeBlock>(&block.value)) {
        visit(shape->children);
    }
}

// Depth-first search over block identifiers; identifiers of inlines, rows and cells are not
// compared.
bool find_at_depth(std::span<const core::Block> blocks, core::NodeId id, std::uint32_t depth) {
    for (const core::Block& block : blocks) {
        if (block_id(block) == id)
            return true;
        // Tested after the block's own identifier, so a block at the maximum depth can still be
        // found while its children are not looked at.
        if (depth >= core::limits::max_nesting_depth)
            continue;
        bool found = false;
        for_each_child_list(block, [&](const std::vector<core::Block>& children) {
            // The walk over the child lists cannot be stopped early, so once there is a match the
            // short circuit skips the search in the lists that remain.
            found = found || find_at_depth(children, id, depth + 1);
        });
        if (found)
            return true;
    }
    return false;
}

// Walks with the same depth limit as find_at_depth, so a block that the search can find is also
// within reach here.
void rewrite_at_depth(std::vector<core::Block>& blocks, core::NodeId id, bool heading, std::uint8_t level,
                      core::NodeId inline_id, std::string_view text, std::uint32_t depth) {
    for (core::Block& block : blocks) {
        if (block_id(block) == id) {
            // The old value is replaced as a whole: a section or table with this identifier loses
            // its children and becomes a plain heading or paragraph. The block keeps its
            // identifier, so page assignments stored under it still apply.
            std::vector<core::Inline> content{plain_inline(inline_id, std::string(text))};
            if (heading)
                block.value = core::HeadingBlock{id, level, std::move(content)};
            else
                block.value = core::ParagraphBlock{id, std::move(content)};
            // The new value has no child blocks, so there is nothing to descend into; the blocks
            // after it are still visited.
            continue;
        }
        if (depth >= core::limits::max_nesting_depth)
            continue;
        for_each_child_list(block, [&](std::vector<core::Block>& children) {
            rewrite_at_depth(children, id, heading, level, inline_id, text, depth + 1);
        });
    }
}

// Whether any block of the page holds text. A scanned page holds only its
// image: OCR text is the page's content then, not just raw spans.
bool holds_text(std::span<const core::Block> blocks) {
    std::string text;
    for (const core::Block& block : blocks) {
        text.clear();
        core::write_block_text(block, text, 0);
        // Reads whole code points, since white space outside ASCII takes several bytes in UTF-8. A
        // page of blanks and line feeds therefore counts as holding no text.
        std::size_t position = 0;
        while (position < text.size())
            if (!core::is_white_space(core::next_code_point(text, position)))
                return true;
    }
    return false;
}

// Adds the answered spans to the raw spans in any case, and makes one paragraph per span only when
// the page has no text of its own.
void merge_spans(core::Document& document, const JsonArray& entries, std::uint64_t page,
                 std::optional<double> height) {
    std::vector<core::RawSpan> spans =
        collect_hook_spans(page, height.has_value(), height.value_or(0), limited_entries(entries, page, "spans"));
    core::Presentation& presentation = core::presentation_mut(document);
    // The spans are copied, not moved, because the loop below still needs their text, style and
    // box.
    presentation.raw_spans.insert(presentation.raw_spans.end(), spans.begin(), spans.end());
    // A page that has text keeps it; the spans stay only as raw spans.
    if (holds_text(page_blocks(document, page)))
        return;
    std::vector<core::Block> paragraphs;
    for (core::RawSpan& span : spans) {
        // The inline's identifier is taken before the paragraph's, the reverse of text_block;
        // changing the order would change the numbering of the resulting document.
        std::optional<core::NodeId> inline_id = next_id(document);
        std::optional<core::NodeId> paragraph_id = inline_id ? next_id(document) : std::nullopt;
        // Without identifiers no later span can succeed either, so the loop ends; the paragraphs
        // already made are still inserted.
        if (!paragraph_id)
            break;
        core::TextStyle style;
        style.bold = span.is_bold;
        style.italic = span.is_italic;
        // Moving the text out of the span is possible because raw_spans received its own copy
        // above.
        std::vector<core::Inline> content{core::Inline{core::TextInline{*inline_id, std::move(span.text), style}}};
        paragraphs.push_back(core::Block{core::ParagraphBlock{*paragraph_id, std::move(content)}});
        // Both identifiers are given the page, but the box is stored for the inline alone.
        overlay_set_page(presentation.page_assignments, *paragraph_id, page);
        overlay_set_page(presentation.page_assignments, *inline_id, page);
        overlay_set_bbox(presentation.geometry, *inline_id, span.bbox);
    }
    insert_page_blocks(document, page, std::move(paragraphs));
}

// A block holding one unstyled text inline: the block's identifier is taken
// first, then the inline's.
std::optional<core::Block> text_block(const core::Document& document, std::string text, bool heading,
                                      std::uint8_t level) {
    std::optional<core::NodeId> id = next_id(document);
    std::optional<core::NodeId> inline_id = id ? next_id(document) : std::nullopt;
    if (!inline_id)
        return std::nullopt;
    std::vector<core::Inline> content{plain_inline(*inline_id, std::move(text))};
    if (heading)
        return core::Block{core::HeadingBlock{*id, level, std::move(content)}};
    return core::Block{core::ParagraphBlock{*id, std::move(content)}};
}

// Builds a table block from region.table.rows, an array of arrays of cell objects. One row that is
// not an array refuses the whole table, whereas a cell without text just becomes an empty cell.
std::optional<core::Block> table_region(const core::Document& document, const JsonValue& region) {
    const JsonValue* table_value = json_map_get(region, "table");
    const JsonArray* rows = table_value ? array_of(json_map_get(*table_value, "rows")) : nullptr;
    if (!rows)
        return std::nullopt;
    const std::uint64_t header_rows = unsigned_of(json_map_get(*table_value, "header_rows")).value_or(0);
    std::vector<core::TableRow> table_rows;
    for (const JsonValue& row : *rows) {
        const JsonArray* cells = std::get_if<JsonArray>(&row.value);
        if (!cells)
            return std::nullopt;
        std::vector<core::TableCell> table_cells;
        for (const JsonValue& cell : *cells) {
            const std::string* text = string_of(json_map_get(cell, "text"));
            // Each cell takes three identifiers, for the cell, its paragraph and its inline; the
            // row's follows its cells and the table's comes last. If they came out counting from
            // 10, a table of one row with two cells would use 10 to 15 for the cells, 16 for the
            // row and 17 for the table.
            std::optional<core::NodeId> cell_id = next_id(document);
            std::optional<core::NodeId> paragraph_id = cell_id ? next_id(document) : std::nullopt;
            std::optional<core::NodeId> inline_id = paragraph_id ? next_id(document) : std::nullopt;
            if (!inline_id)
                return std::nullopt;
            std::vector<core::Inline> content{plain_inline(*inline_id, text ? *text : std::string())};
            std::vector<core::Block> blocks{core::Block{core::ParagraphBlock{*paragraph_id, std::move(content)}}};
            // A span that is missing or not a plain unsigned number counts as 1.
            table_cells.push_back(core::TableCell{*cell_id, std::move(blocks),
                                                  unsigned_of(json_map_get(cell, "col_span")).value_or(1),
                                                  unsigned_of(json_map_get(cell, "row_span")).value_or(1),
                                                  std::nullopt});
        }
        std::optional<core::NodeId> row_id = next_id(document);
        if (!row_id)
            return std::nullopt;
        // The rows stored so far equal the index of this row. With header_rows 1, row 0 tests 0 <
        // 1 and is a header, while row 1 tests 1 < 1 and is not.
        const bool is_header = table_rows.size() < header_rows;
        table_rows.push_back(core::TableRow{*row_id, std::move(table_cells), is_header});
    }
    core::Table table = core::new_table(std::move(table_rows));
    std::optional<core::NodeId> id = next_id(document);
    if (!id)
        return std::nullopt;
    return core::Block{core::TableBlock{*id, std::move(table)}};
}

// Makes at most one block per region, chosen by its label. A region without a label is skipped,
// and a label not named below gives a paragraph.
void merge_regions(core::Document& document, const JsonArray& entries, std::uint64_t page) {
    std::vector<core::Block> made;
    for (const JsonValue& region : limited_entries(entries, page, "regions")) {
        const std::string* label = string_of(json_map_get(region, "label"));
        if (!label)
            continue;
        const std::string* text = string_of(json_map_get(region, "text"));
        std::optional<core::Block> block;
        // Regions carry no level that is read, so their headings are always level 1.
        if (*label == "heading")
            block = text_block(document, text ? *text : std::string(), true, 1);
        else if (*label == "figure" || *label == "image")
            block = text_block(document, text ? *text : core::format("[figure on page {}]", page), false, 0);
        else if (*label == "table")
            block = table_region(document, region);
        else
            block = text_block(document, text ? *text : std::string(), false, 0);
        if (!block)
            continue;
        // Nothing is recorded without a presentation; unlike merge_spans, this step does not ask
        // for one through presentation_mut.
        if (document.presentation) {
            const core::NodeId id = block_id(*block);
            overlay_set_page(document.presentation->page_assignments, id, page);
            const JsonValue* bbox = json_map_get(region, "bbox");
            // A malformed box costs the region only its box, and the block is kept; in a span the
            // same mistake drops the entry.
            if (std::optional<Corners> corners = bbox ? corners_of(*bbox) : std::nullopt)
                overlay_set_bbox(document.presentation->geometry, id, ordered_box(*corners));
        }
        made.push_back(std::move(*block));
    }
    insert_page_blocks(document, page, std::move(made));
}

// Missing, signed, fractional and zero levels give 1, and larger ones are cut to the maximum, so 9
// gives 6. The comparison is made on the full number because 257 narrowed first to eight bits
// would pass as 1.
std::uint8_t heading_level(const JsonValue* value) {
    std::optional<std::uint64_t> level = unsigned_of(value);
    if (!level || *level == 0)
        return 1;
    return *level > max_heading_level ? max_heading_level : static_cast<std::uint8_t>(*level);
}

// An entry with an unsigned "id" rewrites an existing block in place; one without it makes a new
// block on the page.
void merge_blocks(core::Document& document, const JsonArray& entries, std::uint64_t page) {
    // Blocks made by this answer, inserted together at the end; a later entry
    // may still rewrite one of them by its identifier.
    std::vector<core::Block> made;
    for (const JsonValue& entry : limited_entries(entries, page, "blocks")) {
        const std::string* type = string_of(json_map_get(entry, "type"));
        if (!type)
            continue;
        const std::string* text_value = string_of(json_map_get(entry, "text"));
        std::string text = text_value ? *text_value : std::string();
        const std::uint8_t level = heading_level(json_map_get(entry, "level"));
        // An "id" that is not a plain unsigned number, such as the text "7", reads as absent, so
        // the entry makes a new block.
        if (std::optional<std::uint64_t> id = unsigned_of(json_map_get(entry, "id"))) {
            // Looking first avoids drawing an identifier for a block that does not exist.
            if (!find_node_by_id(document.content, *id) && !find_node_by_id(made, *id))
                continue;
            std::optional<core::NodeId> inline_id = next_id(document);
            if (!inline_id)
                continue;
            // The block may be in either list, so both are rewritten. A type other than paragraph
            // or heading passes through both calls without effect.
            rewrite_block_by_id(document.content, *id, *type, level, *inline_id, text);
            rewrite_block_by_id(made, *id, *type, level, *inline_id, text);
            continue;
        }
        std::optional<core::Block> block;
        if (*type == "code_block") {
            std::optional<core::NodeId> id = next_id(document);
            // The inline's identifier is taken as for the other types and
            // left unused.
            if (!id || !next_id(document))
                continue;
            const std::string* language = string_of(json_map_get(entry, "language"));
            block = core::Block{core::CodeBlock{*id, std::move(text),
                                                language ? std::optional<std::string>(*language) : std::nullopt}};
        } else {
            // A type that is neither "code_block" nor "heading" ends up as a paragraph, with its
            // level ignored.
            block = text_block(document, std::move(text), *type == "heading", level);
        }
        if (!block)
            continue;
        if (document.presentation)
            overlay_set_page(document.presentation->page_assignments, block_id(*block), page);
        made.push_back(std::move(*block));
    }
    insert_page_blocks(document, page, std::move(made));
}

}  // namespace

// Null stands both for a value that is not an object and for a missing key. The pointer refers
// into `value` and is good only as long as that is.
const JsonValue* json_map_get(const JsonValue& value, std::string_view key) {
    const auto* object = std::get_if<JsonObject>(&value.value);
    return object ? object->find(key) : nullptr;
}

// Text is required, and a box, if given, must be well formed, or the entry is refused. Font and
// style keys are optional and a wrong type there is tolerated.
std::optional<core::RawSpan> span_from_hook_json(std::uint64_t page, bool page_height_known, double page_height,
                                                 const JsonValue& entry) {
    const std::string* text = string_of(json_map_get(entry, "text"));
    if (!text)
        return std::nullopt;
    core::RawSpan span;
    span.text = *text;
    if (const JsonValue* bbox = json_map_get(entry, "bbox")) {
        std::optional<Corners> corners = corners_of(*bbox);
        if (!corners)
            return std::nullopt;
        // Turns a box with its origin at the top left back to one at the bottom left, undoing the
        // turn made for the request. The two y values trade places so that the smaller stays
        // first: on a page 800 high, 100 and 120 become 680 and 700.
        if (page_height_known)
            *corners = Corners{corners->x0, page_height - corners->y1, corners->x1, page_height - corners->y0};
        span.bbox = ordered_box(*corners);
    }
    if (const std::string* name = string_of(json_map_get(entry, "font_name")))
        span.font_name = core::SharedName(std::optional<std::string>(*name));
    // A size that is not a number leaves the font size empty.
    if (const JsonValue* size = json_map_get(entry, "font_size"))
        span.font_size = number_of(*size);
    span.is_bold = flag_of(json_map_get(entry, "is_bold"));
    span.is_italic = flag_of(json_map_get(entry, "is_italic"));
    span.page_index = page;
    span.advance_scale = 1.0;
    return span;
}

// Entries that are refused are left out without a message; the others keep their order.
std::vector<core::RawSpan> collect_hook_spans(std::uint64_t page, bool page_height_known, double page_height,
                                              std::span<const JsonValue> entries) {
    std::vector<core::RawSpan> spans;
    for (const JsonValue& entry : entries)
        if (std::optional<core::RawSpan> span = span_from_hook_json(page, page_height_known, page_height, entry))
            spans.push_back(std::move(*span));
    return spans;
}

bool find_node_by_id(std::span<const core::Block> blocks, core::NodeId id) { return find_at_depth(blocks, id, 0); }

void rewrite_block_by_id(std::vector<core::Block>& blocks, core::NodeId id, std::string_view type,
                         std::uint8_t level, core::NodeId inline_id, std::string_view text) {
    // Checked before the walk, so other types neither change a block nor expand a table on the
    // way.
    if (type != "paragraph" && type != "heading")
        return;
    rewrite_at_depth(blocks, id, type == "heading", level, inline_id, text, 0);
}

void overlay_set_page(core::DenseOverlay<std::uint64_t>& overlay, core::NodeId id, std::uint64_t page) {
    (void)overlay.set(id, page);  // a refused identifier changes nothing
}

void overlay_set_bbox(core::DenseOverlay<core::BoundingBox>& overlay, core::NodeId id, core::BoundingBox box) {
    (void)overlay.set(id, box);
}

// Applies one page's answer; a value that is not an object, or an empty one, changes nothing. Keys
// are read independently, so one with the wrong type is passed over and the others still apply.
void apply_hook_response(core::Document& document, const JsonValue& response, std::uint64_t page) {
    const auto* object = std::get_if<JsonObject>(&response.value);
    if (!object || object->members().empty())
        return;
    // Read before the merges, and used only to turn the boxes of spans.
    const std::optional<double> height = hook_page_height(document, page);
    // Goes first because merge_spans checks whether the page has text: blocks from regions or
    // "blocks" inserted earlier would make it hold back the paragraphs of the spans. An empty
    // array is skipped, so it does not reach presentation_mut.
    if (const JsonArray* spans = array_of(object->find("spans")); spans && !spans->empty())
        merge_spans(document, *spans, page, height);
    if (const JsonArray* regions = array_of(object->find("regions")); regions && !regions->empty())
        merge_regions(document, *regions, page);
    if (const JsonArray* blocks = array_of(object->find("blocks")); blocks && !blocks->empty())
        merge_blocks(document, *blocks, page);
    // Overlays and labels are stored without the page number; of these three only the entities
    // receive it.
    if (const JsonObject* overlays = object_of(object->find("overlays")))
        store_hook_overlays(document, *overlays);
    if (const JsonArray* entities = array_of(object->find("entities")))
        store_hook_entities(document, *entities, page);
    if (const JsonObject* labels = object_of(object->find("labels")))
        store_hook_labels(document, *labels);
}

void apply_document_response(core::Document& document, const JsonValue& response) {
    const JsonArray* pages = array_of(json_map_get(response, "pages"));
    if (!pages) {
        print_hook_message("hook: document-level response missing 'pages' array, ignoring");
        return;
    }
    // Counted once before anything is merged, so each index is checked against the same count,
    // whatever earlier entries insert.
    const std::uint64_t page_count = content_page_count(document);
    for (const JsonValue& entry : *pages) {
        std::optional<std::uint64_t> index = unsigned_of(json_map_get(entry, "page_index"));
        if (!index) {
            print_hook_message("hook: document-level response page entry missing 'page_index', skipping");
            continue;
        }
        // Indexes start at 0: with 3 pages, 2 is the last one accepted, and a document with no
        // pages refuses them all.
        if (*index >= page_count) {
            print_hook_message(core::format(
                "hook: document-level response page_index {} out of bounds (doc has {} pages), skipping", *index,
                page_count));
            continue;
        }
        // The entry itself is the page's answer, with "spans", "regions" and the other keys
        // standing beside "page_index". Entries are applied in array order, so a later one sees
        // the blocks added by those before it.
        apply_hook_response(document, entry, *index);
    }
}

}  // namespace zarn::app
