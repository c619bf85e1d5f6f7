// JSON form of the presentation layer: pages, overlays keyed by NodeId (as
// objects with decimal-string keys in ascending order), raw spans and the
// paint records. All thirteen members are always written.
//
// Every record writes all of its fields in declared order, an absent one as
// null. The writers only append through the JsonWriter; a sink failure is
// kept there and reported when the caller finishes its output.
#pragma once

#include "app/src/output/json_writer.h"
#include "core/src/document/presentation.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::app {

// Without raw spans, "raw_spans" is written as [] whatever the layer holds.
void write_presentation_json(JsonWriter& json, const core::Presentation& presentation, bool include_raw_spans);

// The members of the presentation object, in the order they are written.
enum class PresentationSection : std::uint8_t {
    Pages,
    PageAssignments,
    Geometry,
    TextStyling,
    BlockLayout,
    ColumnSpecs,
    LayoutInfo,
    RawSpans,
    Shapes,
    ImagePlacements,
    PaintPaths,
    Shadings,
    Patterns,
};
inline constexpr std::size_t presentation_section_count = 13;

std::string_view presentation_section_key(PresentationSection section);
// Whether the section is an object (keyed by NodeId) rather than an array.
bool presentation_section_is_object(PresentationSection section);
// The section's entries, members or elements, inside the object or array
// the caller opened for it: the layer written in pieces gives the same
// bytes as the whole, as long as each piece's entries follow the last's
// (later pages, higher NodeIds).
void write_presentation_section_entries(JsonWriter& json, const core::Presentation& presentation,
                                        PresentationSection section, bool include_raw_spans);

void write_page_def_json(JsonWriter& json, const core::PageDef& page);

// Dense overlays write their set slots from NodeId 0 upwards; sparse ones
// sort their entries by NodeId. Both are {} without entries.
void write_dense_overlay_json(JsonWriter& json, const core::DenseOverlay<std::uint64_t>& page_assignments);
void write_dense_overlay_json(JsonWriter& json, const core::DenseOverlay<core::BoundingBox>& geometry);
void write_sparse_overlay_json(JsonWriter& json, const core::TextStylingOverlay& text_styling);
void write_sparse_overlay_json(JsonWriter& json, const core::SparseOverlay<core::BlockLayout>& block_layout);
// Each table's columns as an array of column-spec objects, [] for none.
void write_sparse_overlay_json(JsonWriter& json,
                               const core::SparseOverlay<std::vector<core::ColumnSpec>>& column_specs);
void write_sparse_overlay_json(JsonWriter& json, const core::SparseOverlay<core::LayoutInfo>& layout_info);

void write_text_styling_json(JsonWriter& json, const core::TextStyling& styling);

// The written text of the stylings a text styling overlay keeps, made once
// for each and copied for every node that has it: the words of a page share
// a few stylings, and copying a record costs far less than writing its
// members. A styling is known by its place in the overlay, which must not
// change while the texts are used; the few places seen last are remembered.
class TextStylingTexts {
public:
    // Texts for values written after a key by a writer in `style` with
    // `depth` containers open.
    TextStylingTexts(JsonStyle style, std::size_t depth) : m_style(style), m_depth(depth) {}

    // Valid until the next call.
    std::string_view text(const core::TextStyling& styling);

private:
    struct Slot {
        const core::TextStyling* styling = nullptr;
        std::string text;
    };
    JsonStyle m_style;
    std::size_t m_depth;
    std::array<Slot, 16> m_slots;
};
void write_block_layout_json(JsonWriter& json, const core::BlockLayout& layout);
void write_column_spec_json(JsonWriter& json, const core::ColumnSpec& column);
void write_layout_info_json(JsonWriter& json, const core::LayoutInfo& info);
void write_insets_json(JsonWriter& json, const core::Insets& insets);
void write_raw_span_json(JsonWriter& json, const core::RawSpan& span);

std::string_view layout_mode_json_text(core::LayoutMode mode);
std::string_view layout_direction_json_text(core::LayoutDirection direction);

}  // namespace zarn::app
