// The auto-hinter on outlines and font metrics of any bytes. The first
// bytes pick the size, the x-axis setting, the units per em, the standard
// widths and up to four blue zones; the rest are points (x, y as signed
// 16-bit values, then a flag byte whose bit 0 is on-curve and bit 1 ends
// the contour). The result must keep every contour and point in order with
// its on-curve flag, leave x alone without x-axis hinting, and hold only
// finite coordinates.
#include "render/src/auto_hinter/autohint.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    bool has(std::size_t n) const { return size - at >= n; }
    std::uint8_t byte() { return has(1) ? data[at++] : 0; }
    std::int16_t i16() {
        const std::uint16_t hi = byte();
        const std::uint16_t lo = byte();
        return std::int16_t(std::uint16_t(hi << 8 | lo));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zarn;
    Reader in{data, size};
    const double scale = (in.byte() + 1) / 2048.0;  // up to 1/8 pixel per unit
    const render::XAxisHinting x_axis = in.byte() & 1 ? render::XAxisHinting::On : render::XAxisHinting::Off;
    render::GlobalMetrics metrics;
    metrics.units_per_em = std::uint16_t(in.i16());
    metrics.std_widths = {double(in.i16()), double(in.i16())};
    const int zones = in.byte() % 5;
    for (int z = 0; z < zones; ++z) {
        const double reference = in.i16();
        const double overshoot = in.i16();
        metrics.zones.push_back({reference, overshoot, z == 0});
    }

    std::vector<std::vector<font::OutlinePoint>> contours(1);
    while (in.has(5) && contours.size() < 64) {
        const double x = in.i16();
        const double y = in.i16();
        const std::uint8_t flags = in.byte();
        contours.back().push_back({x, y, (flags & 1) != 0});
        if (flags & 2)
            contours.emplace_back();
    }

    const render::AutoHintResult result = render::autohint_with_scratch(contours, metrics, x_axis, scale);
    if (result.contours.size() != contours.size())
        std::abort();
    for (std::size_t c = 0; c < contours.size(); ++c) {
        if (result.contours[c].size() != contours[c].size())
            std::abort();
        for (std::size_t p = 0; p < contours[c].size(); ++p) {
            const font::OutlinePoint& out = result.contours[c][p];
            if (out.on_curve != contours[c][p].on_curve || !std::isfinite(out.x) || !std::isfinite(out.y))
                std::abort();
            if (x_axis == render::XAxisHinting::Off && out.x != contours[c][p].x)
                std::abort();
        }
    }
    if (!std::isfinite(result.dx_min) || !std::isfinite(result.dx_max))
        std::abort();
    if (x_axis == render::XAxisHinting::Off && (result.dx_min != 0 || result.dx_max != 0))
        std::abort();
    return 0;
}
