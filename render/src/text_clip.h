// Glyph-shaped clips. A clip made by text (core::TextClip) is the union of
// its runs' glyphs: its plane is those runs drawn as text would draw them,
// in black on white, into a buffer over their box, and a pixel is inside
// where the glyph coverage reaches half. Drawing the runs with the text
// drawing itself keeps the clip on the very pixels the same text would
// fill, fallback faces and fitting included.
//
// render_page opens a scope for its page, which the clip planes (clip.h)
// ask for the glyphs of a text clip; planes are made on first request and
// kept for the page. Outside a scope a text clip stands for the region of
// its subpaths.
#pragma once

#include "core/src/document/clip_paths.h"
#include "render/src/compositor.h"
#include "render/src/font_cache.h"
#include "render/src/glyph_bitmap_cache.h"
#include "render/src/page_geometry.h"

#include <cstdint>
#include <unordered_map>

namespace zarn::render {

// The glyph planes of one page being drawn on this thread, for as long as
// the scope lives; scopes nest, the innermost one answering.
class TextClipScope {
public:
    TextClipScope(FontCache& fonts, GlyphBitmapCache& bitmaps, const PageGeometry& geometry,
                  std::uint32_t page_width, std::uint32_t page_height);
    ~TextClipScope();
    TextClipScope(const TextClipScope&) = delete;
    TextClipScope& operator=(const TextClipScope&) = delete;

    // The plane of the glyphs of `clip`, which must carry text: 255 inside
    // a glyph, 0 elsewhere, over the pixels of the clip's subpaths (cut to
    // the page; pixels off the plane are outside). Valid until the next
    // call.
    const PageMask& glyph_plane(const core::ClipPath& clip);

private:
    FontCache& m_fonts;
    GlyphBitmapCache& m_bitmaps;
    PageGeometry m_geometry;
    std::uint32_t m_page_width = 0;
    std::uint32_t m_page_height = 0;
    std::unordered_map<const core::TextClip*, PageMask> m_planes;
    std::uint64_t m_plane_bytes = 0;
    TextClipScope* m_previous = nullptr;
};

// The glyph plane of a text clip from this thread's innermost scope; null
// outside any scope or for a clip without text.
const PageMask* text_clip_plane(const core::ClipPath& clip);

}  // namespace zarn::render
