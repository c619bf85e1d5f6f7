/*
 * Turns the presentation layer of a document into JSON by appending to one JsonWriter, section by
 * section. write_presentation_json asks for the key of each section and whether it is an object or
 * an array, opens that container, and lets write_presentation_section_entries fill it. Overlay
 * sections become objects keyed by node id, the others arrays in stored order. The entry helpers
 * never write the surrounding brackets, so the overlay writers can wrap the same helpers in their
 * own braces. Text styling goes through a small cache of finished texts, because equal references
 * tend to come back for many nodes.
 */
#include "app/src/output/json_presentation.h"

#include "app/src/output/json_paint.h"
#include "app/src/output/json_values.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zarn::app {

using namespace std::string_view_literals;

namespace {

// The member key of an overlay entry: its NodeId in decimal.
void write_node_id_key(JsonWriter& json, core::NodeId id) { json.key(std::uint64_t(id)); }

// Every node's page and box, each member made in one piece: a member for
// every word of a document. The iterator walks the slots from 0 upwards and
// skips the unset ones.
void write_page_assignment_entries(JsonWriter& json, const core::DenseOverlay<std::uint64_t>& page_assignments) {
    for (core::OverlayEntry<std::uint64_t> entry : page_assignments)
        json.uint_member(std::uint64_t(entry.id), *entry.value);
}

// Members only, without braces: the caller must have an object open. A box on node 7 becomes a
// member with the key "7" and the box as its value, and a node without a box gets no member at
// all, not a null.
void write_geometry_entries(JsonWriter& json, const core::DenseOverlay<core::BoundingBox>& geometry) {
    for (core::OverlayEntry<core::BoundingBox> entry : geometry)
        write_bounding_box_member_json(json, std::uint64_t(entry.id), *entry.value);
}

// Writes one member per entry in ascending NodeId order, so that equal overlays give equal output
// whatever order the hash map holds them in. Entries 12, 3 and 7 come out as "3", "7", "12": the
// sort is by number, not by key text, which would put "12" first. The caller must have an object
// open, and write_value must write exactly one JSON value, since the key is already out when it
// runs.
template <class T, class WriteValue>
void write_sparse_entries(JsonWriter& json, const core::SparseOverlay<T>& overlay, WriteValue write_value) {
    // With no entries no member is written, which leaves the caller's object as {}. The sort is
    // skipped as well.
    if (overlay.empty())
        return;
    // The hash map has no order; sort references (not values) by NodeId.
    for (const core::OverlayEntry<T>& entry : overlay.sorted_entries()) {
        write_node_id_key(json, entry.id);
        write_value(*entry.value);
    }
}

// The standalone form of write_sparse_entries, with the braces added. Code that has already opened
// the object must call write_sparse_entries, or it would nest a second object where a key is
// expected.
template <class T, class WriteValue>
void write_sparse(JsonWriter& json, const core::SparseOverlay<T>& overlay, WriteValue write_value) {
    json.begin_object();
    write_sparse_entries(json, overlay, write_value);
    json.end_object();
}

// The specs have no index of their own, so the place in the array is what ties a spec to its
// column; the stored order must be kept. A node with an empty list gives [], which differs from a
// node without an entry, whose key is missing.
void write_column_specs(JsonWriter& json, const std::vector<core::ColumnSpec>& columns) {
    json.begin_array();
    for (const core::ColumnSpec& column : columns)
        write_column_spec_json(json, column);
    json.end_array();
}

void write_text_styling_entries(JsonWriter& json, const core::TextStylingOverlay& text_styling) {
    // The cached texts are laid out for the depth the writer has now, so the enclosing object must
    // be open before this line. The cache lives for this one pass only, because it knows stylings
    // by address and those must not move or change while it is in use.
    TextStylingTexts texts(json.style(), json.depth());
    text_styling.visit_in_order([&](core::NodeId id, const core::TextStyling& styling) {
        write_node_id_key(json, id);
        // The text is a finished JSON value and goes in as it is; passing it to string() would
        // quote and escape it a second time.
        json.raw(texts.text(styling));
    });
}

// Tests whether a value is present, not whether it is zero: 0.0 is written as a number and only an
// unset optional as null. This and the next three helpers write the value alone, so the key must
// come first.
void write_optional_number_json(JsonWriter& json, const std::optional<double>& value) {
    if (value)
        json.number(*value);
    else
        json.null();
}

// A string that is set but empty is written as "", an unset one as null, so readers can tell the
// two apart.
void write_optional_string_json(JsonWriter& json, const std::optional<std::string>& value) {
    if (value)
        json.string(*value);
    else
        json.null();
}

void write_optional_color_json(JsonWriter& json, const std::optional<core::Color>& color) {
    if (color)
        write_color_json(json, *color);
    else
        json.null();
}

void write_optional_alignment_json(JsonWriter& json, const std::optional<core::Alignment>& alignment) {
    if (alignment)
        json.string(alignment_json_text(*alignment));
    else
        json.null();
}

}  // namespace

