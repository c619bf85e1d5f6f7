#include "pdf/src/object/filters/flate.h"

#include "core/src/format.h"
#include "core/src/inflate.h"
#include "pdf/src/object/filters/buffer_pool.h"
#include "pdf/src/object/filters/predictor.h"

namespace zarn::pdf {

core::Result<void, FilterError> inflate_stream(std::span<const std::uint8_t> input, std::uint64_t cap,
                                               FlateFraming framing, std::vector<std::uint8_t>& out) {
    const bool zlib = framing == FlateFraming::Zlib;
    // A stream whose trailer is wrong is kept all the same (writers that
    // patch bytes after compressing leave such trailers), so the trailer's
    // sum is not computed: it would cost a pass over every decoded byte.
    auto outcome = core::inflate_buffer(input, zlib ? core::DeflateWrapper::Zlib : core::DeflateWrapper::Raw, cap,
                                        out, core::ChecksumCheck::Skip);
    switch (outcome.end) {
    case core::InflateEnd::Finished:
    // Streams cut short are common in damaged files; what was decoded is
    // usually most of a page, so keep it rather than lose the stream.
    case core::InflateEnd::Truncated:
        return {};
    case core::InflateEnd::OutputLimit:
        return FilterError::size_limit(cap);
    case core::InflateEnd::DataError:
        break;
    }
    return FilterError::data(
        core::format(zlib ? "zlib decompression error: {}" : "deflate decompression error: {}", outcome.message));
}

core::Result<std::vector<std::uint8_t>, FilterError> decode_flate(std::span<const std::uint8_t> input,
                                                                  const FilterParams& params,
                                                                  const StreamLimits& limits,
                                                                  FilterWarnings& warnings) {
    std::vector<std::uint8_t> out = take_flate_buffer();
    auto inflated = inflate_stream(input, limits.max_decompressed_size, FlateFraming::Zlib, out);
    if (!inflated.ok() && !out.empty() && !std::holds_alternative<FilterSizeLimit>(inflated.error().value)) {
        // The zlib header was good and data came out before the fault: a
        // damaged stream usually still holds most of a page, as a cut one
        // does, so that part is kept.
        warnings.warning(FilterWarningKind::DecodeError,
                         core::format("FlateDecode: {}, keeping the {} bytes decoded before it",
                                      inflated.error().message(), out.size()));
    } else if (!inflated.ok()) {
        if (auto* size = std::get_if<FilterSizeLimit>(&inflated.error().value)) {
            // What was decoded goes with the error: a content stream keeps
            // its start.
            size->decoded = std::move(out);
            return std::move(inflated).error();
        }
        warnings.warning(FilterWarningKind::DecodeError, "FlateDecode: zlib header failed, retrying raw deflate");
        auto retried = inflate_stream(input, limits.max_decompressed_size, FlateFraming::Raw, out);
        if (!retried.ok()) {
            return_flate_buffer(std::move(out));
            return std::move(retried).error().with_context("decompressing FlateDecode data");
        }
    }
    if (params.predictor <= 1)
        return out;
    auto predicted = apply_predictor(out, params);
    if (!predicted.ok()) {
        return_flate_buffer(std::move(out));
        return std::move(predicted).error().with_context("applying predictor");
    }
    return out;
}

}  // namespace zarn::pdf
