/*
 * Restores data that was stored as differences from neighbouring bytes, working inside the
 * caller's buffer. apply_predictor checks the parameters, derives the row and pixel sizes from
 * them and hands over to undo_tiff or undo_png. Those two do no checks on the sizes' origin, so
 * all validation has to come before the call.
 */
#include "pdf/src/object/filters/predictor.h"

#include "core/src/checked.h"
#include "core/src/format.h"
#include "pdf/src/limits.h"

#include <cstdlib>

namespace zarn::pdf {

namespace {

// Adds to each byte the one a pixel to its left. Going left to right matters, as each sum uses a
// neighbour already restored: with one color, 10 5 3 becomes 10 15 18. Sums wrap at 256.
void undo_tiff(std::vector<std::uint8_t>& data, std::size_t colors, std::size_t row_length) {
    // A row of a single pixel has no left neighbour to add. The test also keeps a zero row length
    // away from the division below.
    if (row_length <= colors)
        return;
    std::uint8_t* row = data.data();
    for (std::size_t rows = data.size() / row_length; rows > 0; --rows, row += row_length) {
        for (std::size_t i = colors; i < row_length; ++i)
            row[i] = static_cast<std::uint8_t>(row[i] + row[i - colors]);
    }
}

// Picks the neighbour nearest to left + above - upper_left, with ties going to left, then above.
// Left 10, above 20 and upper left 15 give estimate 15 and distances 5, 5 and 0, so 15 is
// returned. The arithmetic is in int because the estimate can fall outside 0 to 255.
inline std::uint8_t paeth(int left, int above, int upper_left) {
    int estimate = left + above - upper_left;
    int distance_left = std::abs(estimate - left);
    int distance_above = std::abs(estimate - above);
    int distance_upper_left = std::abs(estimate - upper_left);
    if (distance_left <= distance_above && distance_left <= distance_upper_left)
        return static_cast<std::uint8_t>(left);
    if (distance_above <= distance_upper_left)
        return static_cast<std::uint8_t>(above);
    return static_cast<std::uint8_t>(upper_left);
}

// Decodes in place: row r is written at r * row_length, ahead of which its
// encoded form (at r * (row_length + 1) + 1) is read, and the row above it is
// already decoded at (r - 1) * row_length.
void undo_png(std::vector<std::uint8_t>& data, std::size_t bytes_per_pixel, std::size_t row_length) {
    // Each encoded row has one extra leading byte for its filter type. Data shorter than one such
    // row gives zero rows and ends up empty.
    std::size_t rows = data.size() / (row_length + 1);
    std::uint8_t* base = data.data();
    for (std::size_t r = 0; r < rows; ++r) {
        const std::uint8_t* in = base + r * (row_length + 1);
        // Copied before the row is written, because in row 0 the first decoded byte lands on the
        // type byte.
        std::uint8_t type = in[0];
        ++in;
        std::uint8_t* out = base + r * row_length;
        const std::uint8_t* above = r == 0 ? nullptr : out - row_length;
        for (std::size_t i = 0; i < row_length; ++i) {
            int raw = in[i];
            // Neighbours come from decoded output, not from the encoded input. Those left of the
            // first pixel or above the first row count as zero.
            int left = i >= bytes_per_pixel ? out[i - bytes_per_pixel] : 0;
            int up = above ? above[i] : 0;
            int upper_left = above && i >= bytes_per_pixel ? above[i - bytes_per_pixel] : 0;
            int value = raw;
            switch (type) {
            case 1:
                value = raw + left;
                break;
            case 2:
                value = raw + up;
                break;
            case 3:
                // The sum is formed in int, so it does not wrap before halving: left 200 and up
                // 100 average to 150.
                value = raw + (left + up) / 2;
                break;
            case 4:
                value = raw + paeth(left, up, upper_left);
                break;
            }
            out[i] = static_cast<std::uint8_t>(value);
        }
    }
    data.resize(rows * row_length);
}

}  // namespace

core::Result<void, FilterError> apply_predictor(std::vector<std::uint8_t>& data, const FilterParams& params) {
    const std::int64_t predictor = params.predictor;
    if (predictor <= 1)
        return {};
    // The values 10 to 15 are handled alike, since the type byte of each row selects the filter.
    const bool png = predictor >= 10 && predictor <= 15;
    if (predictor != 2 && !png)
        return FilterError::data(core::format("unsupported predictor: {}", predictor));
    const std::int64_t columns = params.columns;
    const std::int64_t colors = params.colors;
    const std::int64_t bpc = params.bits_per_component;
    if (columns < 0 || colors < 0 || bpc < 0)
        return FilterError::data(core::format("negative predictor params: columns={}, colors={}, bpc={}", columns,
                                              colors, bpc));
    if (colors > limits::max_predictor_colors || columns > limits::max_predictor_columns ||
        bpc > limits::max_predictor_bits_per_component)
        return FilterError::data(core::format("predictor params out of range: columns={}, colors={}, bpc={}",
                                              columns, colors, bpc));

    // Zero columns or colors count as 1, which keeps the row length above zero.
    const std::uint64_t used_columns = columns == 0 ? 1 : std::uint64_t(columns);
    const std::uint64_t used_colors = colors == 0 ? 1 : std::uint64_t(colors);
    if (!png) {
        if (bpc != 8)
            return FilterError::data(
                core::format("TIFF predictor with {} bits/component not supported (only 8)", bpc));
        // The bounds above keep these products small; checked all the same, so
        // a change of bounds cannot turn into an overflow.
        auto row_length = core::checked_mul(used_colors, used_columns);
        if (!row_length)
            return FilterError::data("predictor row length overflows");
        undo_tiff(data, used_colors, *row_length);
        return {};
    }
    // Zero bits count as 1 here, whereas the TIFF branch accepts only 8.
    const std::uint64_t used_bpc = bpc == 0 ? 1 : std::uint64_t(bpc);
    auto bits_per_pixel = core::checked_mul(used_colors, used_bpc);
    auto row_bits = bits_per_pixel ? core::checked_mul(*bits_per_pixel, used_columns) : std::nullopt;
    if (!row_bits)
        return FilterError::data("predictor row length overflows");
    // Both sizes round up to whole bytes. Ten columns of one 1-bit color are 10 bits, so a row
    // takes 2 bytes, and the pixel distance is 1 byte rather than 0.
    const std::uint64_t row_length = (*row_bits + 7) / 8;
    const std::uint64_t bytes_per_pixel = (*bits_per_pixel + 7) / 8;
    undo_png(data, static_cast<std::size_t>(bytes_per_pixel), static_cast<std::size_t>(row_length));
    return {};
}

}  // namespace zarn::pdf
