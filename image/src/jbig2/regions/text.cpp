/*
 * Draws a text region by placing symbol bitmaps on a page-like bitmap. Instances come in strips:
 * each strip moves the T coordinate and sets a first S coordinate, and each instance then moves S
 * along until a missing distance ends the strip. An instance is either the dictionary symbol
 * itself or a refined copy decoded for that one use, and both are drawn by the same clipping code.
 * Positions, symbol numbers and refinements share one decoder, so the order of reads must stay.
 * Limits on instances and on pixels handled bound the work.
 */
#include "image/src/jbig2/regions/text.h"

#include "core/src/checked.h"
#include "image/src/jbig2/limits.h"
#include "image/src/jbig2/regions/generic.h"
#include "image/src/jbig2/regions/refinement.h"

#include <algorithm>

namespace zarn::image {

namespace {

// A symbol instance to draw: width × height bytes, 1 black and 0 white.
struct InstanceView {
    // Not owned: it points into a dictionary symbol or into the refined buffer, which must stay
    // alive and unchanged until the instance is drawn.
    const std::uint8_t* pixels;
    std::uint32_t width;
    std::uint32_t height;
};

// Draws the instance, unturned, with its top-left pixel at (x0, y0); the
// part outside the region is skipped. Returns the pixels drawn.
std::uint64_t draw_instance(std::vector<std::uint8_t>& region, const TextRegionParams& params,
                            const InstanceView& ib, std::int64_t x0, std::int64_t y0) {
    // The visible part in the instance's own coordinates. An instance 8 wide at x0 = -3 in a
    // region 100 wide draws its columns 3 to 7.
    const std::int64_t col_begin = std::max<std::int64_t>(0, -x0);
    const std::int64_t col_end = std::min<std::int64_t>(ib.width, static_cast<std::int64_t>(params.width) - x0);
    const std::int64_t row_begin = std::max<std::int64_t>(0, -y0);
    const std::int64_t row_end = std::min<std::int64_t>(ib.height, static_cast<std::int64_t>(params.height) - y0);
    if (col_begin >= col_end || row_begin >= row_end)
        return 0;
    for (std::int64_t r = row_begin; r < row_end; ++r) {
        const std::uint8_t* from = ib.pixels + r * static_cast<std::int64_t>(ib.width);
        std::uint8_t* to = region.data() + (y0 + r) * static_cast<std::int64_t>(params.width) + x0;
        for (std::int64_t c = col_begin; c < col_end; ++c) {
            // The two bitmaps mark black differently, nonzero in the instance and other than 0xFF
            // in the region, so both become true for black first.
            const bool black = combine_pixel(params.op, from[c] != 0, to[c] != 0xFF);
            to[c] = black ? 0x00 : 0xFF;
        }
    }
    return static_cast<std::uint64_t>(row_end - row_begin) * static_cast<std::uint64_t>(col_end - col_begin);
}

// Turns a missing value into a failure, for the integers that must be present. The distance
// between instances is read without it, because there a missing value ends the strip.
core::Result<std::int64_t, Jbig2Failure> required(std::optional<std::int64_t> value) {
    if (!value)
        return Jbig2Failure::Undecodable;
    return *value;
}

// Rounds down for negative values too: -3 gives -((3 + 1) / 2) = -2, where plain division would
// give -1.
std::int64_t floor_half(std::int64_t v) {
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

// Decodes a refined instance of `symbol` into `out` (1 black, 0 white).
core::Result<InstanceView, Jbig2Failure> refine_instance(const TextRegionParams& params, const SymbolBitmap& symbol,
                                                         MqDecoder& decoder, IntegerContexts& integers,
                                                         ContextTable& contexts, Jbig2Budget& budget,
                                                         std::vector<std::uint8_t>& out) {
    // The four differences are read in the order they are coded: width, height, then the x and y
    // offsets.
    ZARN_TRY_ASSIGN(const std::int64_t rdw, required(decode_integer(integers, decoder, IntegerDecoder::Iardw)));
    ZARN_TRY_ASSIGN(const std::int64_t rdh, required(decode_integer(integers, decoder, IntegerDecoder::Iardh)));
    ZARN_TRY_ASSIGN(const std::int64_t rdx, required(decode_integer(integers, decoder, IntegerDecoder::Iardx)));
    ZARN_TRY_ASSIGN(const std::int64_t rdy, required(decode_integer(integers, decoder, IntegerDecoder::Iardy)));
    const std::int64_t grw = symbol.width + rdw;
    const std::int64_t grh = symbol.height + rdh;
    if (grw < 1 || grh < 1 || grw > jbig2_limits::max_region_side || grh > jbig2_limits::max_region_side)
        return Jbig2Failure::Undecodable;

    // The refinement decoder takes every byte other than 0xFF as black, so a symbol's white 0
    // would read as black. The converted copy is reserved for the length of this call.
    BudgetHold reference_hold(budget);
    ZARN_TRY(reference_hold.reserve(symbol.pixels.size(), 1));
    std::vector<std::uint8_t> reference(symbol.pixels.size());
    std::transform(symbol.pixels.begin(), symbol.pixels.end(), reference.begin(),
                   [](std::uint8_t p) { return p ? 0x00 : 0xFF; });
    RefinementParams refinement;
    refinement.width = static_cast<std::uint32_t>(grw);
    refinement.height = static_cast<std::uint32_t>(grh);
    refinement.gr_template = params.r_template;
    refinement.reference = reference;
    refinement.reference_width = symbol.width;
    refinement.reference_height = symbol.height;
    // Half of the growth goes to each side before the coded offset is added. A width difference of
    // -3 with an offset of 1 gives -2 + 1 = -1.
    refinement.reference_dx = floor_half(rdw) + rdx;
    refinement.reference_dy = floor_half(rdh) + rdy;
    refinement.tpgron = false;
    refinement.at = params.rat;
    // The table belongs to the region, so this instance continues with the statistics left by
    // earlier ones. The result's bytes stay reserved for the caller to take over.
    ZARN_TRY_ASSIGN(out, decode_refinement_region(refinement, decoder, budget, &contexts));
    // Back to 1 for black and 0 for white, so that refined and plain instances can be drawn alike.
    for (std::uint8_t& p : out)
        p = p != 0xFF;
    return InstanceView{out.data(), refinement.width, refinement.height};
}

}  // namespace

core::Result<std::vector<std::uint8_t>, Jbig2Failure> decode_text_region(const TextRegionParams& params,
                                                                         std::span<const SymbolBitmap* const> symbols,
                                                                         MqDecoder& decoder,
                                                                         IntegerContexts& integers,
                                                                         Jbig2Budget& budget) {
    if (params.sbhuff)
        return Jbig2Failure::Undecodable;
    ZARN_TRY_ASSIGN(const std::uint64_t pixels, jbig2_alloc_bitmap(params.width, params.height));
    BudgetHold result_hold(budget);
    ZARN_TRY(result_hold.reserve(pixels, 1));
    std::vector<std::uint8_t> region(pixels, params.default_pixel ? 0x00 : 0xFF);
    // Comes before the symbol check, so a region without instances succeeds even when there are no
    // symbols.
    if (params.num_instances == 0) {
        result_hold.keep();
        return region;
    }

    const std::uint64_t num_symbols = symbols.size();
    if (num_symbols == 0)
        return Jbig2Failure::Undecodable;
    // The cap grows with the coded data, with a fixed minimum, so a short segment cannot ask for
    // an enormous number of instances.
    const std::uint64_t instance_cap =
        std::max(jbig2_limits::min_instance_cap,
                 jbig2_limits::max_instances_per_coded_byte * static_cast<std::uint64_t>(decoder.data.size()));
    if (params.num_instances > instance_cap)
        return Jbig2Failure::Undecodable;
    // Instances may overlap, so their count alone does not bound the time. Pixels drawn and pixels
    // refined both count against this cap, which grows with the region's area.
    const std::uint64_t work_cap = jbig2_limits::max_text_work_per_pixel * pixels + jbig2_limits::text_work_allowance;
    std::uint64_t work = 0;
    // One symbol takes no bits at all.
    std::uint32_t code_length = 0;
    // The smallest length that can number all symbols: 5 symbols need 3 bits. The codes 5 to 7 are
    // then still possible and are refused after decoding.
    while ((1ull << code_length) < num_symbols)
        ++code_length;
    if (code_length > 30)
        return Jbig2Failure::Undecodable;
    BudgetHold table_hold(budget);
    // One context for each value of the code length, so the table grows with the symbol count
    // rounded up to a power of two.
    ZARN_TRY(table_hold.reserve(1ull << code_length, sizeof(MqContext)));
    ContextTable iaid = new_context_table(std::size_t{1} << code_length);
    reset_integer_contexts(integers);
    // The refined instances of the region share one context table.
    ContextTable refinement_contexts;
    if (params.sbrefine) {
        ZARN_TRY(table_hold.reserve(refinement_context_count(params.r_template), sizeof(MqContext)));
        refinement_contexts = new_context_table(refinement_context_count(params.r_template));
    }

    const std::int64_t strips = params.strips;
    auto next_int = [&](IntegerDecoder which) { return required(decode_integer(integers, decoder, which)); };
    ZARN_TRY_ASSIGN(const std::int64_t first_dt, next_int(IntegerDecoder::Iadt));
    // The first value is negated, and each strip then adds its own difference. With strips of 4, a
    // first value of 2 gives -8, and a difference of 3 moves the strip to 4.
    std::int64_t strip_t = -(first_dt * strips);
    std::int64_t first_s = 0;
    std::uint64_t instances = 0;
    while (instances < params.num_instances) {
        if (decoder.bytes_past_end > jbig2_limits::max_bytes_past_end)
            return Jbig2Failure::Undecodable;
        ZARN_TRY_ASSIGN(const std::int64_t dt, next_int(IntegerDecoder::Iadt));
        if (__builtin_add_overflow(strip_t, dt * strips, &strip_t))
            return Jbig2Failure::Undecodable;
        ZARN_TRY_ASSIGN(const std::int64_t dfs, next_int(IntegerDecoder::Iafs));
        // Relative to the start of the previous strip, not to where its last instance ended, so
        // first_s is kept apart from cur_s.
        if (__builtin_add_overflow(first_s, dfs, &first_s))
            return Jbig2Failure::Undecodable;
        std::int64_t cur_s = first_s;
        for (;;) {
            if (decoder.bytes_past_end > jbig2_limits::max_bytes_past_end)
                return Jbig2Failure::Undecodable;
            std::int64_t cur_t = 0;
            // A strip of height 1 has no room for an offset, and none is coded.
            if (strips != 1) {
                ZARN_TRY_ASSIGN(cur_t, next_int(IntegerDecoder::Iait));
            }
            // Saturates, so that an extreme position stays far outside the region and does not
            // wrap round into it.
            const std::int64_t t = core::saturating_add_i64(strip_t, cur_t);
            const std::uint32_t id = decode_symbol_id(iaid, decoder, code_length);
            if (id >= num_symbols)
                return Jbig2Failure::Undecodable;
            const SymbolBitmap& symbol = *symbols[id];
            InstanceView ib{symbol.pixels.data(), symbol.width, symbol.height};
            // Declared inside the loop, so each refined bitmap and its reservation end with its
            // own instance.
            std::vector<std::uint8_t> refined;
            BudgetHold refined_hold(budget);
            if (params.sbrefine) {
                ZARN_TRY_ASSIGN(const std::int64_t ri, next_int(IntegerDecoder::Iari));
                if (ri != 0) {
                    ZARN_TRY_ASSIGN(ib, refine_instance(params, symbol, decoder, integers, refinement_contexts, budget, refined));
                    // Counted in full even if the instance falls outside the region, since
                    // decoding it has already cost the work.
                    work += refined.size();
                    // decode_refinement_region left the result reserved.
                    refined_hold.adopt(refined.size());
                }
            }
            // The instance starts at CURS along S whatever the corner; the
            // corner moves it back along T only. With TRANSPOSED, S runs
            // down and T across, and the bitmap is drawn unturned.
            const std::int64_t s_extent = params.transposed ? ib.height : ib.width;
            const bool right = params.ref_corner == RefCorner::BottomRight || params.ref_corner == RefCorner::TopRight;
            const bool bottom =
                params.ref_corner == RefCorner::BottomLeft || params.ref_corner == RefCorner::BottomRight;
            if (params.transposed) {
                // With a right corner, t is the last column covered: t = 20 and width 8 start the
                // drawing at column 13. The bottom corners below work the same way with rows.
                const std::int64_t x0 = right ? core::saturating_sub_i64(t, std::int64_t(ib.width) - 1) : t;
                work += draw_instance(region, params, ib, x0, cur_s);
            } else {
                const std::int64_t y0 = bottom ? core::saturating_sub_i64(t, std::int64_t(ib.height) - 1) : t;
                work += draw_instance(region, params, ib, cur_s, y0);
            }
            // Tested after each instance, so the cap can be passed by at most one instance's work.
            if (work > work_cap)
                return Jbig2Failure::Undecodable;

            // Leaves before the next distance is read: nothing is decoded after the last instance,
            // not even the end of its strip.
            if (instances + 1 == params.num_instances) {
                result_hold.keep();
                return region;
            }
            ++instances;
            // Moves to the last pixel of this instance plus the fixed offset; the coded distance
            // comes on top. From 10, with width 8 and an offset of 1, cur_s becomes 18, and a
            // distance of 2 makes it 20.
            cur_s = core::saturating_add_i64(cur_s, s_extent - 1 + params.ds_offset);
            const auto ids = decode_integer(integers, decoder, IntegerDecoder::Iads);
            if (!ids)
                break;
            if (__builtin_add_overflow(cur_s, *ids, &cur_s))
                return Jbig2Failure::Undecodable;
        }
    }
    result_hold.keep();
    return region;
}

}  // namespace zarn::image
