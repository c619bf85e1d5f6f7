#include "render/src/shading.h"

#include "render/src/clip.h"
#include "render/src/convert.h"
#include "render/src/limits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace zarn::render {

namespace {

// The sampled colour function with its extend flags and alpha.
struct Ramp {
    std::span<const core::Color> samples;
    bool extend_start = false;
    bool extend_end = false;
    std::uint8_t alpha = 255;
    core::BlendMode blend = core::BlendMode::Normal;

    // Paints the colour of parameter t into the pixel; a parameter outside
    // 0..1 without the matching extend flag, or one that is not a number,
    // leaves it.
    void paint(std::uint8_t* pixel, double t) const {
        if (t < 0) {
            if (extend_start)
                paint_pixel(pixel, samples.front(), alpha, blend);
            return;
        }
        if (t > 1) {
            if (extend_end)
                paint_pixel(pixel, samples.back(), alpha, blend);
            return;
        }
        if (!(t >= 0))
            return;
        const std::size_t last = samples.size() - 1;
        const std::size_t index = std::min(std::size_t(std::round(t * double(last))), last);
        paint_pixel(pixel, samples[index], alpha, blend);
    }
};

// Rows whose bytes all lie in the buffer.
std::uint32_t drawable_rows(const PageBuffer& page) {
    const std::uint64_t row_bytes = std::uint64_t(page.width) * 3;
    if (row_bytes == 0)
        return 0;
    return std::uint32_t(std::min<std::uint64_t>(page.height, page.pixels.size() / row_bytes));
}

PixelPoint shading_to_pixel(const core::Transform& ctm, double x, double y, const PageGeometry& geometry) {
    const core::Point p = core::transform_point(ctm, x, y);
    return to_pixel(geometry, p.x, p.y);
}

bool finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// The first byte of pixel (x, y).
std::uint8_t* pixel_at_row(PageBuffer& page, std::int32_t x, std::int32_t y) {
    return page.pixels.data() + (std::uint64_t(y) * page.width + std::uint64_t(x)) * 3;
}

void fill_region(PageBuffer& page, PixelBox region, core::Color color, std::uint8_t alpha) {
    for (std::int32_t y = region.y0; y < region.y1; ++y) {
        std::uint8_t* pixel = pixel_at_row(page, region.x0, y);
        for (std::int32_t x = region.x0; x < region.x1; ++x, pixel += 3)
            paint_pixel(pixel, color, alpha, page.blend);
    }
}

void draw_axial(PageBuffer& page, PixelBox region, const core::AxialShading& axial, const Ramp& ramp,
                const core::Transform& ctm, const PageGeometry& geometry) {
    const PixelPoint p0 = shading_to_pixel(ctm, axial.p0x, axial.p0y, geometry);
    const PixelPoint p1 = shading_to_pixel(ctm, axial.p1x, axial.p1y, geometry);
    const double dx = p1.x - p0.x;
    const double dy = p1.y - p0.y;
    const double length_squared = dx * dx + dy * dy;
    if (!finite({p0.x, p0.y, dx, dy, length_squared}))
        return;
    // An axis shorter than a tiny fraction of a pixel has no direction:
    // the whole region takes the middle colour.
    if (length_squared < 1e-9) {
        fill_region(page, region, ramp.samples[ramp.samples.size() / 2], ramp.alpha);
        return;
    }
    for (std::int32_t i = region.y0; i < region.y1; ++i) {
        const double row_term = (double(i) + 0.5 - p0.y) * dy;
        std::uint8_t* pixel = pixel_at_row(page, region.x0, i);
        for (std::int32_t k = region.x0; k < region.x1; ++k, pixel += 3)
            ramp.paint(pixel, ((double(k) + 0.5 - p0.x) * dx + row_term) / length_squared);
    }
}

// The parameter of the circle through q (relative to the first centre):
// the larger root of A·t² − 2·B·t + C = 0 whose radius is not negative.
// Not a number when there is none.
double radial_parameter(double a, double b, double c, double r0, double dr) {
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    if (std::fabs(a) < 1e-9) {
        if (std::fabs(b) < 1e-9)
            return none;
        return c / (2 * b);
    }
    const double discriminant = b * b - a * c;
    if (discriminant < 0)
        return none;
    const double root = std::sqrt(discriminant);
    const double t1 = (b - root) / a;
    const double t2 = (b + root) / a;
    const bool t1_counts = r0 + dr * t1 >= 0;
    const bool t2_counts = r0 + dr * t2 >= 0;
    if (t1_counts && t2_counts)
        return std::max(t1, t2);
    if (t1_counts)
        return t1;
    if (t2_counts)
        return t2;
    return none;
}

void draw_radial(PageBuffer& page, PixelBox region, const core::RadialShading& radial, const Ramp& ramp,
                 const core::Transform& ctm, const PageGeometry& geometry) {
    // Radii scale by the geometric mean of the lengths of the ctm's axes.
    const double k = std::sqrt(std::sqrt(ctm.c * ctm.c + ctm.d * ctm.d) * std::sqrt(ctm.a * ctm.a + ctm.b * ctm.b));
    const PixelPoint c0 = shading_to_pixel(ctm, radial.c0x, radial.c0y, geometry);
    const PixelPoint c1 = shading_to_pixel(ctm, radial.c1x, radial.c1y, geometry);
    const double dx = c1.x - c0.x;
    const double dy = c1.y - c0.y;
    const double r0 = radial.r0 * k * geometry.scale;
    const double r1 = radial.r1 * k * geometry.scale;
    const double dr = r1 - r0;
    const double a = dx * dx + dy * dy - dr * dr;
    const double r0_dr = r0 * dr;
    const double r0_squared = r0 * r0;
    if (!finite({c0.x, c0.y, dx, dy, r0, dr, a, r0_dr, r0_squared}))
        return;
    for (std::int32_t i = region.y0; i < region.y1; ++i) {
        const double qy = double(i) + 0.5 - c0.y;
        const double dy_qy = dy * qy;
        const double qy_squared = qy * qy;
        std::uint8_t* pixel = pixel_at_row(page, region.x0, i);
        for (std::int32_t col = region.x0; col < region.x1; ++col, pixel += 3) {
            const double qx = double(col) + 0.5 - c0.x;
            const double b = dx * qx + dy_qy + r0_dr;
            const double c = qx * qx + qy_squared - r0_squared;
            ramp.paint(pixel, radial_parameter(a, b, c, r0, dr));
        }
    }
}

struct MeshCorner {
    PixelPoint at;
    core::Color color;
};

// A value that varies linearly over the page: a·x + b·y + c.
struct Plane {
    double a = 0;
    double b = 0;
    double c = 0;

