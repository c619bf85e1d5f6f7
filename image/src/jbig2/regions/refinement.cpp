/*
 * Decodes a bitmap pixel by pixel from the arithmetic decoder, using the pixels already decoded
 * and a shifted reference bitmap as context. The decoding loop writes each pixel into the result,
 * and Refiner reads that same buffer to form the next context, so the order from top to bottom and
 * left to right must stay. Rows under typical prediction can take pixels straight from the
 * reference, without reading the decoder for them. The contexts are either the caller's, which
 * carry over between calls, or a table made for this call.
 */
#include "image/src/jbig2/regions/refinement.h"

#include "image/src/jbig2/limits.h"
#include "image/src/jbig2/regions/generic.h"

namespace zarn::image {

namespace {

// Reads both bitmaps as 0 or 1 and packs the neighbours into a context number. It holds
// references, so the parameters and the result must outlive it, and the result must not be
// reallocated meanwhile.
class Refiner {
public:
    Refiner(const RefinementParams& params, std::vector<std::uint8_t>& result)
        : m_params(params), m_result(result) {}

    // Result pixel at (x, y): 1 black; outside, or not yet decoded, 0. Not
    // yet decoded pixels are still white in the result.
    std::uint32_t c(std::int64_t x, std::int64_t y) const {
        // The coordinates are signed and 64 bits wide, so a neighbour left of column 0 is -1 here
        // and not a huge unsigned number.
        if (x < 0 || y < 0 || x >= m_params.width || y >= m_params.height)
            return 0;
        return m_result[static_cast<std::size_t>(y) * m_params.width + static_cast<std::size_t>(x)] != 0xFF;
    }
    // Reference pixel under result pixel (x, y) moved by (a, b).
    std::uint32_t r(std::int64_t x, std::int64_t y) const {
        // With a reference_dx of 2, result column 5 reads reference column 3.
        const std::int64_t rx = x - m_params.reference_dx;
        const std::int64_t ry = y - m_params.reference_dy;
        if (rx < 0 || ry < 0 || rx >= m_params.reference_width || ry >= m_params.reference_height)
            return 0;
        return m_params.reference[static_cast<std::size_t>(ry) * m_params.reference_width + static_cast<std::size_t>(rx)] !=
               0xFF;
    }
    // Tells a white reference pixel from a place outside the reference; r() gives 0 for both.
    bool r_inside(std::int64_t x, std::int64_t y) const {
        const std::int64_t rx = x - m_params.reference_dx;
        const std::int64_t ry = y - m_params.reference_dy;
        return rx >= 0 && ry >= 0 && rx < m_params.reference_width && ry < m_params.reference_height;
    }

