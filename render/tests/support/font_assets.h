// Document font assets for the font cache tests, made from the font
// component's small fixture programs.
#pragma once

#include "core/src/document/metadata.h"
#include "core/tests/source_files.h"
#include "font/src/types/glyph_outline.h"
#include "font/src/types/glyph_outline_bytes.h"

#include <string>
#include <utility>
#include <vector>

namespace zarn::render::test {

// Liberation Sans with U+0020 (glyph 3), U+0041 (glyph 36) and U+00C1;
// 2048 units per em; has hinting programs.
inline constexpr const char* liberation_subset = "font/tests/data/truetype/liberation_sans_subset.ttf";
// DejaVu Sans Mono with U+0020, U+0041, U+0061 and U+2588; no hinting.
inline constexpr const char* dejavu_mono_subset = "font/tests/data/truetype/dejavu_sans_mono_subset.ttf";
// Latin Modern Roman glyphs A a f i one period f_i eacute emdash Lslash.
inline constexpr const char* lmroman_cff = "font/tests/data/cff/lmroman10-regular.cff";
// A CID-keyed CFF program (CID 34 is glyph 1).
inline constexpr const char* cjk_cid_cff = "font/tests/data/cff/notosanscjk.cff";
// Type 1 with StandardEncoding: A B O Aacute a space.
inline constexpr const char* nimbus_sans_type1 = "font/tests/data/type1/nimbus_sans_subset.pfa";
// Type 1 with an encoding array of its own: A a B g.
inline constexpr const char* lmr10_type1 = "font/tests/data/type1/lmr10_subset.pfb";

inline core::FontAsset font_asset(std::string name, core::FontProgramKind kind, const char* fixture) {
    core::FontAsset asset;
    asset.name = std::move(name);
    asset.kind = kind;
    asset.program = core::testing::read_source_bytes(fixture);
    return asset;
}

// A one-contour triangle, as a Type 3 glyph asset carries it.
inline font::GlyphOutline triangle_outline(double size) {
    font::GlyphOutline outline;
    outline.contours = {{{0, 0, true}, {size, 0, true}, {0, size, true}}};
    outline.bbox = {0, 0, std::int16_t(size), std::int16_t(size)};
    return outline;
}

inline core::FontAsset type3_asset(std::string name, const font::GlyphOutline& outline) {
    core::FontAsset asset;
    asset.name = std::move(name);
    asset.kind = core::FontProgramKind::Type3Glyph;
    asset.program = font::serialize_glyph_outline(outline);
    return asset;
}

}  // namespace zarn::render::test
