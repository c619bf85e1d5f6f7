/*
 * Decodes a grid of numbers and paints, for each grid cell, the pattern its number selects. The
 * numbers arrive as bit planes, most significant first; decode_halftone_region turns each plane
 * into one byte per cell, render_halftone_grid joins them into an index and works out a position,
 * and paint_pattern clips the pattern to the region and combines it. Painting has to wait for the
 * last plane, because a cell's index needs a bit from each.
 */
#include "image/src/jbig2/regions/halftone.h"

#include "image/src/ccitt.h"
#include "image/src/jbig2/regions/generic.h"

#include <algorithm>

namespace zarn::image {

namespace {


// Real grids tile the region, each pixel painted about once; cells stacked on
// one spot by a zero grid vector would paint without end, so painting stops
// the decoding past this many times the region's pixels.
constexpr std::uint64_t max_paint_per_pixel = 64;

// Paints the part of the pattern inside the region; returns the pixels
// painted.
std::uint64_t paint_pattern(std::vector<std::uint8_t>& region, const HalftoneParams& params, const Pattern& pattern,
                   std::int64_t px, std::int64_t py) {
    // In a wide region, a pattern 8 wide at px = -3 starts at its column 3, so columns 3 to 7 land
    // on region columns 0 to 4.
    const std::int64_t col_begin = std::max<std::int64_t>(0, -px);
    const std::int64_t col_end = std::min<std::int64_t>(pattern.width, static_cast<std::int64_t>(params.width) - px);
    const std::int64_t row_begin = std::max<std::int64_t>(0, -py);
    const std::int64_t row_end = std::min<std::int64_t>(pattern.height, static_cast<std::int64_t>(params.height) - py);
    if (row_begin >= row_end || col_begin >= col_end)
        return 0;
    for (std::int64_t r = row_begin; r < row_end; ++r) {
        const std::uint8_t* from = pattern.pixels.data() + r * pattern.width;
        std::uint8_t* to = region.data() + (py + r) * static_cast<std::int64_t>(params.width) + px;
        for (std::int64_t c = col_begin; c < col_end; ++c)
            to[c] = combine_pixel(params.op, from[c] == 0x00, to[c] != 0) ? 1 : 0;
    }
    return std::uint64_t(row_end - row_begin) * std::uint64_t(col_end - col_begin);
}

}  // namespace

core::Result<void, Jbig2Failure> render_halftone_grid(std::span<const std::vector<std::uint8_t>> planes,
                                                      const HalftoneParams& params,
                                                      std::span<const Pattern> patterns,
                                                      std::vector<std::uint8_t>& region) {
    const std::size_t bits = planes.size();
    // The fixed part gives small regions room: 100 pixels allow 6,400 + 65,536 = 71,936 painted.
    const std::uint64_t paint_budget = max_paint_per_pixel * region.size() + 65'536;
    std::uint64_t painted = 0;
    std::size_t cell = 0;
    for (std::uint32_t mg = 0; mg < params.grid_height; ++mg) {
        for (std::uint32_t ng = 0; ng < params.grid_width; ++ng, ++cell) {
            // Gray code: each value bit is the running XOR of the plane bits.
            std::uint64_t gray = 0;
            std::uint8_t running = 0;
            // Plane bits 1, 1, 0 give running 1, 0, 0 and so the value 4. With no planes the value
            // is 0.
            for (std::size_t j = 0; j < bits; ++j) {
                running ^= planes[j][cell] & 1;
                gray = (gray << 1) | running;
            }
            // Can happen when the pattern count is no power of two: 5 patterns take 3 bits, which
            // can also code 5 to 7.
            if (gray >= patterns.size())
                return Jbig2Failure::Undecodable;
            // Positions carry 8 fraction bits: grid_x 128 and vector_x 1024 put cell 1 of row 0 at
            // 1152, which is pixel column 4. The products are 64-bit so that a far cell does not
            // wrap.
            const std::int64_t x = static_cast<std::int64_t>(params.grid_x) +
                                   static_cast<std::int64_t>(mg) * params.vector_y +
                                   static_cast<std::int64_t>(ng) * params.vector_x;
            // The step between grid rows is the step between columns turned by a right angle, so
            // one vector describes the whole grid.
            const std::int64_t y = static_cast<std::int64_t>(params.grid_y) +
                                   static_cast<std::int64_t>(mg) * params.vector_x -
                                   static_cast<std::int64_t>(ng) * params.vector_y;
            // The shift rounds down, so -1 becomes pixel -1, where a division by 256 would give 0
            // and move patterns that cross the edge.
            painted += paint_pattern(region, params, patterns[gray], x >> 8, y >> 8);
            if (painted > paint_budget)
                return Jbig2Failure::Undecodable;
        }
    }
    return {};
}

core::Result<std::vector<std::uint8_t>, Jbig2Failure> decode_halftone_region(const HalftoneParams& params,
                                                                             std::span<const std::uint8_t> data,
                                                                             std::span<const Pattern> patterns,
                                                                             MqDecoder* decoder, Jbig2Budget& budget) {
    ZARN_TRY_ASSIGN(const std::uint64_t pixels, jbig2_alloc_bitmap(params.width, params.height));
    if (params.grid_width == 0 || params.grid_height == 0 || patterns.empty())
        return Jbig2Failure::Undecodable;
    // One pattern takes no planes at all: every cell is 0.
    std::uint32_t bits_per_value = 0;
    // Finds the smallest width that can number all patterns: 2 take 1 bit, 5 take 3.
    while ((1ull << bits_per_value) < patterns.size())
        ++bits_per_value;
    if (bits_per_value > 30)
        return Jbig2Failure::Undecodable;
    if (params.mmr && bits_per_value > 1)
        return Jbig2Failure::Undecodable;
    ZARN_TRY_ASSIGN(const std::uint64_t cells, jbig2_alloc_bitmap(params.grid_width, params.grid_height));

    BudgetHold result_hold(budget);
    ZARN_TRY(result_hold.reserve(pixels, 1));
    BudgetHold working(budget);
    ZARN_TRY(working.reserve(cells, bits_per_value));
    std::vector<std::uint8_t> region(pixels, params.default_pixel ? 1 : 0);
    std::vector<std::vector<std::uint8_t>> planes;
    planes.reserve(bits_per_value);

    if (bits_per_value == 0) {
        // Nothing coded.
    } else if (params.mmr) {
        auto decoded = decode_ccitt(data, params.grid_width, params.grid_height, -1, false);
        if (!decoded || decoded->size() > cells)
            return Jbig2Failure::Undecodable;
        // The CCITT decoder writes black as 0x00 and white as 0xFF, but the renderer takes the low
        // bit, so black has to become 1.
        for (std::uint8_t& b : *decoded)
            b = b == 0x00 ? 1 : 0;
        // A plane ended early by an end-of-facsimile-block code: the
        // missing cells are 0.
        decoded->resize(cells, 0);
        planes.push_back(std::move(*decoded));
    } else {
        if (decoder == nullptr || params.ht_template > 3)
            return Jbig2Failure::Undecodable;
        // The nominal places, so is_nominal holds for each template. Templates 1 to 3 use only the
        // first entry, which is why only at[0] is set below.
        AdaptivePixel at[4] = {{3, -1}, {-3, -1}, {2, -2}, {-2, -2}};
        if (params.ht_template == 1)
            at[0] = {3, -1};
        else if (params.ht_template >= 2)
            at[0] = {2, -1};
        const std::span<const AdaptivePixel> template_at(at, generic_adaptive_pixel_count(params.ht_template));
        // Charged once for the whole loop, as each pass frees its packed bitmap before the next
        // makes one.
        ZARN_TRY(working.reserve(packed_bitmap_size(params.grid_width, params.grid_height), 1));
        ZARN_TRY(working.reserve(generic_context_count(params.ht_template), sizeof(MqContext)));
        // Created outside the loop: contexts and decoder carry on from plane to plane, and a fresh
        // table would decode later planes wrongly.
        ContextTable contexts = new_context_table(generic_context_count(params.ht_template));
        for (std::uint32_t j = 0; j < bits_per_value; ++j) {
            PackedBitmap packed = new_packed_bitmap(params.grid_width, params.grid_height);
            decode_generic_packed(*decoder, contexts.data(), params.ht_template, false, template_at, packed);
            std::vector<std::uint8_t> plane(cells);
            std::size_t cell = 0;
            for (std::uint32_t y = 0; y < params.grid_height; ++y)
                for (std::uint32_t x = 0; x < params.grid_width; ++x)
                    plane[cell++] = static_cast<std::uint8_t>(packed.pixel(x, y));
            planes.push_back(std::move(plane));
        }
    }
    ZARN_TRY(render_halftone_grid(planes, params, patterns, region));
    // Reached only on success, so that the region's bytes stay charged for the caller; working
    // covers what is needed only during the call.
    result_hold.keep();
    return region;
}

}  // namespace zarn::image
