// Where page points land in the page buffer. Page y grows upward and pixel
// rows grow downward, so the page's top edge is row 0.
#pragma once

namespace zarn::render {

struct PageGeometry {
    double origin_x = 0;  // page x of pixel column 0
    double page_top = 0;  // page y of pixel row 0: origin_y + height
    double scale = 1;     // pixels per point: dpi / 72
};

struct PixelPoint {
    double x = 0;
    double y = 0;
};

inline double pixel_x(const PageGeometry& page, double x) { return (x - page.origin_x) * page.scale; }
inline double pixel_y(const PageGeometry& page, double y) { return (page.page_top - y) * page.scale; }
inline PixelPoint to_pixel(const PageGeometry& page, double x, double y) {
    return {pixel_x(page, x), pixel_y(page, y)};
}

}  // namespace zarn::render
