// Small pages for painter tests: a white buffer to draw into and readers of
// its pixels, and documents with one page of presentation records.
#pragma once

#include "core/src/document/document.h"
#include "render/src/compositor.h"
#include "render/src/lib.h"
#include "render/src/page_geometry.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zarn::core {
inline std::ostream& operator<<(std::ostream& out, const Color& c) {
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}
}  // namespace zarn::core

namespace zarn::render::fixtures {

inline constexpr core::Color white{255, 255, 255};
inline constexpr core::Color black{0, 0, 0};
inline constexpr core::Color red{255, 0, 0};
inline constexpr core::Color green{0, 255, 0};
inline constexpr core::Color blue{0, 0, 255};

// A white page of width × height pixels.
struct Canvas {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    Canvas(std::uint32_t w, std::uint32_t h) : pixels(std::size_t(w) * h * 3, 255), width(w), height(h) {}

    PageBuffer buffer() { return PageBuffer{pixels, width, height}; }

    core::Color at(std::uint32_t x, std::uint32_t y) const {
        const std::uint8_t* p = pixels.data() + (std::size_t(y) * width + x) * 3;
        return {p[0], p[1], p[2]};
    }

    // The R channel of row y, for coverage checks of grey drawing.
    std::vector<int> red_row(std::uint32_t y) const {
        std::vector<int> row;
        for (std::uint32_t x = 0; x < width; ++x)
            row.push_back(at(x, y).r);
        return row;
    }

    // The R channel of column x.
    std::vector<int> red_column(std::uint32_t x) const {
        std::vector<int> column;
        for (std::uint32_t y = 0; y < height; ++y)
            column.push_back(at(x, y).r);
        return column;
    }

    // The page as text, one line per row, for black drawn on white: '#' for
    // full coverage, '+' for half or more, '-' for less, '.' for none.
    std::string picture() const {
        std::string text;
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                const int value = at(x, y).r;
                text += value == 0 ? '#' : value <= 127 ? '+' : value < 255 ? '-' : '.';
            }
            text += '\n';
        }
        return text;
    }

    bool all_white() const {
        for (std::uint8_t byte : pixels) {
            if (byte != 255)
                return false;
        }
        return true;
    }
};

// Page points equal pixels: origin at 0, page top at `height`, scale 1.
inline PageGeometry unit_geometry(double height) { return PageGeometry{0, height, 1}; }

inline core::Color pixel(const RenderedPage& page, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = page.pixels.data() + (std::size_t(y) * page.width + x) * 3;
    return {p[0], p[1], p[2]};
}

// A document with one page of the given size in points.
inline core::Document one_page_document(double width, double height, std::uint16_t rotation = 0) {
    core::Document document = core::new_document();
    core::PageDef page;
    page.width = width;
    page.height = height;
    page.rotation = rotation;
    core::presentation_mut(document).pages.push_back(page);
    return document;
}

}  // namespace zarn::render::fixtures
