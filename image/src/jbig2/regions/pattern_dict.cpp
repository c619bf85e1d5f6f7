/*
 * Decodes the patterns as one wide bitmap through the generic region decoder, then cuts that
 * bitmap into tiles of equal size. The budget covers both copies while they exist together. On
 * success the patterns' reservation passes to the caller, while the collective bitmap's
 * reservation ends with the call.
 */
#include "image/src/jbig2/regions/pattern_dict.h"

#include "image/src/jbig2/regions/generic.h"

#include <algorithm>

namespace zarn::image {

std::uint64_t pattern_cost(std::uint32_t width, std::uint32_t height) {
    return static_cast<std::uint64_t>(width) * height + sizeof(Pattern);
}

core::Result<std::vector<Pattern>, Jbig2Failure> split_collective_bitmap(std::span<const std::uint8_t> collective,
                                                                         std::uint32_t width, std::uint32_t height,
                                                                         std::uint64_t count) {
    const auto row_width = core::checked_mul(count, width);
    // A product that overflows leaves no size, so it fails just as a wrong byte count does.
    const auto size = row_width ? core::checked_mul(*row_width, height) : std::nullopt;
    if (!size || *size != collective.size())
        return Jbig2Failure::Undecodable;
    std::vector<Pattern> patterns;
    patterns.reserve(count);
    for (std::uint64_t g = 0; g < count; ++g) {
        Pattern pattern{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
        for (std::uint32_t r = 0; r < height; ++r) {
            // Skips r full collective rows, then g patterns: with 4 patterns 8 wide, row 1 of
            // pattern 2 starts at 1 * 32 + 2 * 8 = 48.
            const std::uint8_t* from = collective.data() + r * *row_width + g * width;
            std::copy_n(from, width, pattern.pixels.data() + static_cast<std::size_t>(r) * width);
        }
        patterns.push_back(std::move(pattern));
    }
    return patterns;
}

core::Result<std::vector<Pattern>, Jbig2Failure> decode_pattern_dictionary(const PatternDictionaryParams& params,
                                                                           std::span<const std::uint8_t> data,
                                                                           MqDecoder* decoder, Jbig2Budget& budget) {
    if (params.width == 0 || params.height == 0)
        return Jbig2Failure::Undecodable;
    // Widened before adding 1, so a gray_max of 0xFFFFFFFF gives 2^32 and not 0. The width is at
    // most 255, so the product below fits in 64 bits.
    const std::uint64_t count = static_cast<std::uint64_t>(params.gray_max) + 1;
    const std::uint64_t collective_width = count * params.width;
    if (collective_width >= (1ull << 32))
        return Jbig2Failure::Undecodable;
    GenericRegionParams generic;
    generic.width = static_cast<std::uint32_t>(collective_width);
    generic.height = params.height;
    generic.gb_template = params.hd_template;
    generic.tpgdon = false;
    generic.mmr = params.mmr;
    // The first adaptive pixel looks one whole pattern to the left, at the same spot in the
    // previous pattern; for width 8 its dx is -8.
    const std::int32_t first_dx = -static_cast<std::int32_t>(params.width);
    if (params.hd_template == 0)
        generic.at = {{first_dx, 0}, {-3, -1}, {2, -2}, {-2, -2}};
    else
        generic.at = {{first_dx, 0}};

    BudgetHold collective_hold(budget);
    ZARN_TRY_ASSIGN(const std::vector<std::uint8_t> collective,
                    decode_generic_region(data, generic, params.mmr ? nullptr : decoder, budget));
    collective_hold.adopt(collective.size());
    BudgetHold patterns_hold(budget);
    // Reserved before the split, which allocates without asking the budget.
    ZARN_TRY(patterns_hold.reserve(count, pattern_cost(params.width, params.height)));
    ZARN_TRY_ASSIGN(std::vector<Pattern> patterns,
                    split_collective_bitmap(collective, params.width, params.height, count));
    patterns_hold.keep();
    return patterns;
}

}  // namespace zarn::image
