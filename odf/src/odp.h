// The slides of a presentation (`office:presentation` of content.xml): the
// paragraphs of each slide's text boxes, titles and subtitles marked, and
// its speaker notes.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zarn::odf {

struct OdpParagraph {
    std::string text;        // never empty
    std::uint8_t level = 0;  // 1 title, 2 subtitle, 0 other text
    bool operator==(const OdpParagraph&) const = default;
};

// A picture of a slide: the draw:image href as written, standing after the
// first `paragraph_index` paragraphs.
struct OdpImage {
    std::string href;
    std::size_t paragraph_index = 0;
    bool operator==(const OdpImage&) const = default;
};

struct OdpSlide {
    std::vector<OdpParagraph> paragraphs;
    std::optional<std::string> notes;  // paragraphs joined with "\n"; absent without text
    std::vector<OdpImage> images = {};  // in document order, at most limits::odp_max_slide_images
    bool operator==(const OdpSlide&) const = default;
};

core::Result<std::vector<OdpSlide>> parse_odp_body(std::span<const std::uint8_t> content,
                                                   const std::shared_ptr<core::DiagnosticsSink>& sink);

}  // namespace zarn::odf
