#include "render/src/shading.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <variant>

namespace zarn::render {

namespace {

// The sampled colour function with its extend flags and alpha.
struct Ramp {
    std::span<const core::Color> samples;
    bool extend_start = false;
    bool extend_end = false;
    std::uint8_t alpha = 255;

    // Paints the colour of parameter t into the pixel; a parameter outside
    // 0..1 without the matching extend flag, or one that is not a number,
    // leaves it.
    void paint(std::uint8_t* pixel, double t) const {
        if (t < 0) {
            if (extend_start)
                store_or_blend(pixel, samples.front(), alpha);
            return;
        }
        if (t > 1) {
            if (extend_end)
                store_or_blend(pixel, samples.back(), alpha);
            return;
        }
        if (!(t >= 0))
            return;
        const std::size_t last = samples.size() - 1;
        const std::size_t index = std::min(std::size_t(std::round(t * double(last))), last);
        store_or_blend(pixel, samples[index], alpha);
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

void fill_page(PageBuffer& page, core::Color color, std::uint8_t alpha) {
    const std::uint64_t end = std::uint64_t(drawable_rows(page)) * page.width * 3;
    for (std::uint64_t offset = 0; offset < end; offset += 3)
        store_or_blend(page.pixels.data() + offset, color, alpha);
}

void draw_axial(PageBuffer& page, const core::AxialShading& axial, const Ramp& ramp, const core::Transform& ctm,
                const PageGeometry& geometry) {
    const PixelPoint p0 = shading_to_pixel(ctm, axial.p0x, axial.p0y, geometry);
    const PixelPoint p1 = shading_to_pixel(ctm, axial.p1x, axial.p1y, geometry);
    const double dx = p1.x - p0.x;
    const double dy = p1.y - p0.y;
    const double length_squared = dx * dx + dy * dy;
    if (!finite({p0.x, p0.y, dx, dy, length_squared}))
        return;
    // An axis shorter than a tiny fraction of a pixel has no direction:
    // the whole page takes the middle colour.
    if (length_squared < 1e-9) {
        fill_page(page, ramp.samples[ramp.samples.size() / 2], ramp.alpha);
        return;
    }
    const std::uint32_t rows = drawable_rows(page);
    for (std::uint32_t i = 0; i < rows; ++i) {
        const double row_term = (double(i) + 0.5 - p0.y) * dy;
        std::uint8_t* pixel = page.pixels.data() + std::uint64_t(i) * page.width * 3;
        for (std::uint32_t k = 0; k < page.width; ++k, pixel += 3)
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

void draw_radial(PageBuffer& page, const core::RadialShading& radial, const Ramp& ramp,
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
    const std::uint32_t rows = drawable_rows(page);
    for (std::uint32_t i = 0; i < rows; ++i) {
        const double qy = double(i) + 0.5 - c0.y;
        const double dy_qy = dy * qy;
        const double qy_squared = qy * qy;
        std::uint8_t* pixel = page.pixels.data() + std::uint64_t(i) * page.width * 3;
        for (std::uint32_t col = 0; col < page.width; ++col, pixel += 3) {
            const double qx = double(col) + 0.5 - c0.x;
            const double b = dx * qx + dy_qy + r0_dr;
            const double c = qx * qx + qy_squared - r0_squared;
            ramp.paint(pixel, radial_parameter(a, b, c, r0, dr));
        }
    }
}

}  // namespace

void draw_shading(PageBuffer& page, const core::PaintShading& shading, const PageGeometry& geometry) {
    if (shading.alpha == 0 || page.width == 0 || page.height == 0)
        return;
    std::visit(core::Overloaded{
                   [&](const core::AxialShading& axial) {
                       if (axial.samples.empty())
                           return;
                       const Ramp ramp{axial.samples, axial.extend_start, axial.extend_end, shading.alpha};
                       draw_axial(page, axial, ramp, shading.ctm, geometry);
                   },
                   [&](const core::RadialShading& radial) {
                       if (radial.samples.empty())
                           return;
                       const Ramp ramp{radial.samples, radial.extend_start, radial.extend_end, shading.alpha};
                       draw_radial(page, radial, ramp, shading.ctm, geometry);
                   },
                   [](const core::UnsupportedShading&) {},
               },
               shading.kind.value);
}

}  // namespace zarn::render
