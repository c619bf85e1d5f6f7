// JSON form of metadata, relationships, interactions and image assets. Every
// key of these objects is always written; an absent optional value is null.
// Text-keyed maps (properties, footnotes, bookmarks) come in the map's own
// order; NodeId-keyed maps (captions, component references) by ascending id.
//
// The writers fail only through the sink of the JsonWriter. Comment replies
// nested deeper than limits::max_nesting_depth are written as null.
#pragma once

#include "app/src/output/json_value.h"
#include "app/src/output/json_writer.h"
#include "core/src/document/metadata.h"

#include <string_view>

namespace zarn::app {

void write_metadata_json(JsonWriter& json, const core::DocumentMetadata& metadata);
void write_relationships_json(JsonWriter& json, const core::Relationships& relationships);
void write_interactions_json(JsonWriter& json, const core::Interactions& interactions);
void write_image_asset_json(JsonWriter& json, const core::ImageAsset& image);

// The member records of the objects above.
void write_footnote_json(JsonWriter& json, const core::Footnote& footnote);
void write_anchor_json(JsonWriter& json, const core::Anchor& anchor);
void write_toc_entry_json(JsonWriter& json, const core::TocEntry& entry);
void write_component_ref_json(JsonWriter& json, const core::ComponentRef& ref);
void write_form_field_json(JsonWriter& json, const core::FormField& field);
void write_comment_json(JsonWriter& json, const core::Comment& comment);
void write_tracked_change_json(JsonWriter& json, const core::TrackedChange& change);

std::string_view form_field_type_json_text(core::FormFieldType type);
std::string_view change_type_json_text(core::ChangeType type);

// The metadata object as a generic value (sorted keys), for JSON Lines.
JsonValue metadata_to_json_value(const core::DocumentMetadata& metadata);

}  // namespace zarn::app
