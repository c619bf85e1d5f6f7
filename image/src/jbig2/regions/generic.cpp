/*
 * Decodes a bitmap row by row from arithmetic-coded data, or passes MMR data to the CCITT decoder.
 * The arithmetic path fills a PackedBitmap, where a 1 bit is black, and decode_generic_region
 * expands it to bytes, where 0x00 is black. Each pixel's context comes from pixels already
 * decoded, so rows must run top to bottom and columns left to right. decode_generic_packed changes
 * the caller's decoder and context table as it runs, so successive calls continue the same coded
 * stream.
 */
#include "image/src/jbig2/regions/generic.h"

#include "image/src/ccitt.h"
#include "image/src/jbig2/limits.h"

#include <algorithm>
#include <array>

namespace zarn::image {

core::Result<std::uint64_t, Jbig2Failure> jbig2_alloc_bitmap(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > jbig2_limits::max_region_side || height > jbig2_limits::max_region_side)
        return Jbig2Failure::Undecodable;
    // Widened first: two sides of 65536 give 2^32, which would wrap to 0 in 32 bits and pass the
    // check below.
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
    if (pixels > jbig2_limits::max_bitmap_pixels)
        return Jbig2Failure::Undecodable;
    return pixels;
}

std::uint64_t packed_bitmap_size(std::uint32_t width, std::uint32_t height) {
    // Must equal stride × height in new_packed_bitmap, since callers reserve by this figure before
    // allocating.
    return (static_cast<std::uint64_t>(width + 7ull) / 8 + 2) * height;
}

PackedBitmap new_packed_bitmap(std::uint32_t width, std::uint32_t height) {
    PackedBitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.stride = (static_cast<std::size_t>(width) + 7) / 8 + 2;
    bitmap.bytes.assign(bitmap.stride * height, 0);
    return bitmap;
}

std::size_t generic_context_count(std::uint8_t gb_template) {
    // One entry per context value: template 0 joins 4 + 7 + 5 pixels into 16 bits, template 1
    // joins 3 + 6 + 4 into 13, the others 10 pixels into 10.
    return gb_template == 0 ? 1u << 16 : gb_template == 1 ? 1u << 13 : 1u << 10;
}

std::size_t generic_adaptive_pixel_count(std::uint8_t gb_template) {
    return gb_template == 0 ? 4 : 1;
}

namespace {

// Where an adaptive pixel is read from. Most sit within 8 columns on one of
// the two rows above, which the sliding windows already hold; the rest are
// fetched with bounds checks.
enum class AtSource : std::uint8_t { Zero, Current, Above1, Above2, Fetch };

struct AtPlan {
    AtSource source = AtSource::Zero;
    std::int32_t dx = 0;
    std::int32_t dy = 0;
};

AtPlan plan_adaptive_pixel(AdaptivePixel at) {
    if (at.dy > 0 || (at.dy == 0 && at.dx >= 0))
        return {AtSource::Zero, at.dx, at.dy};  // not yet decoded
    // The byte being decoded is stored only after its last pixel, so near pixels of this row must
    // come from the window, not the bitmap. The 32-bit window has room: dx = -31 is bit 30.
    if (at.dy == 0 && at.dx >= -31)
        return {AtSource::Current, at.dx, at.dy};
    // For i from 0 to 7 the shift 15 - i - dx then runs from 0 (i = 7, dx = 8) to 23 (i = 0, dx =
    // -8), exactly the 24 bits a window holds.
    if ((at.dy == -1 || at.dy == -2) && at.dx >= -8 && at.dx <= 8)
        return {at.dy == -1 ? AtSource::Above1 : AtSource::Above2, at.dx, at.dy};
    return {AtSource::Fetch, at.dx, at.dy};
}

// Windows over the rows at and above the pixel: `current` holds the last
// decoded pixels of this row (bit 0 the one just left); `above1` and
// `above2` hold the packed bytes b-1, b and b+1 of the rows above, where b
// is the byte of column x, so column x + k sits at bit 15 - (x & 7) - k.
struct Windows {
    std::uint32_t current;
    std::uint32_t above1;
    std::uint32_t above2;
};

inline std::uint32_t read_adaptive(const AtPlan& plan, const Windows& w, std::uint32_t i, const PackedBitmap& bitmap,
                                   std::uint32_t x, std::uint32_t y) {
    switch (plan.source) {
    case AtSource::Zero: return 0;
    case AtSource::Current: return (w.current >> (-plan.dx - 1)) & 1;
    case AtSource::Above1: return (w.above1 >> (15 - static_cast<std::int32_t>(i) - plan.dx)) & 1;
    case AtSource::Above2: return (w.above2 >> (15 - static_cast<std::int32_t>(i) - plan.dx)) & 1;
    case AtSource::Fetch: {
        // dy < 0, or dy == 0 with dx <= -32: the pixel lies in a byte
        // already stored.
        const std::int64_t px = static_cast<std::int64_t>(x) + plan.dx;
        const std::int64_t py = static_cast<std::int64_t>(y) + plan.dy;
        // No test against the height is needed, as dy is at most 0 here. The signed 64-bit sums
        // let a position left of or above the bitmap show as negative.
        if (px < 0 || py < 0 || px >= bitmap.width)
            return 0;
        return static_cast<std::uint32_t>(bitmap.pixel(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py)));
    }
    }
    return 0;
}

