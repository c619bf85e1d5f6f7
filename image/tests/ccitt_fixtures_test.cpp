#include "image/src/ccitt.h"

#include "image/tests/crc32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace zarn::image {
namespace {

// Streams encoded by an independent encoder and checked by an independent
// decoder; make_fixtures.py beside them says how.
const std::string fixture_dir = std::string(ZARN_SOURCE_DIR) + "/image/tests/data/ccitt/";

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A binary PBM as written by make_fixtures.py ("P4\nW H\n", no comments)
// turned into one byte per pixel, 0x00 black and 0xFF white.
std::vector<std::uint8_t> read_pbm_pixels(const std::string& path, std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> file = read_file(path);
    std::string header = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    if (file.size() < header.size() || !std::equal(header.begin(), header.end(), file.begin()))
        return {};
    std::size_t stride = (width + 7) / 8;
    if (file.size() != header.size() + stride * height)
        return {};
    std::vector<std::uint8_t> pixels(std::size_t{width} * height);
    std::uint8_t* out = pixels.data();
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = file.data() + header.size() + y * stride;
        for (std::uint32_t x = 0; x < width; ++x)
            *out++ = ((row[x / 8] >> (7 - x % 8)) & 1) ? 0x00 : 0xFF;
    }
    return pixels;
}

struct Fixture {
    std::string stream;
    std::int64_t k = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string expected;  // a PBM file name, or "crc32=" and eight hex digits
};

std::vector<Fixture> read_manifest() {
    std::vector<Fixture> fixtures;
    std::ifstream in(fixture_dir + "expected.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Fixture f;
        fields >> f.stream >> f.k >> f.width >> f.height >> f.expected;
        fixtures.push_back(f);
    }
    return fixtures;
}

// The first differing pixel, to say where a decode went wrong.
std::string first_difference(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want,
                             std::uint32_t width) {
    std::size_t n = std::min(got.size(), want.size());
    for (std::size_t i = 0; i < n; ++i)
        if (got[i] != want[i])
            return "first difference at x=" + std::to_string(i % width) + " y=" + std::to_string(i / width);
    return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
}

TEST(DecodeCcittFixtures, EveryStreamDecodesToItsBitmap) {
    std::vector<Fixture> fixtures = read_manifest();
    ASSERT_FALSE(fixtures.empty()) << "no manifest in " << fixture_dir;
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.stream);
        std::vector<std::uint8_t> data = read_file(fixture_dir + f.stream);
        ASSERT_FALSE(data.empty());
        auto decoded = decode_ccitt(data, f.width, f.height, f.k, false);
        ASSERT_TRUE(decoded.has_value());
        ASSERT_EQ(decoded->size(), std::size_t{f.width} * f.height);
        if (f.expected.rfind("crc32=", 0) == 0) {
            char hex[9];
            std::snprintf(hex, sizeof hex, "%08x", testing::crc32(*decoded));
            EXPECT_EQ(hex, f.expected.substr(6));
        } else {
            std::vector<std::uint8_t> want = read_pbm_pixels(fixture_dir + f.expected, f.width, f.height);
            ASSERT_FALSE(want.empty()) << "bad PBM " << f.expected;
            EXPECT_TRUE(*decoded == want) << first_difference(*decoded, want, f.width);
        }
    }
}

TEST(DecodeCcittFixtures, RowCountUnknownOrDataCut) {
    for (const Fixture& f : read_manifest()) {
        SCOPED_TRACE(f.stream);
        std::vector<std::uint8_t> data = read_file(fixture_dir + f.stream);
        std::vector<std::uint8_t> whole = 
            decode_ccitt(data, f.width, f.height, f.k, false).value_or(std::vector<std::uint8_t>{});
        ASSERT_EQ(whole.size(), std::size_t{f.width} * f.height);

        // Without a row count the filter chain asks for up to 65,536 rows.
        // Group 4 streams end with an end-of-facsimile-block code, which stops
        // the decode after one more, white, row; one-dimensional streams have
        // no end marker and run into the zero bits past the data.
        auto open_ended = decode_ccitt(data, f.width, 65536, f.k, false);
        if (f.k < 0) {
            ASSERT_TRUE(open_ended.has_value());
            ASSERT_EQ(open_ended->size(), whole.size() + f.width);
            EXPECT_TRUE(std::equal(whole.begin(), whole.end(), open_ended->begin()));
            EXPECT_TRUE(std::all_of(open_ended->begin() + whole.size(), open_ended->end(),
                                    [](std::uint8_t b) { return b == 0xFF; }));
        } else {
            EXPECT_FALSE(open_ended.has_value());
        }

        // Half the data cannot hold every row.
        data.resize(data.size() / 2);
        EXPECT_FALSE(decode_ccitt(data, f.width, f.height, f.k, false).has_value());
    }
}

}  // namespace
}  // namespace zarn::image
