#include "image/src/ccitt.h"

#include "core/src/inflate.h"
#include "image/tests/fixture_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace zarn::image {
namespace ccitt_fixtures_test {

// Streams encoded by an independent encoder and checked by an independent
// decoder; make_fixtures.py beside them says how.
const std::string fixture_dir = std::string(ZARN_SOURCE_DIR) + "/image/tests/data/ccitt/";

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

TEST(DecodeCcittFixtures, EveryStreamDecodesToItsBitmap) {
    std::vector<Fixture> fixtures = read_manifest();
    ASSERT_FALSE(fixtures.empty()) << "no manifest in " << fixture_dir;
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.stream);
        std::vector<std::uint8_t> data = testing::read_file(fixture_dir + f.stream);
        ASSERT_FALSE(data.empty());
        auto decoded = decode_ccitt(data, f.width, f.height, f.k, false);
        ASSERT_TRUE(decoded.has_value());
        ASSERT_EQ(decoded->size(), std::size_t{f.width} * f.height);
        if (f.expected.rfind("crc32=", 0) == 0) {
            char hex[9];
            std::snprintf(hex, sizeof hex, "%08x", core::crc32(*decoded));
            EXPECT_EQ(hex, f.expected.substr(6));
        } else {
            auto want = testing::read_pbm(fixture_dir + f.expected);
            ASSERT_TRUE(want && want->width == f.width && want->height == f.height) << "bad PBM " << f.expected;
            EXPECT_TRUE(*decoded == want->pixels) << testing::first_difference(*decoded, want->pixels, f.width);
        }
    }
}

TEST(DecodeCcittFixtures, RowCountUnknownOrDataCut) {
    for (const Fixture& f : read_manifest()) {
        SCOPED_TRACE(f.stream);
        std::vector<std::uint8_t> data = testing::read_file(fixture_dir + f.stream);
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

}  // namespace ccitt_fixtures_test
}  // namespace zarn::image
