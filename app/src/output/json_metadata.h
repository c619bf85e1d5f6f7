// JSON form of metadata, relationships, interactions and image assets.
#pragma once

#include "app/src/output/json_value.h"
#include "app/src/output/json_writer.h"
#include "core/src/document/metadata.h"

namespace zarn::app {

void write_metadata_json(JsonWriter& json, const core::DocumentMetadata& metadata);
void write_relationships_json(JsonWriter& json, const core::Relationships& relationships);
void write_interactions_json(JsonWriter& json, const core::Interactions& interactions);
void write_image_asset_json(JsonWriter& json, const core::ImageAsset& image);

// The metadata object as a generic value (sorted keys), for JSON Lines.
JsonValue metadata_to_json_value(const core::DocumentMetadata& metadata);

}  // namespace zarn::app