// The fixed pixels of each template (T.88 6.2.5.3, Figures 3 to 6) from the
// windows, with the adaptive pixels at their bit positions.
// With the adaptive pixels at their nominal places (T.88 Figures 3 to 6)
// each row's pixels, adaptive ones included, form one contiguous run of
// context bits, so the context is three masked shifts.
template <int Template>
inline std::uint32_t nominal_context_of(const Windows& w, std::uint32_t i) {
    if constexpr (Template == 0) {
        // Bits 0 to 3 are columns x-1 back to x-4 of this row, bits 4 to 10 are columns x+3 back
        // to x-3 of the row above, and bits 11 to 15 are columns x+2 back to x-2 two rows up.
        return (w.current & 0xF) | (((w.above1 >> (12 - i)) & 0x7F) << 4) | (((w.above2 >> (13 - i)) & 0x1F) << 11);
    } else if constexpr (Template == 1) {
        return (w.current & 0x7) | (((w.above1 >> (12 - i)) & 0x3F) << 3) | (((w.above2 >> (13 - i)) & 0xF) << 9);
    } else if constexpr (Template == 2) {
        return (w.current & 0x3) | (((w.above1 >> (13 - i)) & 0x1F) << 2) | (((w.above2 >> (14 - i)) & 0x7) << 7);
    } else {
        return (w.current & 0xF) | (((w.above1 >> (13 - i)) & 0x3F) << 4);
    }
}

// Reads four entries for template 0 and one otherwise. Order counts: the same places in another
// order take the general path, since each entry has its own context bit.
bool is_nominal(int gb_template, std::span<const AdaptivePixel> at) {
    auto same = [](AdaptivePixel a, std::int32_t dx, std::int32_t dy) { return a.dx == dx && a.dy == dy; };
    if (gb_template == 0)
        return same(at[0], 3, -1) && same(at[1], -3, -1) && same(at[2], 2, -2) && same(at[3], -2, -2);
    if (gb_template == 1)
        return same(at[0], 3, -1);
    return same(at[0], 2, -1);
}

// Builds the same number as nominal_context_of when the adaptive pixels sit at their nominal
// places. For template 0 they fill bits 4, 10, 11 and 15; for the others a[0] fills the bit just
// above this row's pixels.
template <int Template>
inline std::uint32_t context_of(const Windows& w, std::uint32_t i, const std::array<std::uint32_t, 4>& a) {
    if constexpr (Template == 0) {
        return (w.current & 0xF) | (a[0] << 4) | (((w.above1 >> (13 - i)) & 0x1F) << 5) | (a[1] << 10) |
               (a[2] << 11) | (((w.above2 >> (14 - i)) & 0x7) << 12) | (a[3] << 15);
    } else if constexpr (Template == 1) {
        return (w.current & 0x7) | (a[0] << 3) | (((w.above1 >> (13 - i)) & 0x1F) << 4) |
               (((w.above2 >> (13 - i)) & 0xF) << 9);
    } else if constexpr (Template == 2) {
        return (w.current & 0x3) | (a[0] << 2) | (((w.above1 >> (14 - i)) & 0xF) << 3) |
               (((w.above2 >> (14 - i)) & 0x7) << 7);
    } else {
        return (w.current & 0xF) | (a[0] << 4) | (((w.above1 >> (14 - i)) & 0x1F) << 5);
    }
}

