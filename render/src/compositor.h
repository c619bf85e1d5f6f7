// The operations that put colour into a page buffer: anti-aliased span and
// band fills, coverage compositing, the graded restore of a saved box, and
// the reading of one decoded image pixel. They share one blend rule: weight
// w mixes a colour into a channel as floor((old × (255 − w) + new × w) / 255),
// in integers, with w = 0 leaving the pixel and w = 255 storing the colour.
//
// None of them fails or reports anything: pixels outside the buffer are not
// written and degenerate spans, bands and bitmaps draw nothing.
#pragma once

#include "render/src/blend_mode.h"

#include "core/src/document/blend_mode.h"
#include "core/src/values.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::render {

// A view of W × H pixels of three bytes (R, G, B), rows from the top; pixel
// (x, y) starts at byte (y × W + x) × 3. Colours painted into it blend with
// what it holds by `blend`, the mode of the record being drawn.
struct PageBuffer {
    std::span<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    core::BlendMode blend = core::BlendMode::Normal;
};

// An 8-bit coverage image placed on the page; 0 empty, 255 fully covered.
struct CoverageBitmap {
    std::vector<std::uint8_t> coverage;  // width × height bytes, rows from the top
    // Kept for the bitmap's user (text drawing stores its x adjustments
    // here); the compositing ignores them.
    double dx_min = 0;
    double dx_max = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t left = 0;  // page pixel of the first byte
    std::int32_t top = 0;
};

// A plane of one byte per page pixel: 255 keep, 0 hidden. It covers the
// page, or only the box of it that a masked drawing can reach (the rest is
// never read), placed with its first byte at page pixel (left, top).
struct PageMask {
    std::vector<std::uint8_t> bytes;  // width × height, rows from the top
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t left = 0;
    std::int32_t top = 0;
};

// Decoded image samples: rows from the top, no padding, one byte per
// component.
struct ImageView {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t components = 0;
    std::span<const std::uint8_t> samples;
};

// One channel mixed by weight w: floor((old × (255 − w) + new × w) / 255).
inline std::uint8_t mix_channel(std::uint8_t old_value, std::uint8_t new_value, unsigned weight) {
    return std::uint8_t((old_value * (255u - weight) + new_value * weight) / 255u);
}

// The pixel's bytes, or null when (x, y) lies off the buffer.
inline std::uint8_t* pixel_at(PageBuffer& page, std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= std::int64_t(page.width) || y >= std::int64_t(page.height))
        return nullptr;
    const std::uint64_t offset = (std::uint64_t(y) * page.width + std::uint64_t(x)) * 3;
    if (offset + 2 >= page.pixels.size())
        return nullptr;
    return page.pixels.data() + offset;
}

// Weight 0 leaves the pixel, 255 stores the colour, anything between mixes.
inline void store_or_blend(std::uint8_t* pixel, core::Color color, std::uint8_t weight) {
    if (weight == 0)
        return;
    if (weight == 255) {
        pixel[0] = color.r;
        pixel[1] = color.g;
        pixel[2] = color.b;
        return;
    }
    pixel[0] = mix_channel(pixel[0], color.r, weight);
    pixel[1] = mix_channel(pixel[1], color.g, weight);
    pixel[2] = mix_channel(pixel[2], color.b, weight);
}

// The same under a blend mode: the colour mixed in is the one the mode makes
// of `color` over the pixel. Normal costs one comparison.
inline void paint_pixel(std::uint8_t* pixel, core::Color color, std::uint8_t weight, core::BlendMode mode) {
    if (mode != core::BlendMode::Normal && weight != 0) [[unlikely]]
        color = blend_colors(mode, core::Color{pixel[0], pixel[1], pixel[2]}, color);
    store_or_blend(pixel, color, weight);
}

inline void store_or_blend(PageBuffer& page, std::int64_t x, std::int64_t y, core::Color color,
                           std::uint8_t weight) {
    if (std::uint8_t* pixel = pixel_at(page, x, y))
        paint_pixel(pixel, color, weight, page.blend);
}

// Fills row y from x0 to x1 (pixels) at the given alpha; the pixels that x0
// and x1 cut get the covered fraction of it.
void fill_span_aa(PageBuffer& page, std::int64_t y, double x0, double x1, core::Color color, std::uint8_t alpha);

// Fills the opaque vertical band centred on x from y_a to y_b (either order),
// line_width wide but never narrower than one pixel; the end rows and edge
// columns get their covered fractions.
void fill_vband_aa(PageBuffer& page, core::Color color, double x, double y_a, double y_b, double line_width);

// Whether a clip plane hides page pixel (x, y): a byte of 0 does, and so
// does every pixel off the plane. No plane hides nothing.
inline bool clip_hides(const PageMask* clip, std::int64_t x, std::int64_t y) {
    if (!clip)
        return false;
    if (x < clip->left || y < clip->top || x - clip->left >= std::int64_t(clip->width) ||
        y - clip->top >= std::int64_t(clip->height))
        return true;
    const std::uint64_t index = std::uint64_t(y - clip->top) * clip->width + std::uint64_t(x - clip->left);
    return index >= clip->bytes.size() || clip->bytes[index] == 0;
}

// Blends the colour through the bitmap placed at (left + dx, top + dy), each
// coverage scaled by `alpha` (255: as it is), on the pixels `clip` does not
// hide.
void composite_coverage(PageBuffer& page, const CoverageBitmap& bitmap, core::Color color, std::int32_t dx,
                        std::int32_t dy, std::uint8_t alpha = 255, const PageMask* clip = nullptr);

// After drawing into the box [x0, x1) × [y0, y1), moves each pixel of the box
// back toward its saved value by the mask byte at the same page position
// (the mask's byte (x − left, y − top)): 255 keeps the drawing, 0 restores
// the saved pixel. `saved` holds the box
// row by row, (x1 − x0) × 3 bytes a row. Pixels off the mask, the page or
// the saved bytes are left as drawn.
void apply_clip_mask(PageBuffer& page, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                     const PageMask& mask, std::span<const std::uint8_t> saved);

// The RGB colour of one image pixel: one component is grey, four are CMYK,
// any other count reads the first three bytes as R, G, B. Bytes past the end
// of the samples read as 0, so that a component count that does not match
// the samples (two, say) never reads outside them.
core::Color sample_image_pixel(const ImageView& image, std::uint64_t column, std::uint64_t row);

}  // namespace zarn::render
