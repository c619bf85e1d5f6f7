#include "render/src/png.h"

#include "core/src/inflate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zarn::render {
namespace png_test {

using Bytes = std::vector<std::uint8_t>;

struct Chunk {
    std::string type;
    Bytes data;
    bool crc_matches = false;
};

std::uint32_t u32_at(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
           bytes[at + 3];
}

// The chunks after the signature; a chunk running past the end fails the test.
std::vector<Chunk> read_chunks(const Bytes& file) {
    std::vector<Chunk> chunks;
    std::size_t at = 8;
    while (at < file.size()) {
        if (file.size() - at < 12) {
            ADD_FAILURE() << "chunk header past the end at " << at;
            break;
        }
        const std::uint32_t length = u32_at(file, at);
        if (file.size() - at - 12 < length) {
            ADD_FAILURE() << "chunk data past the end at " << at;
            break;
        }
        Chunk chunk;
        chunk.type.assign(file.begin() + at + 4, file.begin() + at + 8);
        chunk.data.assign(file.begin() + at + 8, file.begin() + at + 8 + length);
        const auto typed = std::span(file).subspan(at + 4, 4 + length);
        chunk.crc_matches = core::crc32(typed) == u32_at(file, at + 8 + length);
        chunks.push_back(std::move(chunk));
        at += 12 + length;
    }
    return chunks;
}

// Every row led by its filter byte 0, from the first width × height × 3 bytes.
Bytes filtered_rows(const RenderedPage& page) {
    Bytes rows;
    const std::size_t stride = std::size_t{page.width} * 3;
    for (std::size_t y = 0; y < page.height; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), page.pixels.begin() + y * stride, page.pixels.begin() + (y + 1) * stride);
    }
    return rows;
}

Bytes varied_pixels(std::size_t count) {
    Bytes out(count);
    std::uint32_t state = 99;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        // Runs of equal bytes broken by noise, as a page with text has.
        out[i] = (i / 97) % 3 == 0 ? static_cast<std::uint8_t>(state >> 24) : 0xFF;
    }
    return out;
}

TEST(EncodePng, OneWhitePixelByteForByte) {
    const Bytes file = encode_png(RenderedPage{{0xFF, 0xFF, 0xFF}, 1, 1});
    const Bytes head = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A,  // signature
        0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,  // IHDR, 13 bytes
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,  // 1 x 1
        0x08, 0x02, 0x00, 0x00, 0x00,                    // 8-bit RGB
        0x90, 0x77, 0x53, 0xDE,                          // its CRC
    };
    const Bytes iend = {0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    ASSERT_GT(file.size(), head.size() + 8 + iend.size());
    EXPECT_EQ(Bytes(file.begin(), file.begin() + head.size()), head);
    EXPECT_EQ(Bytes(file.end() - iend.size(), file.end()), iend);
    const auto chunks = read_chunks(file);
    ASSERT_EQ(chunks.size(), 3u);
    const Bytes& idat = chunks[1].data;
    ASSERT_GE(idat.size(), 6u);
    EXPECT_EQ(Bytes(idat.begin(), idat.begin() + 2), (Bytes{0x78, 0x01}));
    // The Adler-32 of the filtered data 00 FF FF FF.
    EXPECT_EQ(Bytes(idat.end() - 4, idat.end()), (Bytes{0x05, 0xFE, 0x02, 0xFE}));
}

// Whatever the size, the file is IHDR, one IDAT and IEND with correct CRCs,
// and the IDAT data is a zlib stream (header and Adler-32 checked by the
// decoder) of the rows, each led by filter byte 0.
TEST(EncodePng, OneIdatHoldingTheFilteredRows) {
    struct Case {
        const char* name;
        RenderedPage page;
    };
    const Case cases[] = {
        {"one black pixel", {{0, 0, 0}, 1, 1}},
        {"3 x 2 of distinct bytes", {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, 3, 2}},
        {"longer buffer: the tail is ignored", {{1, 2, 3, 4, 5, 6, 99, 99, 99}, 1, 2}},
        // Compressed data larger than the compressor's output piece.
        {"letter page at 72 dpi", {varied_pixels(612 * 792 * 3), 612, 792}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = encode_png(c.page);
        const auto chunks = read_chunks(file);
        ASSERT_EQ(chunks.size(), 3u);
        EXPECT_EQ(chunks[0].type, "IHDR");
        EXPECT_EQ(chunks[1].type, "IDAT");
        EXPECT_EQ(chunks[2].type, "IEND");
        for (const auto& chunk : chunks)
            EXPECT_TRUE(chunk.crc_matches) << chunk.type;
        ASSERT_EQ(chunks[0].data.size(), 13u);
        EXPECT_EQ(u32_at(chunks[0].data, 0), c.page.width);
        EXPECT_EQ(u32_at(chunks[0].data, 4), c.page.height);

        const Bytes& idat = chunks[1].data;
        ASSERT_GE(idat.size(), 2u);
        EXPECT_EQ(idat[0], 0x78);
        EXPECT_EQ(idat[1], 0x01);
        Bytes rows;
        const auto outcome = core::inflate_buffer(idat, core::DeflateWrapper::Zlib, 1 << 24, rows);
        EXPECT_EQ(outcome.end, core::InflateEnd::Finished);
        EXPECT_FALSE(outcome.checksum_ignored);
        EXPECT_EQ(rows.size(), std::size_t{c.page.height} * (1 + std::size_t{c.page.width} * 3));
        EXPECT_EQ(rows, filtered_rows(c.page));
    }
}

TEST(EncodePngDeathTest, ShortBufferStopsTheProgram) {
    const RenderedPage page{{1, 2, 3, 4, 5}, 2, 1};
    EXPECT_DEATH(encode_png(page), "pixel buffer too small: 5 < 6");
}

}  // namespace png_test
}  // namespace zarn::render
