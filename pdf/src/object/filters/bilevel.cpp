/*
 * Sizes CCITT images, checks bi-level sizes against the stream limits and runs the caller's
 * decoders. The CCITT step works out columns and rows and checks their product before the decoder
 * runs, while the JBIG2 step hands the limits to its decoder. Both steps lend the decoder a view
 * of the input, so the bytes are still there to be moved out when it returns no image.
 */
#include "pdf/src/object/filters/bilevel.h"

#include "core/src/checked.h"
#include "core/src/format.h"
#include "pdf/src/limits.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace zarn::pdf {

namespace {

// The width a CCITT stream has when neither its parameters nor its image
// give one.
constexpr std::int64_t default_fax_columns = 1728;

// Clamping comes before the cast: -5 becomes 1, whereas a bare cast would wrap to 4294967291. The
// lower bound of 1 also keeps the divisions by the column count away from zero.
std::uint32_t clamp_side(std::int64_t value) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 1, limits::max_ccitt_side));
}

}  // namespace

core::Result<void, FilterError> check_bilevel_size(std::uint64_t width, std::uint64_t height,
                                                   const StreamLimits& limits) {
    auto size = core::checked_mul(width, height);
    // An empty product means the multiplication overflowed, which counts as too large. A product
    // equal to the limit passes.
    if (!size || *size > limits.max_decompressed_size)
        return FilterError::size_limit(limits.max_decompressed_size);
    return {};
}

CcittGeometry ccitt_geometry(const FilterParams& params, std::size_t input_length) {
    CcittGeometry geometry;
    // A written /Columns wins even when it is zero or negative: it then clamps to 1 and the
    // image's width is not consulted.
    if (params.columns_given)
        geometry.columns = clamp_side(params.columns);
    else
        geometry.columns = clamp_side(params.image_width >= 1 ? params.image_width : default_fax_columns);
    if (params.rows >= 1) {
        geometry.rows = clamp_side(params.rows);
        return geometry;
    }
    if (params.image_height >= 1) {
        geometry.rows = clamp_side(params.image_height);
        return geometry;
    }
    geometry.rows_declared = false;
    // For example, 2160 bytes at 1728 columns are 17280 bits, so 10 rows. Empty input estimates 0
    // rows, which the clamp raises to 1.
    std::uint64_t bits = core::checked_mul(input_length, 8).value_or(UINT64_MAX);
    std::uint64_t estimate = bits / geometry.columns;
    geometry.rows = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(estimate, 1, limits::max_ccitt_side));
    return geometry;
}

core::Result<std::vector<std::uint8_t>, FilterError> decode_ccitt_step(std::vector<std::uint8_t>&& input,
                                                                       const FilterParams& params,
                                                                       const StreamLimits& limits,
                                                                       FilterWarnings& warnings,
                                                                       BilevelDecoders* decoders, bool* decoded) {
    CcittGeometry geometry = ccitt_geometry(params, input.size());
    auto fits = check_bilevel_size(geometry.columns, geometry.rows, limits);
    if (!fits.ok())
        return std::move(fits).error();
    if (decoders) {
        auto image = decoders->decode_ccitt(input, geometry.columns, geometry.rows, params.ccitt_k, params.black_is_1);
        if (image) {
            // Whole rows only; an image cut short by its end-of-block code
            // keeps its declared height with white rows below.
            const std::size_t row_bytes = geometry.columns;
            // Used as it stands only for estimated rows: 4000 bytes at 1728 columns lose the last
            // 544 and keep two rows.
            std::size_t size = image->size() - image->size() % row_bytes;
            if (geometry.rows_declared)
                size = std::size_t(geometry.columns) * geometry.rows;
            // Resizing cuts surplus rows as well as adding missing ones. A declared 100 × 50 image
            // decoded to 3000 bytes gains 2000 white ones, and white is 0x00 when black is 1.
            image->resize(size, params.black_is_1 ? 0x00 : 0xFF);
            // Written only on success, so the caller must set the flag to false beforehand.
            if (decoded)
                *decoded = true;
            return std::move(*image);
        }
    }
    warnings.warning(FilterWarningKind::UnsupportedFilter, "CCITTFaxDecode: decoding failed, passing through raw data");
    return std::move(input);
}

core::Result<std::vector<std::uint8_t>, FilterError> decode_jbig2_step(std::vector<std::uint8_t>&& input,
                                                                       const FilterParams& params,
                                                                       const StreamLimits& limits,
                                                                       FilterWarnings& warnings,
                                                                       BilevelDecoders* decoders, bool* decoded) {
    // Absent globals stay distinct from empty ones. The span borrows the buffer in params and must
    // not outlive it.
    std::optional<std::span<const std::uint8_t>> globals;
    if (params.jbig2_globals)
        globals = std::span<const std::uint8_t>(*params.jbig2_globals);
    // Being set is enough to turn this on, whatever the value.
    if (std::getenv("ZARN_JBIG2_DEBUG")) {
        std::string line = core::format("JBIG2Decode filter called: input={} bytes, globals=", input.size());
        line += globals ? core::format("Some({})", globals->size()) : std::string("None");
        line += '\n';
        std::fputs(line.c_str(), stderr);
    }
    if (decoders) {
        auto image = decoders->decode_jbig2(input, globals, limits);
        // An error ends the step, while a missing image falls through to the warning and the raw
        // bytes.
        if (!image.ok())
            return std::move(image).error();
        if (image.value()) {
            if (decoded)
                *decoded = true;
            return std::move(*image.value());
        }
    }
    warnings.warning(FilterWarningKind::UnsupportedFilter, "JBIG2Decode: decoding failed, passing through raw data");
    return std::move(input);
}

}  // namespace zarn::pdf
