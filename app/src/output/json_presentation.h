// JSON form of the presentation layer: pages, overlays keyed by NodeId (as
// objects with decimal-string keys in ascending order), raw spans and the
// paint records. All thirteen members are always written.
#pragma once

#include "app/src/output/json_writer.h"
#include "core/src/document/presentation.h"

namespace zarn::app {

// Without raw spans, "raw_spans" is written as [] whatever the layer holds.
void write_presentation_json(JsonWriter& json, const core::Presentation& presentation, bool include_raw_spans);

}  // namespace zarn::app
