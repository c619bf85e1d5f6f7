#include "render/src/image_drawing.h"

#include "render/src/clip.h"
#include "render/src/convert.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zarn::render {

namespace {

// The placement's bbox in pixels.
struct DeviceBox {
    double x0 = 0;
    double x1 = 0;
    double top = 0;
    double bottom = 0;

    bool holds_centre(double cx, double cy) const { return x0 <= cx && cx <= x1 && top <= cy && cy <= bottom; }
};

// Whole pixels from `begin` up to but not including `end`, each way.
struct PixelRange {
    std::int64_t column_begin = 0;
    std::int64_t column_end = 0;
    std::int64_t row_begin = 0;
    std::int64_t row_end = 0;

    bool empty() const { return column_begin >= column_end || row_begin >= row_end; }
};

DeviceBox device_box(const core::ImagePlacement& placement, const PageGeometry& geometry) {
    return {pixel_x(geometry, placement.bbox.x_min), pixel_x(geometry, placement.bbox.x_max),
            pixel_y(geometry, placement.bbox.y_max), pixel_y(geometry, placement.bbox.y_min)};
}

PixelRange pixel_range(const DeviceBox& box) {
    return {floor_i32(box.x0), ceil_i32(box.x1), floor_i32(box.top), ceil_i32(box.bottom)};
}

// The part of the range that lies on the page.
PixelRange on_page(const PixelRange& range, const PageBuffer& page) {
    return {std::max<std::int64_t>(range.column_begin, 0), std::min<std::int64_t>(range.column_end, page.width),
            std::max<std::int64_t>(range.row_begin, 0), std::min<std::int64_t>(range.row_end, page.height)};
}

// Image samples per pixel of the box, each way.
double samples_per_pixel(std::uint32_t samples, double low, double high) {
    return double(samples) / std::max(high - low, 1e-9);
}

// Where a device position along one side of an upright placement falls in
// the image, in samples from its first column or row. The image's first
// row lies at the top of the page unless the matrix turns it over (a
// negative d: the samples are stored bottom row first), and its first
// column at the left unless a negative a mirrors it.
struct SampleAxis {
    double start = 0;              // device position of the box's first edge
    double samples_per_pixel = 0;  // samples per device pixel
    std::uint32_t count = 0;       // samples along the side
    bool reversed = false;

