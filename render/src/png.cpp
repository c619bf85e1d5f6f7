#include "render/src/png.h"

#include "core/src/checked.h"
#include "core/src/format.h"
#include "core/src/inflate.h"

#include <unistd.h>

#include <array>
#include <cstdlib>

namespace zarn::render {

namespace {

constexpr std::array<std::uint8_t, 8> png_signature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// The zlib header for deflate with a 32 KiB window at the fastest level and
// no preset dictionary; 0x7801 is a multiple of 31 as the format requires.
constexpr std::array<std::uint8_t, 2> zlib_header = {0x78, 0x01};

constexpr std::array<std::uint8_t, 1> filter_none = {0};

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 24));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void patch_u32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    out[at] = static_cast<std::uint8_t>(value >> 24);
    out[at + 1] = static_cast<std::uint8_t>(value >> 16);
    out[at + 2] = static_cast<std::uint8_t>(value >> 8);
    out[at + 3] = static_cast<std::uint8_t>(value);
}

std::span<const std::uint8_t> type_bytes(std::string_view type) {
    return {reinterpret_cast<const std::uint8_t*>(type.data()), type.size()};
}

[[noreturn]] void stop(const std::string& text) {
    // The renderer hands over the buffer it allocated for the same size, so
    // no input can get here; a caller that does has a bug worth stopping for.
    const std::string line = text + "\n";
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    std::abort();
}

}  // namespace

void write_png_chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data) {
    const auto type_span = type_bytes(type);
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), type_span.begin(), type_span.end());
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, core::crc32(data, core::crc32(type_span)));
}

std::vector<std::uint8_t> encode_png(const RenderedPage& page) {
    // width × 3 always fits in 64 bits; the product with the height may not.
    const std::uint64_t row_bytes = std::uint64_t{page.width} * 3;
    const auto required = core::checked_mul(row_bytes, page.height);
    if (!required)
        stop(core::format("pixel buffer too small: {} < {} x {}", page.pixels.size(), row_bytes, page.height));
    if (page.pixels.size() < *required)
        stop(core::format("pixel buffer too small: {} < {}", page.pixels.size(), *required));

    auto created = core::Deflater::create(core::DeflateWrapper::Raw, 1);
    if (!created.ok())
        stop(core::format("png compression failed: {}", created.error().message()));
    core::Deflater deflater = std::move(created).value();

    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(*required / 2) + 64);
    out.insert(out.end(), png_signature.begin(), png_signature.end());
    const std::array<std::uint8_t, 13> header = {
        static_cast<std::uint8_t>(page.width >> 24),  static_cast<std::uint8_t>(page.width >> 16),
        static_cast<std::uint8_t>(page.width >> 8),   static_cast<std::uint8_t>(page.width),
        static_cast<std::uint8_t>(page.height >> 24), static_cast<std::uint8_t>(page.height >> 16),
        static_cast<std::uint8_t>(page.height >> 8),  static_cast<std::uint8_t>(page.height),
        8,  // bits per sample
        2,  // truecolour, no alpha
        0,  // deflate
        0,  // the one filter set
        0,  // not interlaced
    };
    write_png_chunk(out, "IHDR", header);

    // The IDAT chunk is written in place: its length is patched in once the
    // compressed rows are known, and the CRC runs over what was appended.
    const std::size_t length_at = out.size();
    put_u32(out, 0);
    const std::size_t type_at = out.size();
    const auto idat = type_bytes("IDAT");
    out.insert(out.end(), idat.begin(), idat.end());
    out.insert(out.end(), zlib_header.begin(), zlib_header.end());
    const std::size_t row_size = static_cast<std::size_t>(row_bytes);
    const std::uint8_t* row = page.pixels.data();
    std::uint32_t adler = core::adler32({});
    for (std::uint32_t y = 0; y < page.height; ++y, row += row_size) {
        const std::span<const std::uint8_t> pixels(row, row_size);
        deflater.write(filter_none, out);
        deflater.write(pixels, out);
        adler = core::adler32(pixels, core::adler32(filter_none, adler));
    }
    deflater.finish(out);
    put_u32(out, adler);
    const std::size_t data_length = out.size() - type_at - 4;
    // A chunk length is at most 2^31 - 1; the largest page the renderer
    // makes compresses to far less.
    if (data_length > 0x7FFF'FFFFu)
        stop(core::format("png image data of {} bytes exceeds one chunk", data_length));
    patch_u32(out, length_at, static_cast<std::uint32_t>(data_length));
    put_u32(out, core::crc32(std::span(out).subspan(type_at)));

    write_png_chunk(out, "IEND", {});
    return out;
}

}  // namespace zarn::render