    // Template 0 packs 4 result pixels above 9 reference pixels into 13 bits; template 1 packs 4
    // above 6 into 10. The bit order is part of the coding: a changed order would still stay in
    // range but mix up the adapted statistics.
    std::uint32_t context(std::int64_t x, std::int64_t y) const {
        if (m_params.gr_template == 0) {
            const AdaptivePixel a1 = m_params.at[0];
            const AdaptivePixel a2 = m_params.at[1];
            return (c(x + a1.dx, y + a1.dy) << 12) | (c(x, y - 1) << 11) | (c(x + 1, y - 1) << 10) |
                   (c(x - 1, y) << 9) | (r(x - 1, y + 1) << 8) | (r(x, y - 1) << 7) | (r(x + 1, y - 1) << 6) |
                   (r(x - 1, y) << 5) | (r(x, y) << 4) | (r(x + 1, y) << 3) | (r(x + a2.dx, y + a2.dy) << 2) |
                   (r(x, y + 1) << 1) | r(x + 1, y + 1);
        }
        return (c(x - 1, y - 1) << 9) | (c(x, y - 1) << 8) | (c(x + 1, y - 1) << 7) | (c(x - 1, y) << 6) |
               (r(x, y - 1) << 5) | (r(x - 1, y) << 4) | (r(x, y) << 3) | (r(x + 1, y) << 2) | (r(x, y + 1) << 1) |
               r(x + 1, y + 1);
    }

private:
    const RefinementParams& m_params;
    std::vector<std::uint8_t>& m_result;
};

}  // namespace

core::Result<std::vector<std::uint8_t>, Jbig2Failure> decode_refinement_region(const RefinementParams& params,
                                                                               MqDecoder& decoder,
                                                                               Jbig2Budget& budget,
                                                                               ContextTable* shared_contexts) {
    if (params.width == 0 || params.height == 0 || params.gr_template > 1)
        return Jbig2Failure::Undecodable;
    if (params.gr_template == 0 && params.at.size() != 2)
        return Jbig2Failure::Undecodable;
    // r() indexes the reference by its stated size, so fewer bytes would be read past their end.
    // Extra bytes are accepted.
    if (params.reference.size() < static_cast<std::uint64_t>(params.reference_width) * params.reference_height)
        return Jbig2Failure::Undecodable;
    ZARN_TRY_ASSIGN(const std::uint64_t pixels, jbig2_alloc_bitmap(params.width, params.height));
    const std::size_t context_count = refinement_context_count(params.gr_template);
    // The context number indexes the table directly, so a table made for the other template is
    // refused.
    if (shared_contexts && shared_contexts->size() != context_count)
        return Jbig2Failure::Undecodable;
    // Covers the table made for this call and ends with it. The result's bytes are reserved on the
    // budget itself, since they must outlast the call.
    BudgetHold working(budget);
    ContextTable own_contexts;
    if (!shared_contexts) {
        ZARN_TRY(working.reserve(context_count, sizeof(MqContext)));
        own_contexts = new_context_table(context_count);
    }
    ContextTable& contexts = shared_contexts ? *shared_contexts : own_contexts;
    // No failure is returned after this reservation, so there is no path that would have to give
    // it back.
    ZARN_TRY(budget.reserve(pixels));

    std::vector<std::uint8_t> result(pixels, 0xFF);
    const Refiner refiner(params, result);
    // The context in which the centre reference pixel alone is black: r(x, y) is bit 4 in template
    // 0 and bit 3 in template 1.
    const std::uint32_t sltp_context = params.gr_template == 0 ? 0x0010 : 0x0008;
    int ltp = 0;
    for (std::uint32_t y = 0; y < params.height; ++y) {
        // As in generic regions: rows past long-exhausted data stay white.
        if (decoder.bytes_past_end > jbig2_limits::max_bytes_past_end || !mq_take_pixels(decoder, params.width))
            break;
        // The decoded bit says whether prediction changes, not whether it is on. The bits 1, 0, 1
        // make it on, on and off for three rows.
        if (params.tpgron)
            ltp ^= mq_decode(decoder, contexts, sltp_context);
        std::uint8_t* row = result.data() + static_cast<std::size_t>(y) * params.width;
        for (std::uint32_t x = 0; x < params.width; ++x) {
            if (ltp) {
                // Typical prediction: a uniform 3 × 3 neighbourhood in the
                // reference decides the pixel without coding it.
                std::uint32_t black = 0;
                bool inside = true;
                for (int b = -1; b <= 1; ++b) {
                    for (int a = -1; a <= 1; ++a) {
                        black += refiner.r(x + a, y + b);
                        inside = inside && refiner.r_inside(x + a, y + b);
                    }
                }
                // Nine zeros, whether white or outside the reference, make the pixel white. No bit
                // is read for it, so decoding one here would shift everything after it.
                if (black == 0) {
                    row[x] = 0xFF;
                    continue;
                }
                if (black == 9 && inside) {
                    // With the whole neighbourhood inside the reference, neither difference can be
                    // negative, so the casts keep their values.
                    const std::size_t rx = static_cast<std::size_t>(static_cast<std::int64_t>(x) - params.reference_dx);
                    const std::size_t ry = static_cast<std::size_t>(static_cast<std::int64_t>(y) - params.reference_dy);
                    row[x] = params.reference[ry * params.reference_width + rx];
                    continue;
                }
            }
            row[x] = mq_decode(decoder, contexts, refiner.context(x, y)) ? 0x00 : 0xFF;
        }
    }
    return result;
}

}  // namespace zarn::image
