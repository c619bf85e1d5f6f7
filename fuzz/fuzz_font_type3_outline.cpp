// Any bytes as a Type 3 glyph procedure drawn through a fixed font matrix:
// the outline it gives must fit the byte form, read back from its bytes and
// write the same bytes again (compared as bytes, so that NaN points count).
// The same bytes are also read as a byte form: what reads must be no longer
// than the input and survive the same round trip.
#include "font/src/type3_outline.h"
#include "font/src/types/glyph_outline_bytes.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

using namespace zarn::font;

// The outline's bytes read back and written again, which must be the same.
void check_round_trip(const GlyphOutline& outline) {
    GlyphOutlineBytes bytes = serialize_glyph_outline(outline);
    auto read = deserialize_glyph_outline(bytes);
    if (!read || read->contours.size() != outline.contours.size() || read->bbox != outline.bbox)
        std::abort();
    if (serialize_glyph_outline(*read) != bytes)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> input(data, size);
    if (auto outline = type3_outline(input, zarn::core::Transform{0.001, 0, 0, 0.001, 0, 0})) {
        if (outline->contours.empty() || outline->contours.size() > max_outline_bytes_contours)
            std::abort();
        std::size_t points = 0;
        for (const auto& contour : outline->contours) {
            if (contour.size() < 2 || contour.size() > max_outline_bytes_points)
                std::abort();
            points += contour.size();
        }
        if (points > max_type3_outline_points || !outline->hstems.empty() || !outline->vstems.empty())
            std::abort();
        check_round_trip(*outline);
    }
    if (auto outline = deserialize_glyph_outline(input)) {
        if (serialize_glyph_outline(*outline).size() > size)
            std::abort();
        check_round_trip(*outline);
    }
    return 0;
}