    double at(double x, double y) const { return a * x + b * y + c; }
};

// Each triangle's pixel centres take its corners' colours weighted by how
// near each corner lies. A centre on an edge two triangles share is painted
// by both, so no seam opens between them. Only each triangle's box within
// the region is visited, until the mesh's share of pixel visits is spent.
// The weights and the channels are planes over the triangle, so a row steps
// them by one addition each.
void draw_triangles(PageBuffer& page, PixelBox region, std::span<const core::ShadedTriangle> triangles,
                    const core::Transform& ctm, std::uint8_t alpha, const PageGeometry& geometry) {
    std::uint64_t visits = 0;
    for (const core::ShadedTriangle& triangle : triangles) {
        std::array<MeshCorner, 3> c;
        for (std::size_t i = 0; i < 3; ++i)
            c[i] = {shading_to_pixel(ctm, triangle.corners[i].x, triangle.corners[i].y, geometry),
                    triangle.corners[i].color};
        const double area = (c[1].at.x - c[0].at.x) * (c[2].at.y - c[0].at.y) -
                            (c[2].at.x - c[0].at.x) * (c[1].at.y - c[0].at.y);
        if (!finite({c[0].at.x, c[0].at.y, c[1].at.x, c[1].at.y, c[2].at.x, c[2].at.y, area}) ||
            std::fabs(area) < 1e-12)
            continue;
        const PixelBox box{
            std::max(region.x0, floor_i32(std::fmin(c[0].at.x, std::fmin(c[1].at.x, c[2].at.x)))),
            std::max(region.y0, floor_i32(std::fmin(c[0].at.y, std::fmin(c[1].at.y, c[2].at.y)))),
            std::min(region.x1, ceil_i32(std::fmax(c[0].at.x, std::fmax(c[1].at.x, c[2].at.x)))),
            std::min(region.y1, ceil_i32(std::fmax(c[0].at.y, std::fmax(c[1].at.y, c[2].at.y))))};
        if (box.empty())
            continue;
        visits += std::uint64_t(box.x1 - box.x0) * std::uint64_t(box.y1 - box.y0);
        if (visits > limits::max_mesh_pixel_visits)
            return;
        // Weight i is the signed area of the centre and the edge opposite
        // corner i, over the triangle's: 1 at corner i, 0 on that edge.
        std::array<Plane, 3> weight;
        for (std::size_t i = 0; i < 3; ++i) {
            const PixelPoint& a = c[(i + 1) % 3].at;
            const PixelPoint& b = c[(i + 2) % 3].at;
            weight[i] = {-(b.y - a.y) / area, (b.x - a.x) / area, ((b.y - a.y) * a.x - (b.x - a.x) * a.y) / area};
        }
        std::array<Plane, 3> channel;
        for (std::size_t i = 0; i < 3; ++i) {
            const std::array<double, 3> value{double(c[i].color.r), double(c[i].color.g), double(c[i].color.b)};
            for (std::size_t k = 0; k < 3; ++k) {
                channel[k].a += weight[i].a * value[k];
                channel[k].b += weight[i].b * value[k];
                channel[k].c += weight[i].c * value[k];
            }
        }
        // Rounding may leave a centre on a shared edge a hair outside both
        // triangles; a small tolerance on the weights keeps it in.
        constexpr double slack = -1e-9;
        const auto byte = [](double v) { return std::uint8_t(std::clamp(v + 0.5, 0.0, 255.0)); };
        for (std::int32_t y = box.y0; y < box.y1; ++y) {
            const double qx = double(box.x0) + 0.5;
            const double qy = double(y) + 0.5;
            std::array<double, 3> w{weight[0].at(qx, qy), weight[1].at(qx, qy), weight[2].at(qx, qy)};
            std::array<double, 3> v{channel[0].at(qx, qy), channel[1].at(qx, qy), channel[2].at(qx, qy)};
            std::uint8_t* pixel = pixel_at_row(page, box.x0, y);
            for (std::int32_t x = box.x0; x < box.x1; ++x, pixel += 3) {
                if (w[0] >= slack && w[1] >= slack && w[2] >= slack)
                    paint_pixel(pixel, core::Color{byte(v[0]), byte(v[1]), byte(v[2])}, alpha, page.blend);
                for (std::size_t i = 0; i < 3; ++i) {
                    w[i] += weight[i].a;
                    v[i] += channel[i].a;
                }
            }
        }
    }
}

// The pixels the shading may paint: the drawable page, cut to the box of
// each clip's points. A clip without points leaves nothing.
PixelBox shading_region(const PageBuffer& page, const core::PaintShading& shading, const PageGeometry& geometry) {
    PixelBox region{0, 0, std::int32_t(std::min<std::uint32_t>(page.width, INT32_MAX)),
                    std::int32_t(std::min<std::uint32_t>(drawable_rows(page), INT32_MAX))};
    for (const core::ClipPath& clip : shading.active_clips) {
        double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
        for (const core::Subpath& subpath : clip.subpaths) {
            for (const core::Point& point : subpath) {
                const PixelPoint p = to_pixel(geometry, point.x, point.y);
                min_x = std::fmin(min_x, p.x);
                min_y = std::fmin(min_y, p.y);
                max_x = std::fmax(max_x, p.x);
                max_y = std::fmax(max_y, p.y);
            }
        }
        if (!(min_x <= max_x && min_y <= max_y))
            return PixelBox{};
        region.x0 = std::max(region.x0, floor_i32(min_x));
        region.y0 = std::max(region.y0, floor_i32(min_y));
        region.x1 = std::min(region.x1, ceil_i32(max_x));
        region.y1 = std::min(region.y1, ceil_i32(max_y));
    }
    return region;
}

void draw_in_region(PageBuffer& page, PixelBox region, const core::PaintShading& shading,
                    const PageGeometry& geometry) {
    std::visit(core::Overloaded{
                   [&](const core::AxialShading& axial) {
                       if (axial.samples.empty())
                           return;
                       const Ramp ramp{axial.samples, axial.extend_start, axial.extend_end, shading.alpha, page.blend};
                       draw_axial(page, region, axial, ramp, shading.ctm, geometry);
                   },
                   [&](const core::RadialShading& radial) {
                       if (radial.samples.empty())
                           return;
                       const Ramp ramp{radial.samples, radial.extend_start, radial.extend_end, shading.alpha, page.blend};
                       draw_radial(page, region, radial, ramp, shading.ctm, geometry);
                   },
                   // Mesh and patch shadings come as triangles; other
                   // kinds that could not be read have none.
                   [&](const core::UnsupportedShading&) {
                       draw_triangles(page, region, shading.triangles, shading.ctm, shading.alpha, geometry);
                   },
               },
               shading.kind.value);
}

}  // namespace

void draw_shading(PageBuffer& page, const core::PaintShading& shading, const PageGeometry& geometry) {
    if (shading.alpha == 0 || page.width == 0 || page.height == 0)
        return;
    const PixelBox region = shading_region(page, shading, geometry);
    if (region.empty())
        return;
    if (shading.active_clips.empty()) {
        draw_in_region(page, region, shading, geometry);
        return;
    }
    // Drawn over a saved copy of the clip's box, then put back wherever
    // the clip hides.
    const std::optional<PageMask> clip = build_clip_mask(shading.active_clips, geometry, region);
    const std::vector<std::uint8_t> saved = save_box(page, region);
    draw_in_region(page, region, shading, geometry);
    apply_shape_masks(page, region, saved, clip, std::nullopt);
}

}  // namespace zarn::render
