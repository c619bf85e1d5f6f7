// The outline of a Type 3 glyph, whose shape is a small content stream
// rather than a font program: its path operators are followed, everything
// else is passed over, and the points come out in thousandths of an em
// through the font matrix, like those of the other font readers.
#pragma once

#include "core/src/geometry.h"
#include "font/src/types/glyph_outline.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zarn::font {

// What one glyph procedure may build. Past either cap the scan stops as if
// the data ended there, so every outline made here also reads back from its
// byte form; no real glyph comes near them.
inline constexpr std::size_t max_type3_outline_points = 100'000;  // all contours together
// Operands kept; a longer run of numbers keeps its most recent ones, which
// are all that any path operator reads.
inline constexpr std::size_t max_type3_operands = 4096;

// The pixels an image mask inside a glyph paints, rows from the top of the
// image down: one byte per pixel, non-zero where the mask paints.
struct Type3ImageMask {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> painted;
};

// Where the image masks of a glyph come from: the glyph procedure is read
// here, but its images are decoded by the document that holds them. An
// inline image is handed over as the bytes between BI and ID and the
// samples between ID and EI; an image XObject by its resource name. Either
// answers none for an image that is no mask or cannot be decoded, which
// then draws nothing. Unset functions draw no image.
struct Type3ImageSource {
    std::function<std::optional<Type3ImageMask>(std::span<const std::uint8_t> dictionary,
                                                std::span<const std::uint8_t> data)>
        inline_image;
    std::function<std::optional<Type3ImageMask>(std::string_view name)> xobject;
};

// The outline of the decoded glyph procedure `procedure` drawn through
// `font_matrix`, cubic segments written as two off-curve points and the
// on-curve end point. None when the procedure leaves no contour of at least
// two points. Path operators take missing operands as 0 and are placed
// through the matrix that "cm", "q" and "Q" keep, as the page would place
// them. An image mask ("BI" ... "ID" ... "EI" or "Do" of an image XObject)
// becomes one rectangle per run of painted pixels (runs repeated on the
// rows below extend the rectangle), so bitmap glyphs draw through the same
// path as outline glyphs. Text and colour are not drawn.
std::optional<GlyphOutline> type3_outline(std::span<const std::uint8_t> procedure, const core::Transform& font_matrix,
                                          const Type3ImageSource& images = {});

}  // namespace zarn::font
