#include "render/src/jpeg2000.h"

#include <openjpeg.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace zarn::render {

namespace {

// Largest decoded image accepted, in bytes of 8-bit output (colour and alpha
// channels). The library itself holds every component as 32-bit samples
// while decoding, so the samples of all components are held to the same
// count.
constexpr std::uint64_t max_decoded_bytes = 256ull << 20;

constexpr std::array<std::uint8_t, 12> jp2_signature = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                                        0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
constexpr std::array<std::uint8_t, 4> codestream_signature = {0xFF, 0x4F, 0xFF, 0x51};

bool starts_with(std::span<const std::uint8_t> data, std::span<const std::uint8_t> prefix) {
    return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

std::uint64_t read_be(std::span<const std::uint8_t> data, std::size_t at, std::size_t length) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < length; ++i)
        value = value << 8 | data[at + i];
    return value;
}

// The boxes directly inside `data`, calling `visit(type, contents)` for each
// until it returns true; false when none did or the boxes are damaged.
template <class Visit>
bool walk_boxes(std::span<const std::uint8_t> data, Visit visit) {
    std::size_t at = 0;
    while (data.size() - at >= 8) {
        std::uint64_t length = read_be(data, at, 4);
        const std::uint32_t type = static_cast<std::uint32_t>(read_be(data, at + 4, 4));
        std::size_t header = 8;
        if (length == 1) {
            if (data.size() - at < 16)
                return false;
            length = read_be(data, at + 8, 8);
            header = 16;
        } else if (length == 0) {
            length = data.size() - at;  // the box runs to the end
        }
        if (length < header || length > data.size() - at)
            return false;
        if (visit(type, data.subspan(at + header, static_cast<std::size_t>(length) - header)))
            return true;
        at += static_cast<std::size_t>(length);
    }
    return false;
}

// The number of channels that a palette box of the file's header expands
// its one index component into, or 0 when there is none. The library reads
// the palette while reading the header but applies it only while decoding,
// so the size limit needs it beforehand.
std::uint32_t palette_channels(std::span<const std::uint8_t> file) {
    constexpr std::uint32_t jp2h = 0x6A703268;  // 'jp2h'
    constexpr std::uint32_t pclr = 0x70636C72;  // 'pclr'
    std::uint32_t channels = 0;
    walk_boxes(file, [&](std::uint32_t type, std::span<const std::uint8_t> contents) {
        if (type != jp2h)
            return false;
        walk_boxes(contents, [&](std::uint32_t inner, std::span<const std::uint8_t> palette) {
            if (inner != pclr || palette.size() < 3)
                return false;
            channels = palette[2];  // after the two-byte entry count
            return true;
        });
        return true;
    });
    return channels;
}

// The library reads through these callbacks from a span it never owns.
struct MemoryReader {
    std::span<const std::uint8_t> data;
    std::size_t position = 0;
};

OPJ_SIZE_T read_memory(void* buffer, OPJ_SIZE_T count, void* user) {
    auto& reader = *static_cast<MemoryReader*>(user);
    const std::size_t left = reader.data.size() - reader.position;
    if (left == 0)
        return static_cast<OPJ_SIZE_T>(-1);  // the library's end-of-data value
    const std::size_t n = std::min<std::size_t>(count, left);
    std::memcpy(buffer, reader.data.data() + reader.position, n);
    reader.position += n;
    return n;
}

OPJ_OFF_T skip_memory(OPJ_OFF_T count, void* user) {
    auto& reader = *static_cast<MemoryReader*>(user);
    if (count < 0) {
        const auto back = static_cast<std::uint64_t>(-(count + 1)) + 1;
        if (back > reader.position)
            return -1;
        reader.position -= static_cast<std::size_t>(back);
        return count;
    }
    const std::size_t left = reader.data.size() - reader.position;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(count), left));
    if (n == 0 && count > 0)
        return -1;
    reader.position += n;
    return static_cast<OPJ_OFF_T>(n);
}

OPJ_BOOL seek_memory(OPJ_OFF_T offset, void* user) {
    auto& reader = *static_cast<MemoryReader*>(user);
    if (offset < 0 || static_cast<std::uint64_t>(offset) > reader.data.size())
        return OPJ_FALSE;
    reader.position = static_cast<std::size_t>(offset);
    return OPJ_TRUE;
}

