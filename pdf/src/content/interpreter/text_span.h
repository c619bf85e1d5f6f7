// PdfTextSpan: one positioned run of text that a shown string produced, in
// page space (the space the page's CTM maps into, PDF units, y upwards).
// Reading order, table detection and conversion read these.
#pragma once

#include "core/src/values.h"
#include "font/src/pdf_font.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zarn::pdf {

struct PdfTextSpan {
    std::string text;  // decoded text, or the ActualText that replaces it
    // The font's base name without a subset tag ("unknown" without one), or
    // the resource name when the font is not loaded. Shared by every span of
    // the font.
    std::shared_ptr<const std::string> font_name;
    // The base name as written; absent when the font is not loaded. The same
    // string as font_name when nothing was stripped.
    std::shared_ptr<const std::string> font_id;
    font::FontResolution font_resolution;
    double x = 0;  // origin: (0, rise) through the text matrix and the CTM
    double y = 0;
    double width = 0;  // distance from the origin to the advanced origin, never negative
    double font_size = 0;
    double advance_scale = 1.0;  // length of the text direction in page space
    double rotation = 0;         // degrees
    std::optional<double> space_width;
    std::optional<double> letter_spacing;  // Tc when not 0
    std::optional<core::Color> color;      // fill colour, absent for black
    std::uint32_t z_index = 0;
    std::optional<std::int32_t> mcid;
    bool is_vertical = false;
    bool is_invisible = false;  // render mode 3 or 7
    bool is_superscript = false;
    bool is_subscript = false;
    std::optional<std::vector<double>> char_advances;  // text space, horizontal scaling applied
    std::optional<std::vector<std::uint8_t>> char_codes;
    std::optional<std::vector<std::uint16_t>> char_gids;
    std::optional<std::vector<core::BoundingBox>> glyph_bboxes;  // page space
};

// Spans one run may produce.
inline constexpr std::size_t max_spans_per_run = 1'000'000;

}  // namespace zarn::pdf
