/*
 * Brings image assets to interleaved 8-bit samples by two paths. Compressed assets go through
 * ImageDecodeCache::decoded, which on a miss runs the matching decoder and passes its samples to
 * image_from_jpeg or image_from_jpeg2000; both end in whole_image, which turns short results away.
 * Raw assets need a component count first, which raw_components can supply, and raw_image then
 * unpacks them if necessary and makes the same size check. The colour-space name matters only for
 * counting components; no colour conversion here depends on it.
 */
#include "render/src/image_decode.h"

#include "core/src/checked.h"
#include "render/src/limits.h"

#include <algorithm>

namespace zarn::render {

namespace {

// An absent name is neither grey nor CMYK, and the match is exact, case included. The cache key
// relies on the same two tests as jpeg2000_components.
bool is_grey_name(const std::optional<std::string>& color_space) {
    return color_space && (*color_space == "DeviceGray" || *color_space == "CalGray");
}

bool is_cmyk_name(const std::optional<std::string>& color_space) {
    return color_space && *color_space == "DeviceCMYK";
}

// width × height × components, or none on overflow.
std::optional<std::uint64_t> sample_count(std::uint32_t width, std::uint32_t height, std::uint32_t components) {
    auto pixels = core::checked_mul(width, height);
    if (!pixels)
        return std::nullopt;
    return core::checked_mul(*pixels, components);
}

// Surplus samples are accepted and kept; only a shortage is refused. Readers can therefore index
// any pixel inside width × height without a check of their own.
std::optional<DecodedImage> whole_image(std::uint32_t width, std::uint32_t height, std::uint32_t components,
                                        std::vector<std::uint8_t> samples) {
    if (width == 0 || height == 0)
        return std::nullopt;
    auto needed = sample_count(width, height, components);
    if (!needed || samples.size() < *needed)
        return std::nullopt;
    return DecodedImage{width, height, components, std::move(samples)};
}

std::uint32_t jpeg2000_components(const Jpeg2000Image& image, const std::optional<std::string>& color_space) {
    // The colour kind found in the image itself outranks the placement's name, which is consulted
    // only for Other.
    switch (image.kind) {
    case Jpeg2000ColorKind::Gray:
        return 1;
    case Jpeg2000ColorKind::Rgb:
        return 3;
    case Jpeg2000ColorKind::Cmyk:
        return 4;
    case Jpeg2000ColorKind::Other:
        break;
    }
    if (image.channels == 1 || image.channels == 3 || image.channels == 4)
        return image.channels;
    if (is_grey_name(color_space))
        return 1;
    if (is_cmyk_name(color_space))
        return 4;
    if (image.channels == 0)
        return 1;
    // Reached with 2 channels or more than 4 and no helpful name: 2 stays 2, 6 becomes 4.
    return std::min<std::uint32_t>(image.channels, 4);
}

// Cache keys: the asset's position and the kind of colour-space name, which
// is all of the placement a decoded image depends on.
enum class NameKind : std::uint64_t { Grey, Cmyk, Other };

// The factor 3 is the number of NameKind values, so keys of neighbouring assets cannot meet: asset
// 2 takes 6, 7 and 8, asset 3 starts at 9. Another kind would need a larger factor.
std::uint64_t cache_key(std::uint64_t asset_index, NameKind kind) {
    return asset_index * 3 + std::uint64_t(kind);
}

std::optional<DecodedImage> decode_asset(const core::ImageAsset& asset,
                                         const std::optional<std::string>& color_space) {
    if (asset.filter == core::ImageFormat::Jpeg) {
        // The decoded samples are bare bytes; their size and pixel format come from this separate
        // call.
        auto info = jpeg_info(asset.data);
        if (!info)
            return std::nullopt;
        auto samples = jpeg_decode(asset.data);
        if (!samples)
            return std::nullopt;
        return image_from_jpeg(*info, std::move(*samples));
    }
    if (asset.filter == core::ImageFormat::Jpeg2000) {
        auto image = decode_jpeg2000(asset.data);
        if (!image)
            return std::nullopt;
        return image_from_jpeg2000(std::move(*image), color_space);
    }
    return std::nullopt;
}

}  // namespace

std::uint32_t raw_components(const std::optional<std::string>& color_space) {
    if (is_grey_name(color_space))
        return 1;
    if (is_cmyk_name(color_space))
        return 4;
    return 3;
}

std::uint32_t raw_components(const core::ImageAsset& asset, std::uint32_t width, std::uint32_t height,
                             const std::optional<std::string>& color_space) {
    if (!color_space || *color_space != "ICCBased")
        return raw_components(color_space);
    // An ICC profile may describe 1, 3 or 4 channels and the name does not
    // say which; the samples' size does. RGB stays the guess when no count
    // fits (short or damaged data).
    const std::uint64_t bits = needs_unpacking(asset.bits_per_component) ? asset.bits_per_component : 8;
    // The order settles ties that row padding causes. At 1 bit and width 2, the counts 3, 1 and 4
    // give rows of 6, 2 and 8 bits, all one byte, so 3 wins.
    for (std::uint32_t components : {3u, 1u, 4u}) {
        // Rows are padded to whole bytes. For 10 × 2 pixels at 1 bit, three components need 4
        // bytes a row and 8 in all, one needs 2 and 4, so an asset of 4 bytes is taken as grey.
        // The row product fits 64 bits; only the multiplication by the height can overflow.
        const std::uint64_t row_bits = std::uint64_t(width) * components * bits;
        const auto size = core::checked_mul((row_bits + 7) / 8, std::uint64_t(height));
        if (size && *size == asset.data.size())
            return components;
    }
    return 3;
}

std::optional<DecodedImage> image_from_jpeg(const JpegInfo& info, std::vector<std::uint8_t> samples) {
    switch (info.format) {
    case JpegPixelFormat::Gray8:
        return whole_image(info.width, info.height, 1, std::move(samples));
    case JpegPixelFormat::Rgb8:
        return whole_image(info.width, info.height, 3, std::move(samples));
    case JpegPixelFormat::Gray16: {
        std::vector<std::uint8_t> grey(samples.size() / 2);
        for (std::size_t i = 0; i < grey.size(); ++i)
            grey[i] = samples[2 * i];
        return whole_image(info.width, info.height, 1, std::move(grey));
    }
    case JpegPixelFormat::Cmyk8: {
        // The samples are stored inverted, as CMYK JPEGs of this kind are
        // written: ink c + k − 255 is the remaining light of the channel.
        std::vector<std::uint8_t> rgb(samples.size() / 4 * 3);
        // The output size bounds the loop, and it counts whole groups of four only, so a cut-off
        // last pixel is never read.
        for (std::size_t i = 0, o = 0; o < rgb.size(); i += 4, o += 3) {
            const int k = samples[i + 3];
            // The sum is made in int so that it can go below zero before the clamp: 200 with k 100
            // gives 45, while 100 with k 100 gives −55 and is stored as 0.
            rgb[o] = std::uint8_t(std::max(samples[i] + k - 255, 0));
            rgb[o + 1] = std::uint8_t(std::max(samples[i + 1] + k - 255, 0));
            rgb[o + 2] = std::uint8_t(std::max(samples[i + 2] + k - 255, 0));
        }
        return whole_image(info.width, info.height, 3, std::move(rgb));
    }
    }
    return std::nullopt;
}

std::optional<DecodedImage> image_from_jpeg2000(Jpeg2000Image image, const std::optional<std::string>& color_space) {
    if (image.width == 0 || image.height == 0)
        return std::nullopt;
    const std::uint32_t components = jpeg2000_components(image, color_space);
    std::vector<std::uint8_t> samples = std::move(image.samples);
    if (image.has_alpha) {
        // Keep the first `components` bytes of every group of components + 1.
        const std::size_t group = components + 1;
        // Compacting in place works because the write position never passes the read position.
        // With RGB and alpha, bytes 0 to 2 stay and bytes 4 to 6 move to 3 to 5.
        std::size_t kept = 0;
        for (std::size_t i = 0; i + group <= samples.size(); i += group) {
            for (std::size_t c = 0; c < components; ++c)
                samples[kept++] = samples[i + c];
        }
        samples.resize(kept);
    }
    return whole_image(image.width, image.height, components, std::move(samples));
}

// The widths below 16 must divide 8 evenly, since unpack_samples counts whole samples per byte.
bool needs_unpacking(std::uint8_t bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 16; }

std::vector<std::uint8_t> unpack_samples(std::span<const std::uint8_t> packed, std::uint64_t row_samples,
                                         std::uint64_t rows, std::uint8_t bits) {
    if (!needs_unpacking(bits))
        return {packed.begin(), packed.end()};
    auto row_bits = core::checked_mul(row_samples, bits);
    // Empty rows must be turned away here, because the row size is a divisor below.
    if (!row_bits || row_samples == 0 || rows == 0)
        return {};
    // Dividing first avoids the overflow that adding 7 could cause near the top of the range. Ten
    // 1-bit samples take 2 bytes.
    const std::uint64_t row_bytes = *row_bits / 8 + (*row_bits % 8 != 0);
    const std::uint64_t whole_rows = std::min<std::uint64_t>(rows, packed.size() / row_bytes);
    // Bytes left over after the last whole row still yield their samples, unless all the rows
    // asked for are already present.
    const bool partial_row = whole_rows < rows && packed.size() % row_bytes != 0;
    // Bounded by the packed bytes, not by the declared size.
    const std::uint64_t declared = core::checked_mul(rows, row_samples).value_or(UINT64_MAX);
    std::vector<std::uint8_t> out;
    out.reserve(std::min<std::uint64_t>(declared, packed.size() * 8 / bits));

    const std::uint8_t* p = packed.data();
    const std::uint64_t total_rows = whole_rows + (partial_row ? 1 : 0);
    for (std::uint64_t r = 0; r < total_rows; ++r) {
        const std::uint8_t* row = p + r * row_bytes;
        const std::uint64_t available = std::min<std::uint64_t>(row_bytes, packed.size() - r * row_bytes);
        if (bits == 16) {
            const std::uint64_t count = std::min<std::uint64_t>(row_samples, available / 2);
            for (std::uint64_t s = 0; s < count; ++s)
                out.push_back(row[2 * s]);
            continue;
        }
        const unsigned per_byte = 8 / bits;
        const unsigned mask = (1u << bits) - 1;
        const unsigned scale = 255 / mask;
        // Stopping at row_samples keeps the padding bits at the end of a row out of the result.
        const std::uint64_t count = std::min<std::uint64_t>(row_samples, available * per_byte);
        for (std::uint64_t s = 0; s < count; ++s) {
            const unsigned byte = row[s / per_byte];
            // The first sample sits in the highest bits. At 2 bits, sample 1 has shift 4, so byte
            // 0x20 gives 2, and the scale of 85 makes it 170.
            const unsigned shift = 8 - bits * (unsigned(s % per_byte) + 1);
            out.push_back(std::uint8_t(((byte >> shift) & mask) * scale));
        }
    }
    return out;
}

std::optional<ImageView> raw_image(const core::ImageAsset& asset, std::uint32_t width, std::uint32_t height,
                                   std::uint32_t components, std::vector<std::uint8_t>& scratch) {
    if (width == 0 || height == 0)
        return std::nullopt;
    auto needed = sample_count(width, height, components);
    if (!needed)
        return std::nullopt;
    std::span<const std::uint8_t> samples = asset.data;
    if (needs_unpacking(asset.bits_per_component)) {
        // A row is counted in samples, not pixels, so that padding falls only at the end of a
        // whole pixel row.
        scratch = unpack_samples(asset.data, std::uint64_t(width) * components, height, asset.bits_per_component);
        samples = scratch;
    }
    if (samples.size() < *needed)
        return std::nullopt;
    // For 8-bit data the view borrows the asset's bytes, otherwise those of scratch. Whichever it
    // is must outlive the view and stay unchanged while it is in use.
    return ImageView{width, height, components, samples};
}

// The key holds the index and not the contents, so one cache must serve a single list of assets.
const DecodedImage* ImageDecodeCache::decoded(std::uint64_t asset_index, const core::ImageAsset& asset,
                                              const std::optional<std::string>& color_space) {
    if (asset.filter != core::ImageFormat::Jpeg && asset.filter != core::ImageFormat::Jpeg2000)
        return nullptr;
    // A JPEG decodes the same whatever the placement names.
    NameKind kind = NameKind::Other;
    if (asset.filter == core::ImageFormat::Jpeg2000)
        kind = is_grey_name(color_space)   ? NameKind::Grey
               : is_cmyk_name(color_space) ? NameKind::Cmyk
                                           : NameKind::Other;
    const std::uint64_t key = cache_key(asset_index, kind);
    // A failed decode is stored as an empty entry, so it is found here and not tried again.
    if (auto found = m_entries.find(key); found != m_entries.end())
        return found->second ? &*found->second : nullptr;

    std::optional<DecodedImage> image = decode_asset(asset, color_space);
    // The size has to be read before the image is moved into the map.
    const std::uint64_t bytes = image ? image->samples.size() : 0;
    // The whole cache is dropped rather than single entries, which is why an earlier pointer may
    // dangle after a call. The new image is stored even if it exceeds the limit by itself.
    if (m_bytes + bytes > limits::max_cached_image_bytes) {
        m_entries.clear();
        m_bytes = 0;
    }
    m_bytes += bytes;
    auto& entry = m_entries[key] = std::move(image);
    return entry ? &*entry : nullptr;
}

}  // namespace zarn::render
