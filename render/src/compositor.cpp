/*
 * Turns geometric cover into pixel weights and blends colour into an RGB page buffer. The span,
 * band and bitmap painters each work out a weight from 0 to 255 per pixel and pass it to the
 * header's blend helpers, which apply the page's blend mode. The mask restore works the other way:
 * it needs a copy of the box taken before the drawing, runs after it, and mixes that copy back in.
 * Image sampling touches no page and just returns a colour. Nothing is kept between calls, so
 * order matters only through what the page already holds.
 */
#include "render/src/compositor.h"

#include "render/src/convert.h"

#include <algorithm>

namespace zarn::render {

namespace {

double clamp_unit(double v) { return std::clamp(v, 0.0, 1.0); }

// min((a × b + 127) / 255, 255): two weights combined, rounded.
std::uint8_t combine_weights(std::uint8_t a, std::uint8_t b) {
    // A weight of 255 is neutral, since (a × 255 + 127) / 255 is a again, so a fully covered row
    // leaves the column's weight unchanged. Two halves multiply: 128 with 128 gives 16511 / 255 =
    // 64.
    return std::uint8_t(std::min((unsigned(a) * b + 127u) / 255u, 255u));
}

}  // namespace

void fill_span_aa(PageBuffer& page, std::int64_t y, double x0, double x1, core::Color color, std::uint8_t alpha) {
    if (x0 >= x1 || y < 0 || y >= std::int64_t(page.height))
        return;
    const std::int64_t i0 = floor_i32(x0);
    const std::int64_t i1 = floor_i32(x1);
    // Both ends fall in one pixel, so its cover is the span's length: 2.25 to 2.75 gives half of
    // alpha. Going on to the edge steps below would paint this pixel twice.
    if (i0 == i1) {
        store_or_blend(page, i0, y, color, weight_of(alpha * clamp_unit(x1 - x0)));
        return;
    }
    const std::int64_t width = page.width;
    // The left pixel is covered from x0 to its right edge: x0 = 2.25 leaves 2 − 2.25 + 1 = 0.75 of
    // it.
    if (i0 >= 0 && i0 < width)
        store_or_blend(page, i0, y, color, weight_of(alpha * ((double(i0) - x0) + 1)));

    const std::int64_t begin = std::max<std::int64_t>(i0 + 1, 0);
    const std::int64_t end = std::min(width, i1);
    if (alpha != 0 && begin < end) {
        std::uint8_t* pixel = pixel_at(page, begin, y);
        std::uint8_t* last = pixel_at(page, end - 1, y);
        // The run's pixels are contiguous within one row, so finding both ends in the buffer
        // proves every pixel between them is there too, and the loop can step by three bytes
        // without further checks.
        if (pixel && last) {
            for (; pixel <= last; pixel += 3)
                paint_pixel(pixel, color, alpha, page.blend);
        }
    }

    // When x1 is a whole number the span stops at the left edge of pixel i1, which is then left
    // alone. With x1 = 5.5, pixel 5 gets half of alpha.
    if (x1 - double(i1) > 0 && i1 >= 0 && i1 < width)
        store_or_blend(page, i1, y, color, weight_of(alpha * (x1 - double(i1))));
}

void fill_vband_aa(PageBuffer& page, core::Color color, double x, double y_a, double y_b, double line_width) {
    const double ya = std::min(y_a, y_b);
    const double yb = std::max(y_a, y_b);
    if (ya >= yb)
        return;
    const std::int64_t r0 = std::max<std::int64_t>(floor_i32(ya), 0);
    const std::int64_t r1 = std::min<std::int64_t>(ceil_i32(yb), page.height);
    if (r0 >= r1)
        return;
    const std::int64_t rl = r1 - 1;

    // The floor of 0.5 keeps hairlines at least one pixel wide in total. Centred on x = 10, such a
    // band runs from 9.5 to 10.5 and half covers columns 9 and 10.
    const double half = std::max(line_width * 0.5, 0.5);
    const double left = x - half;
    const double right = x + half;
    const std::int64_t c0 = floor_i32(left);
    const std::int64_t c1 = ceil_i32(right);
    if (c0 >= c1)
        return;

    // The rows are already cut to the page, so a band starting above it gets full weight in row 0
    // rather than a partial edge. For 1.25 to 3.5, row 1 is covered by 0.75, row 2 fully and row 3
    // by 0.5; a band within one row takes its height as the cover.
    std::uint8_t top_weight = 0;
    std::uint8_t bottom_weight = 0;
    if (r1 - r0 == 1) {
        top_weight = weight_of(clamp_unit(std::min(yb, double(r0 + 1)) - std::max(ya, double(r0))) * 255);
    } else {
        top_weight = weight_of(clamp_unit(double(r0 + 1) - std::max(ya, double(r0))) * 255);
        bottom_weight = weight_of(clamp_unit(std::min(yb, double(r1)) - std::max(ya, double(rl))) * 255);
    }

    const std::int64_t first_column = std::max<std::int64_t>(c0, 0);
    const std::int64_t end_column = std::min<std::int64_t>(c1, page.width);
    for (std::int64_t i = first_column; i < end_column; ++i) {
        // Cover is measured against the uncut band edges, so cutting the columns to the page does
        // not change the weight of those that remain.
        const double cover = clamp_unit(std::min(right, double(i + 1)) - std::max(left, double(i)));
        if (cover <= 0)
            continue;
        const std::uint8_t column_weight = weight_of(cover * 255);
        store_or_blend(page, i, r0, color, combine_weights(top_weight, column_weight));
        // With a single row, the first and last rows are the same and it has just been painted.
        if (r1 - r0 == 1)
            continue;
        for (std::int64_t r = r0 + 1; r < rl; ++r)
            store_or_blend(page, i, r, color, column_weight);
        store_or_blend(page, i, rl, color, combine_weights(bottom_weight, column_weight));
    }
}

void composite_coverage(PageBuffer& page, const CoverageBitmap& bitmap, core::Color color, std::int32_t dx,
                        std::int32_t dy, std::uint8_t alpha, const PageMask* clip) {
    if (bitmap.width == 0 || bitmap.height == 0)
        return;
    const std::uint64_t bytes = std::uint64_t(bitmap.width) * bitmap.height;
    // A bitmap whose coverage is shorter than its dimensions promise is dropped whole, which lets
    // the loops below index rows without checking each byte.
    if (bitmap.coverage.size() < bytes)
        return;
    const std::int64_t left = std::int64_t(bitmap.left) + dx;
    const std::int64_t top = std::int64_t(bitmap.top) + dy;
    // Only the rows and columns that overlap the page are visited.
    const std::int64_t r_begin = std::max<std::int64_t>(0, -top);
    // A bitmap 10 rows high with its top at −3 on a page 5 rows high visits rows 3 to 7, landing
    // on page rows 0 to 4. One wholly off the page gives an empty range.
    const std::int64_t r_end = std::min<std::int64_t>(bitmap.height, std::int64_t(page.height) - top);
    const std::int64_t c_begin = std::max<std::int64_t>(0, -left);
    const std::int64_t c_end = std::min<std::int64_t>(bitmap.width, std::int64_t(page.width) - left);
    for (std::int64_t r = r_begin; r < r_end; ++r) {
        const std::uint8_t* row = bitmap.coverage.data() + r * std::int64_t(bitmap.width);
        for (std::int64_t c = c_begin; c < c_end; ++c) {
            const unsigned weight = alpha == 255 ? row[c] : (unsigned(row[c]) * alpha + 127) / 255;
            // The clip acts as a yes or no test here: any nonzero byte lets the full weight
            // through, unlike the graded mixing in apply_clip_mask.
            if (weight == 0 || clip_hides(clip, left + c, top + r))
                continue;
            if (std::uint8_t* pixel = pixel_at(page, left + c, top + r))
                paint_pixel(pixel, color, std::uint8_t(weight), page.blend);
        }
    }
}

void apply_clip_mask(PageBuffer& page, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                     const PageMask& mask, std::span<const std::uint8_t> saved) {
    if (y1 <= y0 || x1 <= x0)
        return;
    const std::uint64_t box_width = std::uint64_t(std::int64_t(x1) - x0);
    // Rows and columns off the mask are left as drawn, so only the part of
    // the box that lies on it is visited.
    const std::int64_t y_begin = std::max<std::int64_t>(y0, mask.top);
    const std::int64_t y_end = std::min<std::int64_t>(y1, std::int64_t(mask.top) + mask.height);
    const std::int64_t x_begin = std::max<std::int64_t>(x0, mask.left);
    const std::int64_t x_end = std::min<std::int64_t>(x1, std::int64_t(mask.left) + mask.width);
    for (std::int64_t y = y_begin; y < y_end; ++y) {
        for (std::int64_t x = x_begin; x < x_end; ++x) {
            const std::uint64_t mask_index =
                std::uint64_t(y - mask.top) * mask.width + std::uint64_t(x - mask.left);
            if (mask_index >= mask.bytes.size())
                continue;
            const std::uint8_t m = mask.bytes[mask_index];
            if (m == 255)
                continue;
            // Saved bytes are indexed from the box's own corner, not from the visited part, so the
            // copy must keep its full row width even where the box hangs off the page or the mask.
            const std::uint64_t saved_offset = (std::uint64_t(y - y0) * box_width + std::uint64_t(x - x0)) * 3;
            std::uint8_t* pixel = pixel_at(page, x, y);
            if (!pixel || saved_offset + 2 >= saved.size())
                continue;
            const std::uint8_t* before = saved.data() + saved_offset;
            // The drawn value is read back from the page and weighted by m: saved 200, drawn 100
            // and m = 51 give (200 × 204 + 100 × 51) / 255 = 180. Applying the same partial mask a
            // second time would therefore fade the pixel further.
            for (int channel = 0; channel < 3; ++channel)
                pixel[channel] = m == 0 ? before[channel] : mix_channel(before[channel], pixel[channel], m);
        }
    }
}

core::Color sample_image_pixel(const ImageView& image, std::uint64_t column, std::uint64_t row) {
    // Only the final byte index is checked against the samples, so a column at or past the width
    // reads from a following row; callers keep column and row in range.
    const std::uint64_t first = (row * image.width + column) * image.components;
    const auto byte = [&](std::uint64_t index) -> std::uint8_t {
        return index < image.samples.size() ? image.samples[index] : 0;
    };
    if (image.components == 1) {
        const std::uint8_t grey = byte(first);
        return {grey, grey, grey};
    }
    if (image.components == 4) {
        // The fourth byte scales all three channels: 255 gives black whatever the other inks are,
        // and 0 leaves them as they are. Each channel is the inverse of its ink, with the fraction
        // cut off, so inks 255, 0, 0, 0 give (0, 255, 255).
        const float k = 1.0f - float(byte(first + 3)) / 255.0f;
        const auto channel = [&](std::uint8_t ink) {
            const float value = ((1.0f - float(ink) / 255.0f) * 255.0f) * k;
            return std::uint8_t(std::clamp(value, 0.0f, 255.0f));
        };
        return {channel(byte(first)), channel(byte(first + 1)), channel(byte(first + 2))};
    }
    return {byte(first), byte(first + 1), byte(first + 2)};
}

}  // namespace zarn::render