// Damaged images are skipped without a word, so the library's messages go
// nowhere.
void ignore_message(const char*, void*) {}

struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

// How one component's samples become bytes: an offset makes signed samples
// unsigned; deeper samples lose their low bits, shallower ones are
// stretched to 0..255.
struct SampleScale {
    std::int64_t offset = 0;
    std::int64_t top = 255;  // the largest unsigned sample
    int shift = 0;

    std::uint8_t operator()(std::int32_t sample) const {
        const std::int64_t value = std::clamp<std::int64_t>(std::int64_t{sample} + offset, 0, top);
        if (top < 255)
            return static_cast<std::uint8_t>((value * 255 + top / 2) / top);
        return static_cast<std::uint8_t>(value >> shift);
    }
};

SampleScale scale_for(const opj_image_comp_t& component) {
    const int precision = static_cast<int>(std::clamp<OPJ_UINT32>(component.prec, 1, 31));
    SampleScale scale;
    scale.offset = component.sgnd ? std::int64_t{1} << (precision - 1) : 0;
    scale.top = (std::int64_t{1} << precision) - 1;
    scale.shift = std::max(precision - 8, 0);
    return scale;
}

// Writes component `component` into channel `channel` of the interleaved
// output. A component smaller than the image (subsampled chroma) is
// stretched by repeating its samples.
void place_component(const opj_image_comp_t& component, std::uint32_t width, std::uint32_t height,
                     std::size_t channel, std::size_t channels, std::vector<std::uint8_t>& out,
                     std::vector<std::uint32_t>& columns) {
    const SampleScale scale = scale_for(component);
    columns.resize(width);
    for (std::uint32_t x = 0; x < width; ++x)
        columns[x] = static_cast<std::uint32_t>(std::uint64_t{x} * component.w / width);
    std::uint8_t* target = out.data() + channel;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint64_t row = std::uint64_t{y} * component.h / height;
        const OPJ_INT32* source = component.data + row * component.w;
        for (std::uint32_t x = 0; x < width; ++x, target += channels)
            *target = scale(source[columns[x]]);
    }
}

std::uint8_t clamp_byte(std::int32_t value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// sYCC to RGB in place over the first three channels of every pixel, in
// 16.16 fixed point.
void sycc_to_rgb(std::vector<std::uint8_t>& samples, std::size_t channels) {
    for (std::size_t at = 0; at + 2 < samples.size(); at += channels) {
        const std::int32_t y = samples[at] << 16;
        const std::int32_t cb = samples[at + 1] - 128;
        const std::int32_t cr = samples[at + 2] - 128;
        constexpr std::int32_t half = 1 << 15;
        samples[at] = clamp_byte((y + 91881 * cr + half) >> 16);
        samples[at + 1] = clamp_byte((y - 22554 * cb - 46802 * cr + half) >> 16);
        samples[at + 2] = clamp_byte((y + 116130 * cb + half) >> 16);
    }
}

}  // namespace

