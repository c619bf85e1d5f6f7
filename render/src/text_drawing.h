// Drawing one merged text run: each character becomes a glyph from the
// run's font or a fallback face, placed so that the advances fill the
// run's length exactly, fitted to its stems, rasterised (once per glyph,
// size and sub-pixel phase on the page) and blended in the run's colour. A
// run that is neither horizontal nor vertical has its glyphs turned with
// it and placed to the sub-pixel in both axes, unfitted. Text is drawn
// through the target's clip plane, without the run's soft masks. Nothing
// here fails: a character no font can draw leaves a grey box (or, where
// the run gives codes or glyph ids for fewer characters than it has, a
// gap), and is counted against its font so that the page can say so.
#pragma once

#include "core/src/document/presentation.h"
#include "render/src/compositor.h"
#include "render/src/font_cache.h"
#include "render/src/glyph_bitmap_cache.h"
#include "render/src/page_geometry.h"
#include "render/src/text_direction.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::render {

// The font of a run as the producer names it: its font id, else its font
// name, else "default".
std::string_view run_font_name(const core::RawSpan& run);

// The name of a run's font among the document's font assets: its font key,
// else run_font_name.
std::string_view run_font_key(const core::RawSpan& run);

// What the advance rules read of a run, in pixels where they are lengths.
struct AdvanceInput {
    std::span<const char32_t> characters;
    std::optional<std::span<const double>> char_advances;
    std::optional<std::span<const std::uint8_t>> char_codes;
    std::optional<std::span<const std::uint16_t>> char_gids;
    std::string_view advance_name;  // the font name, or "default"
    double extent = 0;              // the run's length along its direction, pixels
    double unit_scale = 0;          // pixels per font unit
};

// The pen advance of every character, in pixels. They always add up to the
// extent: recorded advances that differ (by more than 1% of the first) set
// the proportions when there is one per glyph; otherwise the font's
// advances do; with no advance known every character gets an equal share.
std::vector<double> glyph_advances(FontCache& fonts, const AdvanceInput& input);

// The glyphs of one font that nothing could draw: no outline in the font
// nor in any fallback face. Boxes are the grey boxes drawn in their place,
// gaps the glyphs left out where the run gave codes or glyph ids for fewer
// characters than it holds.
struct UndrawnGlyphs {
    std::uint64_t boxes = 0;
    std::uint64_t gaps = 0;
};

// By font key, in name order.
using UndrawnGlyphsByFont = std::map<std::string, UndrawnGlyphs, std::less<>>;

struct TextTarget {
    PageBuffer& page;
    const PageGeometry& geometry;
    FontCache& fonts;
    GlyphBitmapCache& bitmaps;
    // Filled by every run drawn into this target.
    UndrawnGlyphsByFont undrawn = {};
    // The plane of the run's clip: glyphs are blended only where it does
    // not hide (compositor.h, clip_hides). Null for an unclipped run.
    const PageMask* clip = nullptr;
};

// Draws the run; its glyph bitmaps are kept in the target's cache for
// every later run of the same signature, and the glyphs it could not draw
// are counted in the target's tally.
void draw_text_run(const core::RawSpan& run, TextTarget& target);

// One sentence per font of the tally, in font order, saying how many of
// its glyphs have no outline and what was drawn instead.
std::vector<std::string> undrawn_glyph_warnings(const UndrawnGlyphsByFont& undrawn);

}  // namespace zarn::render