template <int Template, bool Nominal>
void decode_rows(MqDecoder& decoder, MqContext* contexts, bool tpgdon, std::span<const AdaptivePixel> at,
                 PackedBitmap& bitmap) {
    constexpr std::size_t at_count = Template == 0 ? 4 : 1;
    // Index of the context that codes the typical prediction flag, by template. It lies in the
    // same table as the pixel contexts, so the two share adaptation.
    constexpr std::uint32_t sltp_context[4] = {0x9B25, 0x0795, 0x00E5, 0x0195};
    std::array<AtPlan, 4> plans{};
    for (std::size_t k = 0; k < at_count; ++k)
        plans[k] = plan_adaptive_pixel(at[k]);
    // Stands in for the rows above the top. It is a full stride long because, from data() + 1, the
    // windows read up to the trailing guard byte.
    const std::vector<std::uint8_t> zero_row(bitmap.stride, 0);
    const std::uint32_t width = bitmap.width;
    const std::uint32_t row_bytes = (width + 7) / 8;
    int ltp = 0;
    for (std::uint32_t y = 0; y < bitmap.height; ++y) {
        // Data that ran out long ago decodes only what the invented bytes
        // dictate; the rows left stay white, so the work stays bounded by the
        // data however large the region claims to be.
        if (decoder.bytes_past_end > jbig2_limits::max_bytes_past_end)
            return;
        std::uint8_t* out = bitmap.row(y);
        if (tpgdon) {
            // The coded bit says whether the state changes, not what it is: bits 1, 0, 1 give ltp
            // 1, 1, 0, so ltp must outlive the row.
            ltp ^= mq_decode(decoder, contexts, sltp_context[Template]);
            if (ltp) {
                // A typical row repeats the one above and has no pixel bits of its own. Row 0
                // would repeat white, which it already holds.
                if (y > 0)
                    std::copy_n(bitmap.row(y - 1), row_bytes, out);
                continue;
            }
        }
        // A refusal ends decoding without an error: this row and those below stay white.
        if (!mq_take_pixels(decoder, width))
            return;
        const std::uint8_t* r1 = y >= 1 ? bitmap.row(y - 1) : zero_row.data() + 1;
        const std::uint8_t* r2 = y >= 2 ? bitmap.row(y - 2) : zero_row.data() + 1;
        // Primed with byte 0, so that the first pass shifts it into the middle and takes in byte
        // 1.
        Windows w{0, r1[0], r2[0]};
        std::array<std::uint32_t, 4> a{};
        for (std::uint32_t b = 0; b < row_bytes; ++b) {
            w.above1 = ((w.above1 << 8) | r1[b + 1]) & 0xFFFFFF;
            w.above2 = ((w.above2 << 8) | r2[b + 1]) & 0xFFFFFF;
            const std::uint32_t x0 = b * 8;
            // Width 10 leaves 2 pixels for byte 1. The other 6 bits stay 0, and later rows rely on
            // that when their windows reach past the width.
            const std::uint32_t end = std::min<std::uint32_t>(8, width - x0);
            std::uint32_t byte = 0;
            for (std::uint32_t i = 0; i < end; ++i) {
                std::uint32_t cx;
                if constexpr (Nominal) {
                    cx = nominal_context_of<Template>(w, i);
                } else {
                    for (std::size_t k = 0; k < at_count; ++k)
                        a[k] = read_adaptive(plans[k], w, i, bitmap, x0 + i, y);
                    cx = context_of<Template>(w, i, a);
                }
                const std::uint32_t bit = static_cast<std::uint32_t>(mq_decode(decoder, contexts, cx));
                w.current = (w.current << 1) | bit;
                byte |= bit << (7 - i);
            }
            out[b] = static_cast<std::uint8_t>(byte);
        }
    }
}

}  // namespace