// These texts are part of the output format, so changing one changes what readers of the JSON must
// match. The views refer to literals and stay valid for the whole run.
std::string_view layout_mode_json_text(core::LayoutMode mode) {
    switch (mode) {
    case core::LayoutMode::Flow: return "flow"sv;
    case core::LayoutMode::FlexRow: return "flex_row"sv;
    case core::LayoutMode::FlexColumn: return "flex_column"sv;
    case core::LayoutMode::Grid: return "grid"sv;
    case core::LayoutMode::Absolute: return "absolute"sv;
    }
    return "flow"sv;  // unreachable: every enumerator is listed
}

// The fallback does not stand for an absent direction: write_layout_info_json calls this only when
// a direction is set and writes null otherwise.
std::string_view layout_direction_json_text(core::LayoutDirection direction) {
    switch (direction) {
    case core::LayoutDirection::LeftToRight: return "left_to_right"sv;
    case core::LayoutDirection::RightToLeft: return "right_to_left"sv;
    case core::LayoutDirection::TopToBottom: return "top_to_bottom"sv;
    }
    return "left_to_right"sv;  // unreachable: every enumerator is listed
}

// Gives six members, or seven when the page has a name. The name is the one optional field here
// that is left out instead of being written as null.
void write_page_def_json(JsonWriter& json, const core::PageDef& page) {
    json.begin_object();
    json.key("index");
    json.uint(page.index);
    json.key("width");
    json.number(page.width);
    json.key("height");
    json.number(page.height);
    json.key("rotation");
    json.uint(page.rotation);
    json.key("origin_x");
    json.number(page.origin_x);
    json.key("origin_y");
    json.number(page.origin_y);
    // Only sheets have names; other pages keep the key out, so their form
    // is the same as before names existed.
    if (page.name) {
        json.key("name");
        json.string(*page.name);
    }
    json.end_object();
}

// Returns the JSON of a styling, rendering it only when its slot holds another one. The view
// points into the slot, so it is good only until a later call puts another styling there; use it
// at once, as write_text_styling_entries does. A hit is decided by address alone, so a styling
// changed in place would still give its old text.
std::string_view TextStylingTexts::text(const core::TextStyling& styling) {
    // Kept values lie side by side, so neighbours take neighbouring slots.
    Slot& slot = m_slots[(reinterpret_cast<std::uintptr_t>(&styling) / sizeof(core::TextStyling)) % m_slots.size()];
    // Stylings that share a slot evict each other, which costs a new rendering but never gives a
    // wrong text. For the slot number, take a size of 160: addresses 3200 and 3360 divide to 20
    // and 21, so they fall in adjacent slots unless the remainder wraps round to 0.
    if (slot.styling != &styling) {
        slot.styling = &styling;
        // The slot may still hold the text of the styling it served before, which must not remain
        // in front of the new one.
        slot.text.clear();
        StringSink sink(slot.text);
        OutputWriter out(sink, 256);
        // The inner writer takes the style and depth saved at construction, so that the text fits
        // the place in the outer output where it will be inserted.
        JsonWriter json(out, m_style, m_depth, JsonPlace::Placed);
        write_text_styling_json(json, styling);
        (void)out.finish();  // a string never refuses bytes
    }
    return slot.text;
}

