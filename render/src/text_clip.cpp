/*
 * Makes the pixel planes of text clips and keeps them for the life of a scope. A scope registers
 * itself in a thread-local pointer, through which text_clip_plane finds it without being handed
 * one. The first request for a text draws its runs into a buffer over the clip's box and
 * thresholds the result to 0 or 255; later requests take the stored plane. The total of stored
 * bytes is bounded by dropping every plane at once.
 */
#include "render/src/text_clip.h"

#include "core/src/document/text_clip.h"
#include "render/src/convert.h"
#include "render/src/limits.h"
#include "render/src/text_drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace zarn::render {

namespace {

thread_local TextClipScope* t_scope = nullptr;

// A black pixel of the drawn runs is full coverage; half-covered pixels
// and darker are inside.
constexpr std::uint8_t inside_below = 128;

// The page pixels the clip's subpaths span, cut to the page; empty when
// they hold no point that is a number.
struct PlaneBox {
    std::int64_t x0 = 0;
    std::int64_t y0 = 0;
    std::int64_t x1 = 0;
    std::int64_t y1 = 0;
};

PlaneBox subpath_box(const core::ClipPath& clip, const PageGeometry& geometry, std::uint32_t page_width,
                     std::uint32_t page_height) {
    double min_x = std::numeric_limits<double>::infinity();
    double min_y = min_x;
    double max_x = -min_x;
    double max_y = -min_x;
    // The points are mapped by the page geometry alone. One with NaN in either coordinate is
    // skipped whole, so it can't widen the box along its other axis.
    for (const core::Subpath& subpath : clip.subpaths) {
        for (const core::Point& point : subpath) {
            const PixelPoint p = to_pixel(geometry, point.x, point.y);
            if (std::isnan(p.x) || std::isnan(p.y))
                continue;
            min_x = std::min(min_x, p.x);
            max_x = std::max(max_x, p.x);
            min_y = std::min(min_y, p.y);
            max_y = std::max(max_y, p.y);
        }
    }
    if (!(min_x <= max_x))
        return {};
    // Rounding outward keeps partly covered pixels: x from 10.2 to 20.7 gives 10 to 21. A box
    // wholly left of the page clamps to 0 and 0, which the caller sees as empty.
    return {std::clamp<std::int64_t>(floor_i32(min_x), 0, page_width),
            std::clamp<std::int64_t>(floor_i32(min_y), 0, page_height),
            std::clamp<std::int64_t>(ceil_i32(max_x), 0, page_width),
            std::clamp<std::int64_t>(ceil_i32(max_y), 0, page_height)};
}

}  // namespace

TextClipScope::TextClipScope(FontCache& fonts, GlyphBitmapCache& bitmaps, const PageGeometry& geometry,
                             std::uint32_t page_width, std::uint32_t page_height)
    : m_fonts(fonts), m_bitmaps(bitmaps), m_geometry(geometry), m_page_width(page_width),
      m_page_height(page_height), m_previous(t_scope) {
    // The destructor puts the previous pointer back, so scopes on a thread must end in the reverse
    // order of their opening.
    t_scope = this;
}

TextClipScope::~TextClipScope() { t_scope = m_previous; }

const PageMask& TextClipScope::glyph_plane(const core::ClipPath& clip) {
    const core::TextClip* text = clip.text.get();
    // The key is the address of the text, so clips sharing one text object share the plane made
    // for the first of them. The text must stay alive as long as the scope, or another object at
    // its address would match.
    if (auto found = m_planes.find(text); found != m_planes.end())
        return found->second;

    const PlaneBox box = subpath_box(clip, m_geometry, m_page_width, m_page_height);
    PageMask plane;
    plane.left = std::int32_t(box.x0);
    plane.top = std::int32_t(box.y0);
    if (box.x1 > box.x0 && box.y1 > box.y0 && text) {
        plane.width = std::uint32_t(box.x1 - box.x0);
        plane.height = std::uint32_t(box.y1 - box.y0);
        const std::uint64_t pixels = std::uint64_t(plane.width) * plane.height;
        // The runs in black on white, the buffer's corner at the box's.
        std::vector<std::uint8_t> drawn(pixels * 3, 255);
        PageBuffer buffer{drawn, plane.width, plane.height};
        const PageGeometry shifted{m_geometry.origin_x + double(box.x0) / m_geometry.scale,
                                   m_geometry.page_top - double(box.y0) / m_geometry.scale, m_geometry.scale};
        TextTarget target{buffer, shifted, m_fonts, m_bitmaps};
        // Every run goes into the same buffer, which makes the plane the union of their glyphs.
        for (const core::RawSpan& run : text->runs) {
            // The clip takes the glyphs' shapes, not how they were painted.
            core::RawSpan shape = run;
            shape.color = std::nullopt;
            shape.alpha = 255;
            draw_text_run(shape, target);
        }
        plane.bytes.resize(pixels);
        for (std::uint64_t i = 0; i < pixels; ++i)
            plane.bytes[i] = drawn[i * 3] < inside_below ? 255 : 0;
    }

    // Checked before the new plane is stored, so that plane survives the clearing, even when it
    // alone exceeds the limit. The clearing is what ends the life of references returned earlier.
    if (m_plane_bytes + plane.bytes.size() > limits::max_text_clip_plane_bytes) {
        m_planes.clear();
        m_plane_bytes = 0;
    }
    m_plane_bytes += plane.bytes.size();
    // An empty plane is stored too, so a clip off the page isn't worked out again.
    return m_planes.emplace(text, std::move(plane)).first->second;
}

const PageMask* text_clip_plane(const core::ClipPath& clip) {
    if (!t_scope || !clip.text)
        return nullptr;
    return &t_scope->glyph_plane(clip);
}

}  // namespace zarn::render
