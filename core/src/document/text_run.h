// What every positioned run of text carries, whoever made it: the reader's
// own spans, the page-level TextSpan and the presentation layer's RawSpan
// derive from these records, so a conversion from one to the next moves the
// shared part whole and a field added here reaches every one of them.
#pragma once

#include "core/src/document/blend_mode.h"
#include "core/src/document/glyph_lists.h"
#include "core/src/shared_value.h"
#include "core/src/values.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::core {

// A font name that the spans of one font share; an empty holder is an
// absent name.
using SharedName = SharedValue<std::optional<std::string>>;

// The text of a run and how it was painted. A default run has everything
// empty, absent, zero or false, except advance_scale (1, the scale of a run
// without glyph data) and font_resolution (exact).
//
// The resolution is made once per font and shared by its runs, and the glyph
// lists sit in one block behind a pointer that stays null when none were
// recorded, so that a page of very many short runs keeps each run small.
struct TextRun {
    std::string text;
    SharedValue<FontResolution> font_resolution;
    std::optional<Color> color;  // fill colour, absent for black
    std::optional<double> letter_spacing;
    double rotation = 0;  // degrees
    double advance_scale = 1.0;  // length of the text direction in page space
    // Shares one painting sequence with the paint records of the page.
    std::uint32_t z_index = 0;
    bool is_superscript = false;
    bool is_subscript = false;
    // Placed by a matrix that turns its up direction over (a page set with y
    // growing down, as PostScript converted by dvips is): its glyphs hang
    // mirrored below the baseline. Held in memory only, for drawing.
    bool is_mirrored = false;
    GlyphLists glyphs;
    bool operator==(const TextRun&) const = default;
};

// A run placed by its origin, in page units with y growing upwards: the
// page-level span and a reader's span, whose boxes are made from these.
struct PlacedTextRun : TextRun {
    double x = 0;
    double y = 0;
    double width = 0;  // distance from the origin to the advanced origin
    double font_size = 0;
    std::optional<double> space_width;  // the font's space, in page units
    bool is_invisible = false;  // drawn in an invisible render mode
    std::uint8_t alpha = 255;   // the opacity it was painted with (255 opaque)
    BlendMode blend_mode = BlendMode::Normal;
    bool operator==(const PlacedTextRun&) const = default;
};

}  // namespace zarn::core