void write_text_styling_json(JsonWriter& json, const core::TextStyling& styling) {
    json.begin_object();
    json.key("font_name");
    write_optional_string_json(json, styling.font_name);
    json.key("font_size");
    write_optional_number_json(json, styling.font_size);
    json.key("color");
    write_optional_color_json(json, styling.color);
    json.key("background_color");
    write_optional_color_json(json, styling.background_color);
    json.key("letter_spacing");
    write_optional_number_json(json, styling.letter_spacing);
    json.end_object();
}

void write_block_layout_json(JsonWriter& json, const core::BlockLayout& layout) {
    json.begin_object();
    json.key("alignment");
    write_optional_alignment_json(json, layout.alignment);
    json.key("indent_left");
    write_optional_number_json(json, layout.indent_left);
    json.key("indent_right");
    write_optional_number_json(json, layout.indent_right);
    json.key("space_before");
    write_optional_number_json(json, layout.space_before);
    json.key("space_after");
    write_optional_number_json(json, layout.space_after);
    json.key("background_color");
    write_optional_color_json(json, layout.background_color);
    json.end_object();
}

void write_column_spec_json(JsonWriter& json, const core::ColumnSpec& column) {
    json.begin_object();
    json.key("width");
    write_optional_number_json(json, column.width);
    json.key("alignment");
    write_optional_alignment_json(json, column.alignment);
    json.end_object();
}

// Insets have no optional sides: all four numbers are written. Absent padding is handled one level
// up, where write_layout_info_json writes null instead of calling this.
void write_insets_json(JsonWriter& json, const core::Insets& insets) {
    json.begin_object();
    json.key("top");
    json.number(insets.top);
    json.key("right");
    json.number(insets.right);
    json.key("bottom");
    json.number(insets.bottom);
    json.key("left");
    json.number(insets.left);
    json.end_object();
}

// The absent direction, gap and padding are written as null, while mode and wrap always have a
// value. A gap of 0 therefore stays distinct from no gap given.
void write_layout_info_json(JsonWriter& json, const core::LayoutInfo& info) {
    json.begin_object();
    json.key("mode");
    json.string(layout_mode_json_text(info.mode));
    json.key("direction");
    if (info.direction)
        json.string(layout_direction_json_text(*info.direction));
    else
        json.null();
    json.key("gap");
    write_optional_number_json(json, info.gap);
    json.key("padding");
    if (info.padding)
        write_insets_json(json, *info.padding);
    else
        json.null();
    json.key("wrap");
    json.boolean(info.wrap);
    json.end_object();
}

void write_dense_overlay_json(JsonWriter& json, const core::DenseOverlay<std::uint64_t>& page_assignments) {
    json.begin_object();
    write_page_assignment_entries(json, page_assignments);
    json.end_object();
}

void write_dense_overlay_json(JsonWriter& json, const core::DenseOverlay<core::BoundingBox>& geometry) {
    json.begin_object();
    write_geometry_entries(json, geometry);
    json.end_object();
}

void write_sparse_overlay_json(JsonWriter& json, const core::TextStylingOverlay& text_styling) {
    // The object must be opened before the entries are written, because write_text_styling_entries
    // reads the writer's depth when it starts.
    json.begin_object();
    write_text_styling_entries(json, text_styling);
    json.end_object();
}

void write_sparse_overlay_json(JsonWriter& json, const core::SparseOverlay<core::BlockLayout>& block_layout) {
    write_sparse(json, block_layout, [&](const core::BlockLayout& layout) { write_block_layout_json(json, layout); });
}

void write_sparse_overlay_json(JsonWriter& json,
                               const core::SparseOverlay<std::vector<core::ColumnSpec>>& column_specs) {
    write_sparse(json, column_specs, [&](const std::vector<core::ColumnSpec>& columns) {
        write_column_specs(json, columns);
    });
}

void write_sparse_overlay_json(JsonWriter& json, const core::SparseOverlay<core::LayoutInfo>& layout_info) {
    write_sparse(json, layout_info, [&](const core::LayoutInfo& info) { write_layout_info_json(json, info); });
}

