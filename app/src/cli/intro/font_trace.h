// The account behind `fonts --trace`: for one listed font, the name without
// its subset tag, the fallback face a table of well-known family names routes
// it to, the face a tell-tale Unicode block in its sample points to when no
// name matched, and its final resolution in words.
//
// The table is fixed here, apart from the renderer's own routing, so the
// trace reads the same whatever the renderer's rules become.
#pragma once

#include "app/src/output/json_writer.h"
#include "core/src/values.h"

#include <optional>
#include <string>
#include <string_view>

namespace zarn::app {

struct FontTrace {
    std::string referenced;       // the name as listed
    std::string subset_stripped;  // without a leading "ABCDEF+" tag, case kept
    std::optional<std::string> tier1_match;    // face label from the name table
    std::optional<std::string> unicode_sniff;  // face label from the sample; never with tier1_match
    std::optional<std::string> fallback_reason;  // absent for an exact font
    std::string final_resolution;
};

FontTrace classify_font_name(std::string_view name, const core::FontResolution& resolution, std::string_view sample);

// The trace as the value at the writer's position (an object).
void write_font_trace_json(JsonWriter& json, const FontTrace& trace);

// The five indented lines printed under the font's line of the text table.
std::string font_trace_text(const FontTrace& trace);

}  // namespace zarn::app