    double at(double device) const {
        const double along = (device - start) * samples_per_pixel;
        return reversed ? double(count) - along : along;
    }
    std::uint64_t index(double device) const { return sample_index_upto(at(device), count - 1); }
};

SampleAxis column_axis(const core::ImagePlacement& placement, std::uint32_t width, const DeviceBox& box) {
    return {box.x0, samples_per_pixel(width, box.x0, box.x1), width, placement.ctm.a < 0};
}

SampleAxis row_axis(const core::ImagePlacement& placement, std::uint32_t height, const DeviceBox& box) {
    return {box.top, samples_per_pixel(height, box.top, box.bottom), height, placement.ctm.d < 0};
}

// Writes the colour of image pixel (column, row) of a width × height image,
// weighted by the placement's soft-mask sample over that pixel and by its
// opacity.
void write_through_soft_mask(std::uint8_t* pixel, core::Color color, const core::ImagePlacement& placement,
                             std::uint64_t column, std::uint64_t row, std::uint32_t width, std::uint32_t height,
                             core::BlendMode mode) {
    const std::uint64_t mask_width = placement.soft_mask_width;
    const std::uint64_t mask_height = placement.soft_mask_height;
    if (!placement.soft_mask || mask_width == 0 || mask_height == 0) {
        paint_pixel(pixel, color, placement.alpha, mode);
        return;
    }
    const std::uint64_t mask_column = std::min(column * mask_width / width, mask_width - 1);
    const std::uint64_t mask_row = std::min(row * mask_height / height, mask_height - 1);
    const std::uint64_t index = mask_row * mask_width + mask_column;
    const std::vector<std::uint8_t>& mask = *placement.soft_mask;
    const unsigned opacity = index < mask.size() ? mask[index] : 255;
    paint_pixel(pixel, color, std::uint8_t((opacity * placement.alpha + 127) / 255), mode);
}

void draw_stencil_mask(PageBuffer& page, const core::ImagePlacement& placement, const core::ImageAsset& asset,
                       const DeviceBox& box) {
    const std::uint32_t width = placement.width;
    const std::uint32_t height = placement.height;
    if (asset.data.empty() || width == 0 || height == 0)
        return;
    const PixelRange range = pixel_range(box);
    if (range.empty())
        return;
    std::vector<std::uint8_t> unpacked;
    std::span<const std::uint8_t> samples = asset.data;
    if (needs_unpacking(asset.bits_per_component)) {
        unpacked = unpack_samples(asset.data, width, height, asset.bits_per_component);
        samples = unpacked;
    }
    const SampleAxis columns = column_axis(placement, width, box);
    const SampleAxis rows = row_axis(placement, height, box);
    const PixelRange visible = on_page(range, page);
    for (std::int64_t py = visible.row_begin; py < visible.row_end; ++py) {
        const double cy = double(py) + 0.5;
        for (std::int64_t px = visible.column_begin; px < visible.column_end; ++px) {
            const double cx = double(px) + 0.5;
            if (!box.holds_centre(cx, cy))
                continue;
            const std::uint64_t row = rows.index(cy);
            const std::uint64_t column = columns.index(cx);
            const std::uint64_t index = row * width + column;
            if (index < samples.size() && samples[index] <= 128)
                store_or_blend(page, px, py, placement.mask_color, placement.alpha);
        }
    }
}

// Rotated and skewed placements: each page pixel's centre is taken back
// through the inverse of the matrix into the image's unit square.
void draw_by_inverse_matrix(PageBuffer& page, const core::ImagePlacement& placement, const ImageView& image,
                            const DeviceBox& box, const PageGeometry& geometry) {
    const core::Transform& m = placement.ctm;
    const double det = m.a * m.d - m.b * m.c;
    if (std::fabs(det) < 1e-9)
        return;
    const PixelRange range = pixel_range(box);
    if (range.empty())
        return;
    const PixelRange visible = on_page(range, page);
    for (std::int64_t py = visible.row_begin; py < visible.row_end; ++py) {
        const double y = geometry.page_top - (double(py) + 0.5) / geometry.scale - m.f;
        for (std::int64_t px = visible.column_begin; px < visible.column_end; ++px) {
            const double x = (double(px) + 0.5) / geometry.scale + geometry.origin_x - m.e;
            const double u = (m.d * x - m.c * y) / det;
            const double v = (-m.b * x + m.a * y) / det;
            if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1))
                continue;
            const std::uint64_t column = sample_index_upto(u * image.width, image.width - 1);
            const std::uint64_t row = sample_index_upto((1 - v) * image.height, image.height - 1);
            const core::Color color = sample_image_pixel(image, column, row);
            if (std::uint8_t* pixel = pixel_at(page, px, py))
                write_through_soft_mask(pixel, color, placement, column, row, image.width, image.height, page.blend);
        }
    }
}

// One end of the source samples a page pixel covers: ceil(min(edge, count)),
// with a not-a-number edge counting as the whole count.
std::uint64_t covered_end(double edge, std::uint32_t count) {
    const double upper = std::isnan(edge) ? double(count) : std::min(edge, double(count));
    return std::min<std::uint64_t>(sample_index(std::ceil(upper)), count);
}

