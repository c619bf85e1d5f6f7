#include "render/src/jpeg.h"

// jpeglib.h expects size_t and FILE to be declared before it.
#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace zarn::render {

namespace {

// Largest decoded image accepted: width × height × components bytes.
constexpr std::uint64_t max_decoded_bytes = 256ull << 20;

// A progressive file may hold any number of scans, each of which makes the
// library walk the whole coefficient buffer again; real files use a dozen
// or so.
constexpr int max_scans = 500;

// The working memory the library may take for its whole-image buffers
// (progressive and multi-scan files): twice the largest output, since a
// coefficient takes two bytes.
constexpr long max_working_memory = 2 * static_cast<long>(max_decoded_bytes);

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void jump_out(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// The library's warnings (corrupt data it worked around) and messages go
// nowhere: a damaged image is drawn as well as it decodes, or skipped.
void ignore_message(j_common_ptr, int) {}
void ignore_output(j_common_ptr) {}

void limit_scans(j_common_ptr info) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > max_scans)
        jump_out(info);
}

// One decompressor over a byte span. The library's state lives in the
// members and is released by the destructor, whatever stage the decoding
// reached; the functions that can jump out take it by reference, so no
// object with a destructor is ever skipped by the jump.
struct Decompressor {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    jpeg_progress_mgr progress{};
    bool created = false;

    Decompressor() {
        info.err = jpeg_std_error(&errors.base);
        errors.base.error_exit = jump_out;
        errors.base.emit_message = ignore_message;
        errors.base.output_message = ignore_output;
        progress.progress_monitor = limit_scans;
    }
    ~Decompressor() {
        if (created)
            jpeg_destroy_decompress(&info);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

struct Layout {
    JpegPixelFormat format;
    J_COLOR_SPACE output;
    int components;
};

// The output colour space for the file's own: luminance-chroma becomes RGB,
// YCCK becomes CMYK. Two-component and other unusual spaces are not drawn.
std::optional<Layout> layout_for(J_COLOR_SPACE stored) {
    switch (stored) {
    case JCS_GRAYSCALE:
        return Layout{JpegPixelFormat::Gray8, JCS_GRAYSCALE, 1};
    case JCS_RGB:
    case JCS_YCbCr:
        return Layout{JpegPixelFormat::Rgb8, JCS_RGB, 3};
    case JCS_CMYK:
    case JCS_YCCK:
        return Layout{JpegPixelFormat::Cmyk8, JCS_CMYK, 4};
    default:
        return std::nullopt;
    }
}

// Reads the header; false when it is damaged or not JPEG. The library takes
// only 8-bit samples, so 12-bit files fail here and Gray16 never occurs.
bool read_header(Decompressor& decompressor, std::span<const std::uint8_t> data) {
    if (data.empty())
        return false;
    if (setjmp(decompressor.errors.jump))
        return false;
    jpeg_create_decompress(&decompressor.info);
    decompressor.created = true;
    decompressor.info.mem->max_memory_to_use = max_working_memory;
    decompressor.info.progress = &decompressor.progress;
    jpeg_mem_src(&decompressor.info, data.data(), static_cast<unsigned long>(data.size()));
    return jpeg_read_header(&decompressor.info, TRUE) == JPEG_HEADER_OK;
}

std::optional<JpegInfo> info_of(const jpeg_decompress_struct& info) {
    auto layout = layout_for(info.jpeg_color_space);
    if (!layout || info.image_width == 0 || info.image_height == 0)
        return std::nullopt;
    return JpegInfo{info.image_width, info.image_height, layout->format};
}

// Decodes into `out`; false on an error the library could not work around.
// Data that ends inside the scan is not one: the library fills the missing
// rows, as viewers show such files.
bool decode_into(Decompressor& decompressor, const Layout& layout, std::vector<std::uint8_t>& out) {
    jpeg_decompress_struct& info = decompressor.info;
    if (setjmp(decompressor.errors.jump))
        return false;
    info.out_color_space = layout.output;
    jpeg_start_decompress(&info);
    const std::size_t stride = std::size_t{info.output_width} * static_cast<std::size_t>(layout.components);
    out.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.data() + std::size_t{info.output_scanline} * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

std::optional<JpegInfo> jpeg_info(std::span<const std::uint8_t> data) {
    Decompressor decompressor;
    if (!read_header(decompressor, data))
        return std::nullopt;
    return info_of(decompressor.info);
}

std::optional<std::vector<std::uint8_t>> jpeg_decode(std::span<const std::uint8_t> data) {
    Decompressor decompressor;
    if (!read_header(decompressor, data))
        return std::nullopt;
    const auto info = info_of(decompressor.info);
    if (!info)
        return std::nullopt;
    const auto layout = layout_for(decompressor.info.jpeg_color_space);
    const std::uint64_t bytes =
        std::uint64_t{info->width} * info->height * static_cast<std::uint64_t>(layout->components);
    if (bytes > max_decoded_bytes)
        return std::nullopt;
    std::vector<std::uint8_t> out;
    if (!decode_into(decompressor, *layout, out))
        return std::nullopt;
    // CMYK is handed on as Adobe applications store it, inverted (255 is no
    // ink), which the painters expect. A file without the Adobe marker
    // stores plain CMYK; inverting it gives the painters the same colours
    // that a reader taking the bytes as they stand would show.
    if (layout->format == JpegPixelFormat::Cmyk8 && !decompressor.info.saw_Adobe_marker) {
        for (auto& byte : out)
            byte = static_cast<std::uint8_t>(255 - byte);
    }
    return out;
}

}  // namespace zarn::render
