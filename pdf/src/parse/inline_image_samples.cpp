/*
 * Turns the raw dictionary bytes and data of an inline image into something that can be painted.
 * The bytes are first wrapped and parsed as an ordinary dictionary, and its keys are expanded so
 * that later lookups need one spelling. That dictionary then steers both the filter run over the
 * data and the reading of the decoded samples as a mask. The mask step looks up full key names, so
 * it must be given the expanded dictionary.
 */
#include "pdf/src/parse/inline_image_samples.h"

#include "pdf/src/object/filters/stream_limits.h"
#include "pdf/src/object/stream_filters.h"
#include "pdf/src/parse/object_parser.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace zarn::pdf {
namespace {

// A key outside the table, a full name included, comes back unchanged. That result views the
// caller's bytes, so it must be used before they go away.
std::string_view full_key(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> keys{{
        {"W", "Width"},
        {"H", "Height"},
        {"BPC", "BitsPerComponent"},
        {"CS", "ColorSpace"},
        {"D", "Decode"},
        {"DP", "DecodeParms"},
        {"F", "Filter"},
        {"I", "Interpolate"},
        {"IM", "ImageMask"},
        {"L", "Length"},
    }};
    for (const auto& [short_key, long_key] : keys)
        if (short_key == key)
            return long_key;
    return key;
}

std::int64_t positive_integer(const PdfDictionary& dict, std::string_view key) {
    const PdfObject* entry = dict.find(key);
    if (!entry)
        return 0;
    if (const auto* integer = std::get_if<PdfInteger>(&entry->value))
        return integer->value > 0 ? integer->value : 0;
    // Reals are truncated, so 12.7 counts as 12 and 0.5 as 0. The upper bound keeps the cast in
    // range, and a NaN fails both comparisons and gives 0, the answer for no usable value.
    if (const auto* real = std::get_if<PdfReal>(&entry->value))
        return real->value >= 1 && real->value < 4294967296.0 ? std::int64_t(real->value) : 0;
    return 0;
}

}  // namespace

PdfDictionary inline_image_dictionary(std::span<const std::uint8_t> raw) {
    std::vector<std::uint8_t> text;
    text.reserve(raw.size() + 4);
    // The object parser recognises a dictionary by its brackets, which the raw bytes lack, so they
    // are added here; the 4 in the reserve is for them.
    text.push_back('<');
    text.push_back('<');
    text.insert(text.end(), raw.begin(), raw.end());
    text.push_back('>');
    text.push_back('>');
    PdfObjectParser parser = new_object_parser(text);
    auto parsed = parser.parse_object();
    PdfDictionary dict;
    if (!parsed.ok())
        return dict;
    auto* read = std::get_if<PdfDictionary>(&parsed.value().value);
    if (!read)
        return dict;
    for (PdfDictionaryEntry& entry : read->entries)
        dict.insert(std::string(full_key(entry.key)), std::move(entry.value));
    return dict;
}

core::Result<std::vector<std::uint8_t>, PdfError> decode_inline_image_samples(
    std::span<const std::uint8_t> data, const PdfDictionary& dict, const std::shared_ptr<PdfDiagnosticsSink>& sink,
    BilevelDecoders* bilevel) {
    return decode_stream_filters(data, dict, StreamLimits{}, sink, 0, std::nullopt, bilevel);
}

std::optional<ImageMaskPixels> image_mask_pixels(const PdfDictionary& dict, std::span<const std::uint8_t> samples) {
    const PdfObject* flag = dict.find("ImageMask");
    const auto* mask = flag ? std::get_if<PdfBoolean>(&flag->value) : nullptr;
    if (!mask || !mask->value)
        return std::nullopt;
    const std::int64_t width = positive_integer(dict, "Width");
    const std::int64_t height = positive_integer(dict, "Height");
    // A glyph's mask is small; anything past this is no glyph.
    constexpr std::int64_t max_side = 16384;
    if (width == 0 || height == 0 || width > max_side || height > max_side)
        return std::nullopt;
    bool inverted = false;
    const PdfObject* decode = dict.find("Decode");
    // An absent or short array leaves the default of not inverted. [1 0] gives 1 > 0 and inverts;
    // [0 1] does not.
    if (const auto* array = decode ? std::get_if<PdfArray>(&decode->value) : nullptr; array && array->items.size() >= 2)
        inverted = number_value(array->items[0]).value_or(0.0) > number_value(array->items[1]).value_or(1.0);
    ImageMaskPixels pixels{std::uint32_t(width), std::uint32_t(height), {}};
    const std::size_t count = std::size_t(width) * std::size_t(height);
    // Rounds up to whole bytes: a width of 10 gives 17 / 8 = 2, a width of 8 gives 15 / 8 = 1.
    const std::size_t row_bytes = (std::size_t(width) + 7) / 8;
    const std::vector<std::string> filters = filter_names(dict);
    const bool bilevel = !filters.empty() && (filters.back() == "CCF" || filters.back() == "CCITTFaxDecode" ||
                                              filters.back() == "JBIG2Decode");
    // A bi-level result with fewer bytes than pixels falls through to the packed reading below.
    // For 16 by 16 pixels this branch needs 256 bytes, the packed one 32.
    if (bilevel && samples.size() >= count) {
        // One byte per pixel from a bi-level decoder: 0 is a 0 sample.
        pixels.painted.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            pixels.painted[i] = std::uint8_t((samples[i] != 0) == inverted);
    } else if (samples.size() >= row_bytes * std::size_t(height)) {
        pixels.painted.resize(count);
        std::uint8_t* out = pixels.painted.data();
        for (std::int64_t row = 0; row < height; ++row) {
            const std::uint8_t* bits = samples.data() + std::size_t(row) * row_bytes;
            for (std::int64_t x = 0; x < width; ++x) {
                // The leftmost pixel is the high bit: x = 10 reads byte 1 shifted right by 5.
                // Comparing with the flag paints 0 bits normally and 1 bits when inverted.
                const bool one = (bits[x >> 3] >> (7 - (x & 7))) & 1;
                *out++ = std::uint8_t(one == inverted);
            }
        }
    } else {
        return std::nullopt;
    }
    return pixels;
}

}  // namespace zarn::pdf