void decode_generic_packed(MqDecoder& decoder, MqContext* contexts, std::uint8_t gb_template, bool tpgdon,
                           std::span<const AdaptivePixel> at, PackedBitmap& bitmap) {
    const bool nominal = is_nominal(gb_template, at);
    switch (gb_template) {
    case 0:
        nominal ? decode_rows<0, true>(decoder, contexts, tpgdon, at, bitmap)
                : decode_rows<0, false>(decoder, contexts, tpgdon, at, bitmap);
        break;
    case 1:
        nominal ? decode_rows<1, true>(decoder, contexts, tpgdon, at, bitmap)
                : decode_rows<1, false>(decoder, contexts, tpgdon, at, bitmap);
        break;
    case 2:
        nominal ? decode_rows<2, true>(decoder, contexts, tpgdon, at, bitmap)
                : decode_rows<2, false>(decoder, contexts, tpgdon, at, bitmap);
        break;
    default:
        nominal ? decode_rows<3, true>(decoder, contexts, tpgdon, at, bitmap)
                : decode_rows<3, false>(decoder, contexts, tpgdon, at, bitmap);
        break;
    }
}

core::Result<std::vector<std::uint8_t>, Jbig2Failure> decode_generic_region(std::span<const std::uint8_t> data,
                                                                            const GenericRegionParams& params,
                                                                            MqDecoder* decoder, Jbig2Budget& budget) {
    ZARN_TRY_ASSIGN(const std::uint64_t pixels, jbig2_alloc_bitmap(params.width, params.height));
    if (params.gb_template > 3)
        return Jbig2Failure::Undecodable;
    if (params.mmr) {
        // Reserved directly, not through a BudgetHold, because the bytes stay charged after
        // success; a failure therefore has to release them by hand.
        ZARN_TRY(budget.reserve(pixels));
        auto decoded = decode_ccitt(data, params.width, params.height, -1, false);
        if (!decoded || decoded->size() > pixels) {
            budget.release(pixels);
            return Jbig2Failure::Undecodable;
        }
        // Data ended by an end-of-facsimile-block code before the last row:
        // the missing rows are white.
        decoded->resize(pixels, 0xFF);
        return std::move(*decoded);
    }
    if (params.at.size() != generic_adaptive_pixel_count(params.gb_template) || decoder == nullptr)
        return Jbig2Failure::Undecodable;

    BudgetHold working(budget);
    ZARN_TRY(working.reserve(packed_bitmap_size(params.width, params.height), 1));
    ZARN_TRY(working.reserve(generic_context_count(params.gb_template), sizeof(MqContext)));
    // Last of the steps that can fail: a failure after it would leave these bytes charged with no
    // result to release them for.
    ZARN_TRY(budget.reserve(pixels));
    ContextTable contexts = new_context_table(generic_context_count(params.gb_template));
    PackedBitmap packed = new_packed_bitmap(params.width, params.height);
    decode_generic_packed(*decoder, contexts.data(), params.gb_template, params.tpgdon, params.at, packed);

    std::vector<std::uint8_t> region(pixels);
    std::uint8_t* out = region.data();
    // Width 10 has one whole byte; columns 8 and 9 go through the second loop, so padding bits
    // never reach the output.
    const std::uint32_t whole_bytes = params.width / 8;
    for (std::uint32_t y = 0; y < params.height; ++y) {
        const std::uint8_t* in = packed.row(y);
        for (std::uint32_t b = 0; b < whole_bytes; ++b) {
            const std::uint8_t bits = in[b];
            for (int k = 0; k < 8; ++k)
                *out++ = (bits & (0x80 >> k)) ? 0x00 : 0xFF;
        }
        for (std::uint32_t x = whole_bytes * 8; x < params.width; ++x)
            *out++ = ((in[x >> 3] >> (7 - (x & 7))) & 1) ? 0x00 : 0xFF;
    }
    return region;
}

}  // namespace zarn::image