// Writes one span with a fixed set of keys, whatever is known about it. The font name, font id and
// font resolution are dereferenced here without a test, so a span must arrive with all three in
// place.
void write_raw_span_json(JsonWriter& json, const core::RawSpan& span) {
    json.begin_object();
    json.key("text");
    json.string(span.text);
    json.key("bbox");
    write_bounding_box_json(json, span.bbox);
    json.key("page_index");
    json.uint(span.page_index);
    json.key("font_name");
    write_optional_string_json(json, *span.font_name);
    json.key("font_size");
    write_optional_number_json(json, span.font_size);
    json.key("is_bold");
    json.boolean(span.is_bold);
    json.key("is_italic");
    json.boolean(span.is_italic);
    json.key("color");
    write_optional_color_json(json, span.color);
    json.key("letter_spacing");
    write_optional_number_json(json, span.letter_spacing);
    json.key("is_superscript");
    json.boolean(span.is_superscript);
    json.key("is_subscript");
    json.boolean(span.is_subscript);
    const core::GlyphLists& glyphs = span.glyphs;
    json.key("char_advances");
    // An absent list is written as null and a present but empty one as []. The same holds for the
    // codes, glyph ids and boxes below.
    if (auto advances = glyphs.char_advances()) {
        // A non-finite advance is written null in its place; the length stays.
        json.begin_array();
        for (double advance : *advances)
            json.number(advance);
        json.end_array();
    } else {
        json.null();
    }
    json.key("advance_scale");
    // Written even when the advances are null. The advances above go out as stored, without this
    // factor applied, so a reader needs both.
    json.number(span.advance_scale);
    json.key("char_codes");
    if (auto codes = glyphs.char_codes())
        write_byte_array_json(json, *codes);
    else
        json.null();
    json.key("char_gids");
    if (auto gids = glyphs.char_gids()) {
        json.begin_array();
        for (std::uint16_t gid : *gids)
            json.uint(gid);
        json.end_array();
    } else {
        json.null();
    }
    json.key("glyph_bboxes");
    if (auto boxes = glyphs.glyph_bboxes()) {
        json.begin_array();
        for (const core::BoundingBox& box : *boxes)
            write_bounding_box_json(json, box);
        json.end_array();
    } else {
        json.null();
    }
    json.key("rotation");
    json.number(span.rotation);
    json.key("z_index");
    json.uint(span.z_index);
    json.key("font_id");
    write_optional_string_json(json, *span.font_id);
    json.key("font_resolution");
    write_font_resolution_json(json, *span.font_resolution);
    // Clips and masks are written out in full within each span, not as references, so spans under
    // the same clip repeat it.
    json.key("active_clips");
    write_clip_paths_json(json, span.active_clips);
    json.key("active_soft_masks");
    write_soft_masks_json(json, span.active_soft_masks);
    json.end_object();
}

std::string_view presentation_section_key(PresentationSection section) {
    switch (section) {
    case PresentationSection::Pages: return "pages"sv;
    case PresentationSection::PageAssignments: return "page_assignments"sv;
    case PresentationSection::Geometry: return "geometry"sv;
    case PresentationSection::TextStyling: return "text_styling"sv;
    case PresentationSection::BlockLayout: return "block_layout"sv;
    case PresentationSection::ColumnSpecs: return "column_specs"sv;
    case PresentationSection::LayoutInfo: return "layout_info"sv;
    case PresentationSection::RawSpans: return "raw_spans"sv;
    case PresentationSection::Shapes: return "shapes"sv;
    case PresentationSection::ImagePlacements: return "image_placements"sv;
    case PresentationSection::PaintPaths: return "paint_paths"sv;
    case PresentationSection::Shadings: return "shadings"sv;
    case PresentationSection::Patterns: return "patterns"sv;
    }
    return "pages"sv;  // unreachable: every enumerator is listed
}

// Must agree with write_presentation_section_entries: true for the sections that write keyed
// members, false for those that write bare elements. A new overlay section has to be listed here,
// since the default would open an array and the keys would then land inside it.
bool presentation_section_is_object(PresentationSection section) {
    switch (section) {
    case PresentationSection::PageAssignments:
    case PresentationSection::Geometry:
    case PresentationSection::TextStyling:
    case PresentationSection::BlockLayout:
    case PresentationSection::ColumnSpecs:
    case PresentationSection::LayoutInfo: return true;
    default: return false;
    }
}

