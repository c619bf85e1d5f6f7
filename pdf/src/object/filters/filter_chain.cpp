#include "pdf/src/object/filters/filter_chain.h"

#include "core/src/checked.h"
#include "core/src/format.h"
#include "core/src/unicode.h"
#include "pdf/src/limits.h"
#include "pdf/src/object/filters/ascii85.h"
#include "pdf/src/object/filters/ascii_hex.h"
#include "pdf/src/object/filters/buffer_pool.h"
#include "pdf/src/object/filters/filter_kind.h"
#include "pdf/src/object/filters/flate.h"
#include "pdf/src/object/filters/lzw.h"
#include "pdf/src/object/filters/run_length.h"

#include <algorithm>
#include <string_view>

namespace zarn::pdf {

namespace {

using Bytes = std::vector<std::uint8_t>;

core::Result<Bytes, FilterError> run_step(FilterKind kind, std::string_view name, std::span<const std::uint8_t> input,
                                          Bytes&& owned, const FilterParams& params, const StreamLimits& limits,
                                          FilterWarnings& warnings, BilevelDecoders* bilevel, bool& bilevel_image) {
    // The steps that hand their input on need it as a buffer of their own;
    // the first step reads the caller's bytes and copies only then.
    auto take_input = [&]() -> Bytes {
        if (owned.empty() && !input.empty())
            return Bytes(input.begin(), input.end());
        return std::move(owned);
    };
    switch (kind) {
        case FilterKind::Flate:
            return decode_flate(input, params, limits, warnings);
        case FilterKind::Lzw:
            return decode_lzw(input, params, limits, warnings);
        case FilterKind::Ascii85:
            return decode_ascii85(input, warnings);
        case FilterKind::AsciiHex:
            return decode_ascii_hex(input, warnings);
        case FilterKind::RunLength:
            return decode_run_length(input, limits, warnings);
        case FilterKind::Ccitt:
            return decode_ccitt_step(take_input(), params, limits, warnings, bilevel, &bilevel_image);
        case FilterKind::Jbig2:
            return decode_jbig2_step(take_input(), params, limits, warnings, bilevel, &bilevel_image);
        case FilterKind::Dct:
        case FilterKind::Jpx:
            warnings.warning(
                FilterWarningKind::UnsupportedFilter,
                core::format("image filter {} not decoded, passing through raw data", core::to_valid_utf8(name)));
            return take_input();
    }
    return take_input();
}

// Whether the step can expand its input without bound.
bool expanding(FilterKind kind) {
    return kind == FilterKind::Flate || kind == FilterKind::Lzw || kind == FilterKind::RunLength;
}

}  // namespace

core::Result<Bytes, FilterError> decode_filter_chain(std::span<const std::uint8_t> raw,
                                                     std::span<const FilterStep> steps, const StreamLimits& limits,
                                                     FilterWarnings& warnings, BilevelDecoders* bilevel,
                                                     StreamUse use) {
    if (steps.empty())
        return Bytes(raw.begin(), raw.end());
    if (steps.size() > limits::max_filter_chain_depth) {
        warnings.warning(
            FilterWarningKind::InvalidState,
            core::format("filter chain depth {} exceeds limit {}, truncating", steps.size(),
                         limits::max_filter_chain_depth));
        steps = steps.first(limits::max_filter_chain_depth);
    }

    // `current` views the step's input: the caller's bytes for the first step,
    // then `buffer`, the previous step's output.
    Bytes buffer;
    std::span<const std::uint8_t> current = raw;
    // Whether the last step decoded a bi-level image.
    bool bilevel_image = false;
    // The most bytes data keeps under the ratio limit.
    const std::uint64_t raw_size = std::max<std::uint64_t>(raw.size(), 1);
    const std::uint64_t ratio_kept =
        std::max(limits.ratio_check_threshold,
                 core::checked_mul(limits.max_decompression_ratio, raw_size).value_or(UINT64_MAX));
    for (std::size_t index = 0; index < steps.size(); ++index) {
        const FilterStep& step = steps[index];
        bilevel_image = false;
        auto kind = filter_from_name(step.name);
        if (!kind) {
            std::string name = core::to_valid_utf8(step.name);
            return FilterError::data(core::format("unsupported stream filter: {}", name))
                .with_context(core::format("applying filter /{}", name));
        }
        // Data whose last step expands stops decoding at the ratio limit,
        // instead of decoding up to the size limit to be cut afterwards.
        const bool ratio_capped = use == StreamUse::Data && index + 1 == steps.size() && expanding(*kind) &&
                                  ratio_kept < limits.max_decompressed_size;
        StreamLimits step_limits = limits;
        if (ratio_capped)
            step_limits.max_decompressed_size = ratio_kept;
        auto output = run_step(*kind, step.name, current, std::move(buffer), step.params, step_limits, warnings,
                               bilevel, bilevel_image);
        if (!output.ok()) {
            auto* size = std::get_if<FilterSizeLimit>(&output.error().value);
            if (size && ratio_capped) {
                Bytes kept = std::move(size->decoded);
                kept.resize(std::min<std::uint64_t>(kept.size(), ratio_kept));
                warnings.warning(FilterWarningKind::DecodeError,
                                 core::format("decompression ratio above {}:1, keeping the first {} bytes",
                                              limits.max_decompression_ratio, kept.size()));
                return kept;
            }
            if (size && use == StreamUse::Content) {
                // The start of a content stream is read all the same; the
                // rest of the chain runs on it.
                buffer = std::move(size->decoded);
                buffer.resize(std::min<std::uint64_t>(buffer.size(), limits.max_decompressed_size));
                warnings.warning(FilterWarningKind::ResourceLimit,
                                 core::format("content stream decodes to more than {} bytes, reading the first {}",
                                              limits.max_decompressed_size, buffer.size()));
                current = buffer;
                continue;
            }
            return std::move(output).error().with_context(
                core::format("applying filter /{}", core::to_valid_utf8(step.name)));
        }
        // A step that handed its input on has emptied `buffer`; otherwise the
        // spent input is recycled.
        return_flate_buffer(std::move(buffer));
        buffer = std::move(output).value();
        current = buffer;
    }

    // A decoded bi-level image is bounded by its size check instead: its
    // pixels, a byte each, far outgrow any ratio on a blank or sparse page.
    if (use == StreamUse::Data && !bilevel_image && buffer.size() > limits.ratio_check_threshold) {
        std::uint64_t ratio = buffer.size() / raw_size;
        if (ratio > limits.max_decompression_ratio) {
            // What lies within the limit is kept: a page's text usually
            // stands at the start of its stream, before whatever blew up.
            const std::uint64_t kept = std::max(limits.ratio_check_threshold,
                                                core::checked_mul(limits.max_decompression_ratio, raw_size).value_or(buffer.size()));
            warnings.warning(FilterWarningKind::DecodeError,
                             core::format("{}, keeping the first {} bytes",
                                          FilterError::ratio_limit(ratio, limits.max_decompression_ratio).message(),
                                          kept));
            buffer.resize(kept);
        }
    }
    return buffer;
}

}  // namespace zarn::pdf
