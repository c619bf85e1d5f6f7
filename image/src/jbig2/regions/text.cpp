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
    const std::uint8_t* pixels;
    std::uint32_t width;
    std::uint32_t height;
};

// Draws the instance with its top-left pixel at (s0, t0) in S/T
// coordinates, skipping what falls outside the region.
void draw_instance(std::vector<std::uint8_t>& region, const TextRegionParams& params, const InstanceView& ib,
                   std::int64_t s0, std::int64_t t0) {
    // With TRANSPOSED the instance's columns run along T and its rows along S.
    const std::int64_t region_w = params.width;
    const std::int64_t region_h = params.height;
    for (std::uint32_t r = 0; r < ib.height; ++r) {
        for (std::uint32_t c = 0; c < ib.width; ++c) {
            const std::int64_t x = params.transposed ? s0 + r : s0 + c;
            const std::int64_t y = params.transposed ? t0 + c : t0 + r;
            if (x < 0 || y < 0 || x >= region_w || y >= region_h)
                continue;
            std::uint8_t& pixel = region[static_cast<std::size_t>(y) * params.width + static_cast<std::size_t>(x)];
            const bool black = combine_pixel(params.op, ib.pixels[static_cast<std::size_t>(r) * ib.width + c] != 0,
                                             pixel != 0xFF);
            pixel = black ? 0x00 : 0xFF;
        }
    }
}

core::Result<std::int64_t, Jbig2Failure> required(std::optional<std::int64_t> value) {
    if (!value)
        return Jbig2Failure::Undecodable;
    return *value;
}

std::int64_t floor_half(std::int64_t v) {
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

// Decodes a refined instance of `symbol` into `out` (1 black, 0 white).
core::Result<InstanceView, Jbig2Failure> refine_instance(const TextRegionParams& params, const SymbolBitmap& symbol,
                                                         MqDecoder& decoder, IntegerContexts& integers,
                                                         Jbig2Budget& budget, std::vector<std::uint8_t>& out) {
    ZARN_TRY_ASSIGN(const std::int64_t rdw, required(decode_integer(integers, decoder, IntegerDecoder::Iardw)));
    ZARN_TRY_ASSIGN(const std::int64_t rdh, required(decode_integer(integers, decoder, IntegerDecoder::Iardh)));
    ZARN_TRY_ASSIGN(const std::int64_t rdx, required(decode_integer(integers, decoder, IntegerDecoder::Iardx)));
    ZARN_TRY_ASSIGN(const std::int64_t rdy, required(decode_integer(integers, decoder, IntegerDecoder::Iardy)));
    const std::int64_t grw = symbol.width + rdw;
    const std::int64_t grh = symbol.height + rdh;
    if (grw < 1 || grh < 1 || grw > jbig2_limits::max_region_side || grh > jbig2_limits::max_region_side)
        return Jbig2Failure::Undecodable;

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
    refinement.reference_dx = floor_half(rdw) + rdx;
    refinement.reference_dy = floor_half(rdh) + rdy;
    refinement.tpgron = false;
    refinement.at = params.rat;
    ZARN_TRY_ASSIGN(out, decode_refinement_region(refinement, decoder, budget));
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
    if (params.num_instances == 0) {
        result_hold.keep();
        return region;
    }

    const std::uint64_t num_symbols = symbols.size();
    if (num_symbols == 0)
        return Jbig2Failure::Undecodable;
    std::uint32_t code_length = 1;
    while ((1ull << code_length) < num_symbols)
        ++code_length;
    if (code_length > 30)
        return Jbig2Failure::Undecodable;
    BudgetHold table_hold(budget);
    ZARN_TRY(table_hold.reserve(1ull << code_length, sizeof(MqContext)));
    ContextTable iaid = new_context_table(std::size_t{1} << code_length);
    reset_integer_contexts(integers);

    const std::int64_t strips = params.strips;
    auto next_int = [&](IntegerDecoder which) { return required(decode_integer(integers, decoder, which)); };
    ZARN_TRY_ASSIGN(const std::int64_t first_dt, next_int(IntegerDecoder::Iadt));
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
        if (__builtin_add_overflow(first_s, dfs, &first_s))
            return Jbig2Failure::Undecodable;
        std::int64_t cur_s = first_s;
        for (;;) {
            if (decoder.bytes_past_end > jbig2_limits::max_bytes_past_end)
                return Jbig2Failure::Undecodable;
            std::int64_t cur_t = 0;
            if (strips != 1) {
                ZARN_TRY_ASSIGN(cur_t, next_int(IntegerDecoder::Iait));
            }
            const std::int64_t t = core::saturating_add_i64(strip_t, cur_t);
            const std::uint32_t id = decode_symbol_id(iaid, decoder, code_length);
            if (id >= num_symbols)
                return Jbig2Failure::Undecodable;
            const SymbolBitmap& symbol = *symbols[id];
            InstanceView ib{symbol.pixels.data(), symbol.width, symbol.height};
            std::vector<std::uint8_t> refined;
            BudgetHold refined_hold(budget);
            if (params.sbrefine) {
                ZARN_TRY_ASSIGN(const std::int64_t ri, next_int(IntegerDecoder::Iari));
                if (ri != 0) {
                    ZARN_TRY_ASSIGN(ib, refine_instance(params, symbol, decoder, integers, budget, refined));
                    // decode_refinement_region left the result reserved.
                    refined_hold.adopt(refined.size());
                }
            }
            const std::int64_t s_extent = params.transposed ? ib.height : ib.width;
            const std::int64_t t_extent = params.transposed ? ib.width : ib.height;
            const bool right = params.ref_corner == RefCorner::BottomRight || params.ref_corner == RefCorner::TopRight;
            const bool bottom =
                params.ref_corner == RefCorner::BottomLeft || params.ref_corner == RefCorner::BottomRight;
            const std::int64_t s0 = right ? core::saturating_sub_i64(cur_s, s_extent - 1) : cur_s;
            const std::int64_t t0 = bottom ? core::saturating_sub_i64(t, t_extent - 1) : t;
            draw_instance(region, params, ib, s0, t0);

            if (instances + 1 == params.num_instances) {
                result_hold.keep();
                return region;
            }
            ++instances;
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