std::optional<Jpeg2000Image> decode_jpeg2000(std::span<const std::uint8_t> data) {
    OPJ_CODEC_FORMAT format = OPJ_CODEC_UNKNOWN;
    if (starts_with(data, jp2_signature))
        format = OPJ_CODEC_JP2;
    else if (starts_with(data, codestream_signature))
        format = OPJ_CODEC_J2K;
    else
        return std::nullopt;

    std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_decompress(format));
    if (!codec)
        return std::nullopt;
    opj_set_info_handler(codec.get(), ignore_message, nullptr);
    opj_set_warning_handler(codec.get(), ignore_message, nullptr);
    opj_set_error_handler(codec.get(), ignore_message, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        return std::nullopt;

    MemoryReader reader{data, 0};
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(64 * 1024, OPJ_TRUE));
    if (!stream)
        return std::nullopt;
    opj_stream_set_user_data(stream.get(), &reader, nullptr);
    opj_stream_set_user_data_length(stream.get(), data.size());
    opj_stream_set_read_function(stream.get(), read_memory);
    opj_stream_set_skip_function(stream.get(), skip_memory);
    opj_stream_set_seek_function(stream.get(), seek_memory);

    opj_image_t* header = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &header)) {
        opj_image_destroy(header);
        return std::nullopt;
    }
    std::unique_ptr<opj_image_t, ImageDeleter> image(header);
    if (image->numcomps == 0 || !image->comps)
        return std::nullopt;

    // Before decoding, the largest size decoding can give: every component
    // (or palette channel) at the size of the largest one.
    std::uint64_t samples = 0;
    std::uint64_t largest = 0;
    for (OPJ_UINT32 i = 0; i < image->numcomps; ++i) {
        const std::uint64_t count = std::uint64_t{image->comps[i].w} * image->comps[i].h;
        samples += count;
        largest = std::max(largest, count);
        if (samples > max_decoded_bytes)
            return std::nullopt;
    }
    const std::uint64_t palette = format == OPJ_CODEC_JP2 ? palette_channels(data) : 0;
    if (largest == 0 || largest * (image->numcomps + palette) > max_decoded_bytes)
        return std::nullopt;

    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        return std::nullopt;

    // The image is as large as its largest component; smaller ones are
    // subsampled and stretched to it. Channel definitions and palettes are
    // applied by decoding, so the components are counted only now.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    for (OPJ_UINT32 i = 0; i < image->numcomps; ++i) {
        const opj_image_comp_t& component = image->comps[i];
        if (!component.data || component.w == 0 || component.h == 0)
            return std::nullopt;
        width = std::max(width, component.w);
        height = std::max(height, component.h);
    }
    // Colour channels in their order, then at most one alpha channel; a
    // second alpha channel is not kept.
    std::vector<OPJ_UINT32> colour;
    std::optional<OPJ_UINT32> alpha;
    for (OPJ_UINT32 i = 0; i < image->numcomps; ++i) {
        if (image->comps[i].alpha == 0)
            colour.push_back(i);
        else if (!alpha)
            alpha = i;
    }
    if (colour.empty())
        return std::nullopt;
    const std::size_t channels = colour.size() + (alpha ? 1 : 0);
    const std::uint64_t output_bytes = std::uint64_t{width} * height * channels;
    if (output_bytes > max_decoded_bytes)
        return std::nullopt;

    Jpeg2000Image out;
    out.width = width;
    out.height = height;
    out.channels = static_cast<std::uint32_t>(colour.size());
    out.has_alpha = alpha.has_value();
    out.samples.resize(static_cast<std::size_t>(output_bytes));
    std::vector<std::uint32_t> columns;
    for (std::size_t c = 0; c < colour.size(); ++c)
        place_component(image->comps[colour[c]], width, height, c, channels, out.samples, columns);
    if (alpha)
        place_component(image->comps[*alpha], width, height, colour.size(), channels, out.samples, columns);

    switch (image->color_space) {
    case OPJ_CLRSPC_GRAY:
        out.kind = colour.size() == 1 ? Jpeg2000ColorKind::Gray : Jpeg2000ColorKind::Other;
        break;
    case OPJ_CLRSPC_SRGB:
        out.kind = colour.size() == 3 ? Jpeg2000ColorKind::Rgb : Jpeg2000ColorKind::Other;
        break;
    case OPJ_CLRSPC_SYCC:
        out.kind = colour.size() == 3 ? Jpeg2000ColorKind::Rgb : Jpeg2000ColorKind::Other;
        if (out.kind == Jpeg2000ColorKind::Rgb)
            sycc_to_rgb(out.samples, channels);
        break;
    case OPJ_CLRSPC_CMYK:
        out.kind = colour.size() == 4 ? Jpeg2000ColorKind::Cmyk : Jpeg2000ColorKind::Other;
        break;
    case OPJ_CLRSPC_UNKNOWN:
    case OPJ_CLRSPC_UNSPECIFIED:
    case OPJ_CLRSPC_EYCC:
        // A bare codestream names no colour space, nor does a file that
        // carries an ICC profile instead; the channel count has to serve.
        out.kind = Jpeg2000ColorKind::Other;
        break;
    }
    return out;
}

}  // namespace zarn::render
