/*
 * Turns a pattern resource into a tile ready to paint, or into a value that says why there is
 * none. load_tiling_pattern first settles where the dictionary and content lie, then checks
 * pattern type, paint type, stream, box and steps in that order; a failed check reports once and
 * returns. Content is decoded last, when the rest of the tile is already known to be usable.
 * Integer entries must be written directly, while /BBox, /Matrix and /Resources may also sit
 * behind a reference. No state is kept between calls.
 */
#include "pdf/src/content/pattern/tiling_pattern.h"

#include "pdf/src/content/shading/shading_objects.h"
#include "pdf/src/limits.h"
#include "pdf/src/resolve/decoded_content_cache.h"
#include "pdf/src/resolve/typed_lookups.h"

#include "core/src/format.h"

#include <cmath>
#include <limits>
#include <utility>

namespace zarn::pdf {

namespace {

void pattern_warning(PdfDiagnosticsSink& sink, std::string message,
                     PdfWarningKind kind = PdfWarningKind::InvalidState) {
    sink.warning(PdfWarning{std::nullopt, std::nullopt, std::move(message), kind, core::WarningLevel::Warning});
}

// The pattern's dictionary and, for a stream, where its content lies.
struct PatternParts {
    PdfDictionary dict;
    // Empty for a bare dictionary, which passes the type checks and is refused only after them.
    std::optional<PdfStream> stream;
    // Set only together with `stream`; a referenced bare dictionary leaves it empty.
    std::optional<ObjRef> stream_ref;
};

// With no resolver at hand, a reference counts as absent, and so does a real: /PaintType 1.0 gives
// nothing here, and the caller's default takes over.
std::optional<std::int64_t> integer_entry(const PdfDictionary& dict, std::string_view key) {
    const PdfObject* entry = dict.find(key);
    const auto* integer = entry ? std::get_if<PdfInteger>(&entry->value) : nullptr;
    return integer ? std::optional<std::int64_t>(integer->value) : std::nullopt;
}

std::optional<double> number_entry(const PdfDictionary& dict, std::string_view key) {
    const PdfObject* entry = dict.find(key);
    return entry ? number_value(*entry) : std::nullopt;
}

// The first `N` elements of an array entry (in place or through one
// reference) as numbers; each must be an integer or a real as written.
template <std::size_t N>
std::optional<std::array<double, N>> leading_numbers(const PdfObject* object, PdfResolver& resolver) {
    if (!object)
        return std::nullopt;
    // Declared out here because `value` may point into it; it has to live until the numbers have
    // been copied out.
    PdfObject resolved;
    const PdfObject* value = follow_reference(*object, resolver, resolved);
    const auto* array = value ? std::get_if<PdfArray>(&value->value) : nullptr;
    // This calls the overload that takes an array, not this function again.
    return array ? leading_numbers<N>(*array) : std::nullopt;
}

// NaN fails the finite test, so the placeholder for a missing step is refused along with a written
// 0. Negative steps pass.
bool usable_step(double step) { return std::isfinite(step) && step != 0; }

PdfDictionary tile_resources(const PdfDictionary& dict, PdfResolver& resolver) {
    const PdfObject* entry = dict.find("Resources");
    if (!entry)
        return {};
    PdfObject resolved;
    const PdfObject* value = follow_reference(*entry, resolver, resolved);
    const auto* resources = value ? std::get_if<PdfDictionary>(&value->value) : nullptr;
    // Returned as a copy, since `value` may point into `resolved`, which ends with this function.
    return resources ? *resources : PdfDictionary{};
}

}  // namespace

std::optional<core::Transform> read_matrix(const PdfObject* object, PdfResolver& resolver) {
    auto numbers = leading_numbers<6>(object, resolver);
    if (!numbers)
        return std::nullopt;
    return core::transform_from(*numbers);
}

TilingPattern load_tiling_pattern(std::string_view name, const PdfObject& pattern, PdfResolver& resolver,
                                  PdfDiagnosticsSink& sink) {
    PatternParts parts;
    if (const auto* dict = std::get_if<PdfDictionary>(&pattern.value)) {
        parts.dict = *dict;
    } else if (const auto* stream = std::get_if<PdfStream>(&pattern.value)) {
        parts.dict = stream->dict;
        parts.stream = *stream;
    } else if (const auto* ref = std::get_if<ObjRef>(&pattern.value)) {
        // Lives only inside this branch, so the dictionary and stream must be copied into `parts`
        // before it closes.
        PdfObject held;
        const PdfObject* resolved = follow_reference(pattern, resolver, held);
        if (const auto* stream = resolved ? std::get_if<PdfStream>(&resolved->value) : nullptr) {
            parts.dict = stream->dict;
            parts.stream = *stream;
            parts.stream_ref = *ref;
        } else if (const auto* dict = resolved ? std::get_if<PdfDictionary>(&resolved->value) : nullptr) {
            parts.dict = *dict;
        } else {
            pattern_warning(sink, core::format("Pattern /{}: indirect ref did not resolve to dict/stream", name));
            return {TilingPattern::Failed{}};
        }
    } else {
        pattern_warning(sink, core::format("Pattern /{}: not a dict/stream", name));
        return {TilingPattern::Failed{}};
    }
    const PdfDictionary& dict = parts.dict;

    // Both defaults lie outside the accepted values, so a missing entry takes the same path as an
    // unsupported one. A dictionary with /PatternType 2 and no /PaintType comes back as
    // Unsupported{2, 0}.
    const std::int64_t pattern_type = integer_entry(dict, "PatternType").value_or(-1);
    const std::int64_t paint_type = integer_entry(dict, "PaintType").value_or(0);
    if (pattern_type != 1) {
        pattern_warning(sink,
                        core::format("Pattern /{}: unsupported /PatternType {} ( ships Type 1 coloured tiling "
                                     "only), falling through to base fill",
                                     name, pattern_type),
                        PdfWarningKind::UnsupportedPatternType);
        return {TilingPattern::Unsupported{pattern_type, paint_type}};
    }
    if (paint_type != 1 && paint_type != 2) {
        pattern_warning(sink,
                        core::format("Pattern /{}: Type 1 /PaintType {} is neither coloured (1) nor uncoloured (2), "
                                     "falling through to base fill",
                                     name, paint_type),
                        PdfWarningKind::UnsupportedPatternType);
        return {TilingPattern::Unsupported{1, paint_type}};
    }
    // This has to follow the type checks: a pattern of another type may rightly be a bare
    // dictionary, and it should come back as Unsupported, not Failed. The length tested is that of
    // the data before decoding, so a stream that decodes to nothing still gives a tile.
    if (!parts.stream || parts.stream->data_length == 0) {
        pattern_warning(sink, core::format("Pattern /{}: Type 1 tiling has no content stream (pattern must be a "
                                           "stream, not a bare dict)",
                                           name));
        return {TilingPattern::Failed{}};
    }
    TilingPattern::Tile tile;
    auto bbox = leading_numbers<4>(dict.find("BBox"), resolver);
    if (!bbox) {
        pattern_warning(sink, core::format("Pattern /{}: missing or malformed /BBox", name));
        return {TilingPattern::Failed{}};
    }
    tile.bbox = *bbox;
    // NaN lets one test below cover both missing and bad steps. A 0 would be refused too, but the
    // report would then show it as if it had been written.
    constexpr double absent = std::numeric_limits<double>::quiet_NaN();
    tile.xstep = number_entry(dict, "XStep").value_or(absent);
    tile.ystep = number_entry(dict, "YStep").value_or(absent);
    if (!usable_step(tile.xstep) || !usable_step(tile.ystep)) {
        pattern_warning(sink, core::format("Pattern /{}: invalid /XStep={} /YStep={} (must be finite and non-zero)",
                                           name, tile.xstep, tile.ystep));
        return {TilingPattern::Failed{}};
    }
    // Unlike /BBox and the steps, a bad /Matrix does not fail the pattern and is not reported.
    tile.matrix = read_matrix(dict.find("Matrix"), resolver).value_or(core::identity_transform);
    tile.tiling_type = integer_entry(dict, "TilingType").value_or(1);
    tile.uncoloured = paint_type == 2;
    tile.resources = tile_resources(dict, resolver);
    tile.stream_ref = parts.stream_ref;

    auto decoded = decode_content_stream(resolver, *parts.stream, parts.stream_ref);
    // A decoding failure is reported but does not return: the code goes on to hand back a Tile
    // with empty content, so the caller does not see Failed. A null result without an error ends
    // the same way, with no report.
    if (!decoded.ok()) {
        pattern_warning(sink,
                        core::format("Pattern /{}: failed to decode tile content stream: {}", name,
                                     decoded.error().text()),
                        PdfWarningKind::DecodeError);
    } else if (const SharedBytes& content = decoded.value(); content) {
        // Every fill carries its own copy of the tile, so a huge tile is
        // refused outright rather than copied fill after fill.
        if (content->size() > limits::max_pattern_content_bytes) {
            pattern_warning(sink,
                            core::format("Pattern /{}: tile content of {} bytes exceeds the limit ({}), falling "
                                         "through to base fill",
                                         name, content->size(), limits::max_pattern_content_bytes),
                            PdfWarningKind::ResourceLimit);
            // Here the whole tile is given up, where a decoding failure keeps it. Content of
            // exactly the limit is still accepted.
            return {TilingPattern::Failed{}};
        }
        // The decoded bytes are shared, so the tile takes its own copy and does not depend on how
        // long they are held elsewhere.
        tile.content.assign(content->begin(), content->end());
    }
    tile.name = std::string(name);
    return {std::move(tile)};
}

}  // namespace zarn::pdf