// The mean of the samples under the area x0 ≤ x < x1, y0 ≤ y < y1 of the
// image (in samples), each weighed by the share of it the area covers,
// truncated to an integer.
core::Color area_mean(const ImageView& image, double x0, double x1, double y0, double y1) {
    x0 = std::clamp(x0, 0.0, double(image.width));
    x1 = std::clamp(x1, x0, double(image.width));
    y0 = std::clamp(y0, 0.0, double(image.height));
    y1 = std::clamp(y1, y0, double(image.height));
    const std::uint64_t c0 = std::min<std::uint64_t>(sample_index(std::floor(x0)), image.width - 1);
    const std::uint64_t c1 = std::max(covered_end(x1, image.width), c0 + 1);
    const std::uint64_t r0 = std::min<std::uint64_t>(sample_index(std::floor(y0)), image.height - 1);
    const std::uint64_t r1 = std::max(covered_end(y1, image.height), r0 + 1);
    const auto share = [](std::uint64_t index, double from, double to) {
        const double lo = std::max(double(index), from);
        const double hi = std::min(double(index + 1), to);
        return hi > lo ? hi - lo : 0.0;
    };
    double sums[3] = {0, 0, 0};
    double total = 0;
    for (std::uint64_t r = r0; r < r1; ++r) {
        const double wy = share(r, y0, y1);
        for (std::uint64_t c = c0; c < c1; ++c) {
            const double weight = wy * share(c, x0, x1);
            if (weight <= 0)
                continue;
            const core::Color sample = sample_image_pixel(image, c, r);
            sums[0] += weight * sample.r;
            sums[1] += weight * sample.g;
            sums[2] += weight * sample.b;
            total += weight;
        }
    }
    if (!(total > 0))
        return sample_image_pixel(image, c0, r0);
    // A hair above the quotient, so that a mean of equal samples is not
    // truncated below them.
    const auto mean = [&](double sum) { return std::uint8_t(std::min(255.0, sum / total + 1e-6)); };
    return {mean(sums[0]), mean(sums[1]), mean(sums[2])};
}

// The colour between the four samples around a position in the image (in
// samples, centres at half-sample offsets), each weighed by its nearness.
core::Color bilinear_sample(const ImageView& image, double x, double y) {
    const auto axis = [](double at, std::uint32_t count, std::uint64_t& first, std::uint64_t& second) {
        const double centred = std::clamp(at - 0.5, 0.0, double(count - 1));
        first = std::min<std::uint64_t>(sample_index(std::floor(centred)), count - 1);
        second = std::min<std::uint64_t>(first + 1, count - 1);
        return centred - double(first);
    };
    std::uint64_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    const double tx = axis(x, image.width, c0, c1);
    const double ty = axis(y, image.height, r0, r1);
    const core::Color a = sample_image_pixel(image, c0, r0);
    const core::Color b = sample_image_pixel(image, c1, r0);
    const core::Color c = sample_image_pixel(image, c0, r1);
    const core::Color d = sample_image_pixel(image, c1, r1);
    const auto mix = [&](std::uint8_t va, std::uint8_t vb, std::uint8_t vc, std::uint8_t vd) {
        const double top = va + (vb - va) * tx;
        const double bottom = vc + (vd - vc) * tx;
        return std::uint8_t(std::clamp(top + (bottom - top) * ty + 0.5, 0.0, 255.0));
    };
    return {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b)};
}

// Whether an image enlarged on the page is drawn smoothly: enlarged by less
// than four times each way, as scans and pictures placed a little larger
// than their pixels are. Images enlarged more (a barcode, a small chart,
// pixel art) keep their sharp sample edges.
bool smooth_enlargement(double columns_per_pixel, double rows_per_pixel) {
    constexpr double most_enlarged = 0.25;
    return columns_per_pixel <= 1 && rows_per_pixel <= 1 && std::min(columns_per_pixel, rows_per_pixel) < 1 &&
           columns_per_pixel > most_enlarged && rows_per_pixel > most_enlarged;
}