// Writes the elements in stored order without brackets; an empty vector writes nothing, and the
// caller's array becomes [].
template <class T, class WriteElement>
void write_elements(const std::vector<T>& elements, WriteElement write_element) {
    for (const T& element : elements)
        write_element(element);
}

// Writes what goes between the brackets of one section. The caller must already have opened an
// object or array, as presentation_section_is_object tells, and must close it afterwards.
void write_presentation_section_entries(JsonWriter& json, const core::Presentation& presentation,
                                        PresentationSection section, bool include_raw_spans) {
    switch (section) {
    case PresentationSection::Pages:
        write_elements(presentation.pages, [&](const core::PageDef& page) { write_page_def_json(json, page); });
        return;
    case PresentationSection::PageAssignments: write_page_assignment_entries(json, presentation.page_assignments); return;
    case PresentationSection::Geometry: write_geometry_entries(json, presentation.geometry); return;
    case PresentationSection::TextStyling: write_text_styling_entries(json, presentation.text_styling); return;
    case PresentationSection::BlockLayout:
        write_sparse_entries(json, presentation.block_layout,
                             [&](const core::BlockLayout& layout) { write_block_layout_json(json, layout); });
        return;
    case PresentationSection::ColumnSpecs:
        write_sparse_entries(json, presentation.column_specs,
                             [&](const std::vector<core::ColumnSpec>& columns) { write_column_specs(json, columns); });
        return;
    case PresentationSection::LayoutInfo:
        write_sparse_entries(json, presentation.layout_info,
                             [&](const core::LayoutInfo& info) { write_layout_info_json(json, info); });
        return;
    // With include_raw_spans false the caller's array stays empty, so the output has "raw_spans":
    // [] just as for a presentation without spans.
    case PresentationSection::RawSpans:
        // Raw spans are large and rarely wanted; the key stays so the object
        // has the same shape either way.
        if (include_raw_spans)
            write_elements(presentation.raw_spans, [&](const core::RawSpan& span) { write_raw_span_json(json, span); });
        return;
    case PresentationSection::Shapes:
        write_elements(presentation.shapes,
                       [&](const core::PositionedShape& shape) { write_positioned_shape_json(json, shape); });
        return;
    case PresentationSection::ImagePlacements:
        write_elements(presentation.image_placements,
                       [&](const core::ImagePlacement& placement) { write_image_placement_json(json, placement); });
        return;
    case PresentationSection::PaintPaths:
        write_elements(presentation.paint_paths, [&](const core::PaintPath& path) { write_paint_path_json(json, path); });
        return;
    case PresentationSection::Shadings:
        write_elements(presentation.shadings,
                       [&](const core::PaintShading& shading) { write_paint_shading_json(json, shading); });
        return;
    case PresentationSection::Patterns:
        write_elements(presentation.patterns,
                       [&](const core::PaintPattern& pattern) { write_paint_pattern_json(json, pattern); });
        return;
    }
}

// Writes the whole presentation as one object with one member per section, for example "geometry":
// {"7": {...}} next to "shapes": [...].
void write_presentation_json(JsonWriter& json, const core::Presentation& presentation, bool include_raw_spans) {
    json.begin_object();
    for (std::size_t i = 0; i < presentation_section_count; ++i) {
        // The index is cast straight to the enum, so the enumerators must run from 0 without gaps
        // and presentation_section_count must equal their number. Their values also set the order
        // of the keys in the output.
        const auto section = PresentationSection(i);
        json.key(presentation_section_key(section));
        // Asked once and kept, so that the opening and the closing bracket always match.
        const bool object = presentation_section_is_object(section);
        object ? json.begin_object() : json.begin_array();
        write_presentation_section_entries(json, presentation, section, include_raw_spans);
        object ? json.end_object() : json.end_array();
    }
    json.end_object();
}

}  // namespace zarn::app
