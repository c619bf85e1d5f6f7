// Annotations a hook attaches to a document, kept as metadata properties
// under keys starting with "hook." so every output form that writes metadata
// carries them: named overlay values, entity lists per page and labels.
#pragma once

#include "app/src/output/json_value.h"
#include "core/src/document/document.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarn::app {

// No property is added while the map holds this many entries or more.
inline constexpr std::size_t max_hook_properties = 10'000;

// Overlay names, overlay keys and label keys: 1 to 256 bytes of A-Z, a-z,
// 0-9, '-', '.' and '_'.
bool is_valid_hook_property_name(std::string_view name);

// A value as stored: a string's own text, anything else as compact JSON.
std::string hook_property_value(const JsonValue& value);

// "hook.overlay.{name}.{key}" for each valid key of each valid overlay name,
// in key order, until the property cap is reached.
void store_hook_overlays(core::Document& document, const JsonObject& overlays);

// "hook.entities.page.{page}" holding the whole array as compact JSON.
void store_hook_entities(core::Document& document, const JsonArray& entities, std::uint64_t page);

// "hook.label.{key}" for each valid key, in key order, until the cap.
void store_hook_labels(core::Document& document, const JsonObject& labels);

}  // namespace zarn::app