// Upright placements: the bbox is filled with the image, stretched. Images
// reduced in either direction average the samples under each page pixel,
// each by the share of the pixel it covers, so that thin lines and fine
// text survive the reduction (nearest samples would drop some lines of a
// scan reduced by 1.5 and double others). Images enlarged a little blend
// the samples around each pixel's centre: nearest samples would double
// every few rows and columns and leave steps along curved edges.
void draw_by_box(PageBuffer& page, const core::ImagePlacement& placement, const ImageView& image,
                 const DeviceBox& box) {
    const PixelRange range = pixel_range(box);
    if (range.empty())
        return;
    const std::uint32_t w = image.width;
    const std::uint32_t h = image.height;
    const SampleAxis columns = column_axis(placement, w, box);
    const SampleAxis rows = row_axis(placement, h, box);
    const bool averaging = columns.samples_per_pixel > 1 || rows.samples_per_pixel > 1;
    const bool blending = !averaging && smooth_enlargement(columns.samples_per_pixel, rows.samples_per_pixel);
    const PixelRange visible = on_page(range, page);
    for (std::int64_t py = visible.row_begin; py < visible.row_end; ++py) {
        const double cy = double(py) + 0.5;
        for (std::int64_t px = visible.column_begin; px < visible.column_end; ++px) {
            const double cx = double(px) + 0.5;
            if (!box.holds_centre(cx, cy))
                continue;
            const std::uint64_t column = columns.index(cx);
            const std::uint64_t row = rows.index(cy);
            core::Color color;
            if (averaging) {
                const double x0 = columns.at(double(px));
                const double x1 = columns.at(double(px) + 1);
                const double y0 = rows.at(double(py));
                const double y1 = rows.at(double(py) + 1);
                color = area_mean(image, std::min(x0, x1), std::max(x0, x1), std::min(y0, y1), std::max(y0, y1));
            } else if (blending) {
                color = bilinear_sample(image, columns.at(cx), rows.at(cy));
            } else {
                color = sample_image_pixel(image, column, row);
            }
            if (std::uint8_t* pixel = pixel_at(page, px, py))
                write_through_soft_mask(pixel, color, placement, column, row, w, h, page.blend);
        }
    }
}

bool rotated_or_skewed(const core::Transform& m) { return std::fabs(m.b) > 1e-6 || std::fabs(m.c) > 1e-6; }

void draw_unclipped(PageBuffer& page, const core::ImagePlacement& placement, const core::ImageAsset& asset,
                    const DeviceBox& box, const PageGeometry& geometry, ImageDecodeCache& decode_cache) {
    if (placement.is_mask) {
        draw_stencil_mask(page, placement, asset, box);
        return;
    }

    std::vector<std::uint8_t> unpacked;
    std::optional<ImageView> image;
    if (asset.filter == core::ImageFormat::Raw) {
        image = raw_image(asset, placement.width, placement.height,
                          raw_components(asset, placement.width, placement.height, placement.color_space), unpacked);
    } else {
        const DecodedImage* decoded = decode_cache.decoded(placement.asset_index, asset, placement.color_space);
        if (decoded)
            image = decoded->view();
    }
    if (!image)
        return;

    if (rotated_or_skewed(placement.ctm))
        draw_by_inverse_matrix(page, placement, *image, box, geometry);
    else
        draw_by_box(page, placement, *image, box);
}

}  // namespace

void draw_image_placement(PageBuffer& page, const core::ImagePlacement& placement,
                          std::span<const core::ImageAsset> images, const PageGeometry& geometry,
                          ImageDecodeCache& decode_cache) {
    if (placement.asset_index >= images.size())
        return;
    const core::ImageAsset& asset = images[placement.asset_index];
    const DeviceBox box = device_box(placement, geometry);
    // Every way of drawing writes only the pixels of the box that lie on
    // the page.
    const PixelRange reach = on_page(pixel_range(box), page);
    const PixelBox clip_box{std::int32_t(reach.column_begin), std::int32_t(reach.row_begin),
                            std::int32_t(reach.column_end), std::int32_t(reach.row_end)};
    draw_clipped(page, placement.clip, geometry, clip_box,
                 [&] { draw_unclipped(page, placement, asset, box, geometry, decode_cache); });
}

}  // namespace zarn::render
