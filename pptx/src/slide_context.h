// What the parsers of one slide or notes slide are lent: the sink for the
// slide's warnings, the part's relationships (links resolve through them),
// the presentation's theme colours (scheme colours resolve through them),
// the slide's position and whether the slide already warned about a scheme
// colour it could not resolve.
#pragma once

#include "containers/src/opc/relationship.h"
#include "core/src/diagnostics.h"
#include "core/src/values.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

namespace zarn::pptx {

// Scheme colour slot (dk1, lt1, dk2, lt2, accent1 to accent6, hlink,
// folHlink) to its colour.
using PptxThemeColors = std::unordered_map<std::string, core::Color>;

struct PptxSlideContext {
    std::shared_ptr<core::DiagnosticsSink> sink;
    std::span<const containers::Relationship> relationships;
    const PptxThemeColors* theme_colors = nullptr;
    std::uint64_t slide_index = 0;
    bool scheme_color_warned = false;
};

}  // namespace zarn::pptx
