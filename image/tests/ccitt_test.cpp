/*
 * Checks decode_ccitt on small streams written as bit strings, with the expected images drawn as
 * rows of '.' and 'X'. Tables of DecodeCase go through check_decodes, which packs the bits,
 * decodes them and compares the two images as printed rows. A negative k selects two-dimensional
 * coding, while zero and positive k both read plain one-dimensional runs. The remaining tests
 * cover inverted output, streams that must fail, and the output size for tiny or damaged data.
 */
#include "image/src/ccitt.h"

#include "image/tests/bit_string.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace zarn::image {
namespace ccitt_test {

using testing::bit_bytes;
using testing::pixel_rows;

// Two EOL codes in a row, each eleven zeros and a one; bit_bytes drops the space.
constexpr std::string_view eofb = "000000000001 000000000001";

// Takes a vector of strings, so rows built at run time, such as std::string(194, '.') + "XXX...",
// can be used.
std::vector<std::uint8_t> pixels(const std::vector<std::string>& rows) {
    std::vector<std::uint8_t> bytes;
    for (const std::string& row : rows)
        for (char c : row)
            bytes.push_back(c == 'X' ? 0x00 : 0xFF);
    return bytes;
}

// rows is the count asked of the decoder; expected may hold fewer rows when an end of block comes
// first.
struct DecodeCase {
    std::string_view name;
    std::uint32_t columns;
    std::uint32_t rows;
    std::string bits;
    std::vector<std::string> expected;
};

// A failed ASSERT returns from this helper only, so the caller's loop goes on to its next case.
void check_decodes(const DecodeCase& c, std::int64_t k) {
    SCOPED_TRACE(c.name);
    auto decoded = decode_ccitt(bit_bytes(c.bits), c.columns, c.rows, k, false);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(pixel_rows(*decoded, c.columns), pixel_rows(pixels(c.expected), c.columns));
}

// Two rows: a horizontal-mode row, then the same row by three V0 codes.
const std::string two_rows = "001 0111 10 1  111";

TEST(DecodeCcittTwoDimensional, ModesAgainstTheReferenceRow) {
    // In the clamping case, row 2 starts at 1 - 3 = -2, cut to 0, and row 3 ends at 8 + 3 = 11,
    // cut to 8. In "a0 moving backwards", row 2 paints black from 1 to 3, VL2 then goes from 3
    // back to 4 - 2 = 2, and V0 paints black from 2 to 6, so columns 1 to 5 end up black.
    const DecodeCase cases[] = {
        {"horizontal then a vertical copy", 8, 2, two_rows, {"..XXX...", "..XXX..."}},
        {"every vertical offset, pass and horizontal", 16, 5,
         "001 0111 011 001 1000 10 1"  // H(2,4) H(3,3) V0
         "0001 011 000011 1"           // P VR1 VR2 V0
         "000010 0000010 1"            // VL2 VL3 V0
         "010 0000011 1"               // VL1 VR3 V0
         "010 001 10 1000 000011",     // VL1, H(black 3, white 3), VR2
         {"..XXXX...XXX....", "..........XXXX..", "........XXX.....", ".......XXXXXXX..", "......XXX...XXXX"}},
        {"a1 clamped to the row at both ends; b1 at column 0", 8, 3,
         "001 000111 00011  0000010 1  0000011 0000011",
         {".XXXXXXX", "XXXXXXXX", "...XXXXX"}},
        {"pass mode while black fills to b2", 8, 3, "001 000111 010 001 0111 11 1  1 0001 1 1  111",
         {".X..XX..", ".XXXXX..", ".XXXXX.."}},
        // VL2 moves a0 back inside a black span painted before; the row is
        // the union of its black spans, and the next row copies it exactly.
        {"a0 moving backwards", 8, 3, "001 1011 11 1  0000010 0000010 000010 1 1  111",
         {"....XX..", ".XXXXX..", ".XXXXX.."}},
        {"EOL as the first horizontal run ends the row; the second run is still read", 8, 2,
         "001 000000000001 10  001 0111 10 1", {"........", "..XXX..."}},
        {"EOL as the second horizontal run ends the row", 8, 2, "001 0111 000000000001  001 0111 10 1",
         {"........", "..XXX..."}},
        {"a run longer than the row is cut", 8, 1, "001 0111 0000100", {"..XXXXXX"}},
        {"end of block while black fills the rest of the row", 8, 5, "0000010 000000000001", {".....XXX"}},
    };
    for (const DecodeCase& c : cases)
        check_decodes(c, -1);
}

TEST(DecodeCcittTwoDimensional, EndOfBlockAndRowCount) {
    // The trailing 0000001 codes would fail the decode if they were read, as they do in the
    // failure table below when a third row is asked for. With 10 rows asked for, the end of block
    // gives 3 rows, not 10.
    const DecodeCase cases[] = {
        {"Rows reached: the end-of-block code after them is not read", 8, 2, two_rows + std::string(eofb),
         {"..XXX...", "..XXX..."}},
        {"Rows reached: bits after the last row are never read", 8, 2, two_rows + "0000001 0000001",
         {"..XXX...", "..XXX..."}},
        {"end of block before Rows: the row it interrupts is kept, white", 8, 10, two_rows + std::string(eofb),
         {"..XXX...", "..XXX...", "........"}},
        {"end of block as the only code", 8, 10, std::string(eofb), {"........"}},
    };
    for (const DecodeCase& c : cases)
        check_decodes(c, -1);
}

TEST(DecodeCcittOneDimensional, RunsAndEols) {
    // A make-up code needs a terminating code after it, here the one for zero. The 1792 code is
    // the same for both colours, so only the terminating code differs.
    const std::string n1792_white = "00000001000 00110101";
    const std::string n1792_black = "00000001000 0000110111";
    // A row that begins with black first codes a white run of zero, 00110101. The 200-column row
    // starts with white 64 + 128 + 2 = 194. In the 2000-column rows, the 208 pixels after each
    // 1792 are coded as 192 + 16.
    const DecodeCase cases[] = {
        {"runs alternate starting with white", 8, 2, "0111 10 1000  00110101 000101", {"..XXX...", "XXXXXXXX"}},
        {"rows starting with EOL decode the same", 8, 2,
         "000000000001 0111 10 1000  000000000001 00110101 000101", {"..XXX...", "XXXXXXXX"}},
        {"an EOL read as a run leaves the rest of the row white", 8, 2, "0111 10 000000000001  0111 10 1000",
         {"..XXX...", "..XXX..."}},
        {"a run longer than the columns left is cut", 8, 2, "0111 0000100  1000 11 1000", {"..XXXXXX", "...XX..."}},
        {"make-up codes add up before the terminating code", 200, 1, "11011 10010 0111  10 1000",
         {std::string(194, '.') + "XXX..."}},
        {"extended make-up 1792 for white and for black", 2000, 2,
         n1792_white + " 000011001001 0000010111  00110101 " + n1792_black + " 010111 101010",
         {std::string(1792, '.') + std::string(208, 'X'), std::string(1792, 'X') + std::string(208, '.')}},
    };
    for (const DecodeCase& c : cases)
        check_decodes(c, 0);
}

TEST(DecodeCcittOneDimensional, PositiveKHasNoTagBits) {
    // A row coded as T.4 two-dimensional data with K = 4: EOL, tag bit 1 (one-
    // dimensional row), then white 2, black 3, white 3. Without tag bits the
    // "1" joins the first white code: 1011 is white 4, then 11 black 2.
    auto data = bit_bytes("000000000001 1 0111 10 1000");
    // After white 4 and black 2 the remaining bits are 01000, white 11, which is cut to the last
    // two columns.
    auto with_k = decode_ccitt(data, 8, 1, 4, false);
    ASSERT_TRUE(with_k.has_value());
    EXPECT_EQ(pixel_rows(*with_k, 8), pixel_rows(pixels({"....XX.."}), 8));
    EXPECT_EQ(with_k, decode_ccitt(data, 8, 1, 0, false));
}

TEST(DecodeCcitt, BlackIs1InvertsEveryByte) {
    struct Coded {
        std::int64_t k;
        std::string bits;
        std::uint32_t columns;
        std::uint32_t rows;
    };
    // The first stream ends early, so the white row added by the end of block is compared in both
    // polarities too.
    const Coded cases[] = {
        {-1, two_rows + std::string(eofb), 8, 10},
        {0, "0111 10 1000  00110101 000101", 8, 2},
    };
    for (const Coded& c : cases) {
        SCOPED_TRACE(c.bits);
        auto data = bit_bytes(c.bits);
        auto normal = decode_ccitt(data, c.columns, c.rows, c.k, false);
        auto inverted = decode_ccitt(data, c.columns, c.rows, c.k, true);
        ASSERT_TRUE(normal.has_value());
        ASSERT_TRUE(inverted.has_value());
        // Sizes must match before the loop, which indexes both images by the same i.
        ASSERT_EQ(normal->size(), inverted->size());
        // ~ works on a promoted int, so ~0x00 is -1 until the cast brings it back to 0xFF.
        for (std::size_t i = 0; i < normal->size(); ++i)
            EXPECT_EQ((*normal)[i], static_cast<std::uint8_t>(~(*inverted)[i])) << "pixel " << i;
    }
}

TEST(DecodeCcitt, FailsWholeOnCodesThatMatchNothing) {
    struct Case {
        std::string_view name;
        std::int64_t k;
        std::uint32_t columns;
        std::uint32_t rows;
        std::string bits;
    };
    // Several cases differ little from streams that decode. An EOL right at the start of a row is
    // accepted, but four zeros before it make the first twelve bits all zero, which is no code.
    // The uncompressed-mode case first finishes a white row with V0, so the failure comes in row
    // 2.
    const Case cases[] = {
        {"no columns", -1, 0, 2, two_rows},
        {"no rows", -1, 8, 0, two_rows},
        {"2D: data ends before Rows without end of block", -1, 8, 10, two_rows},
        {"2D: empty data", -1, 8, 1, ""},
        {"2D: uncompressed-mode extension", -1, 8, 2, "1 0000001 111"},
        {"2D: twelve bits that are not an EOL", -1, 8, 1, "000000000010"},
        {"2D: horizontal first run matches nothing", -1, 8, 1, "001 0000000000000"},
        {"2D: horizontal second run matches nothing", -1, 8, 1, "001 0111 0000000000000"},
        {"2D: bad code after good rows keeps no partial image", -1, 8, 3, two_rows + "0000001"},
        {"1D: data ends before Rows", 0, 8, 3, "0111 10 1000"},
        {"1D: fill bits before an EOL are not skipped", 0, 8, 1, "0000 000000000001 0111 10 1000"},
        {"1D: black run matches nothing", 0, 8, 1, "0111 0000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decode_ccitt(bit_bytes(c.bits), c.columns, c.rows, c.k, false).has_value());
    }
}

TEST(DecodeCcitt, HugeDeclaredSizeFromTinyData) {
    // Eight bytes of V0 codes: 64 white rows of 65,536 columns, then the end
    // of block adds the row it interrupts. Nothing near 65,536 x 4,000.
    std::vector<std::uint8_t> data(8, 0xFF);
    // The 64 one bits fill eight bytes exactly, so the end of block can be appended as whole
    // bytes.
    auto tail = bit_bytes(eofb);
    data.insert(data.end(), tail.begin(), tail.end());
    auto short_image = decode_ccitt(data, 65536, 4000, -1, false);
    ASSERT_TRUE(short_image.has_value());
    EXPECT_EQ(short_image->size(), 65u * 65536u);
    EXPECT_EQ(std::count(short_image->begin(), short_image->end(), 0xFF), 65 * 65536);

    // Without the end of block the zero bits past the data match no code.
    data.assign(10, 0xFF);
    EXPECT_FALSE(decode_ccitt(data, 65536, 4000, -1, false).has_value());
    // Read as runs, the 80 one bits alternate white 7 (1111) and black 2 (11). Thirteen pairs
    // cover only 117 columns, so the data runs out inside the first row.
    EXPECT_FALSE(decode_ccitt(data, 65536, 4000, 0, false).has_value());
}

TEST(DecodeCcitt, RandomDataNeverOverrunsTheDeclaredSize) {
    // Damaged streams: random bytes, and a valid stream with bits flipped.
    // Every result is whole rows and at most the declared size.
    std::mt19937 random(7);
    // The same bits as the 16-column, 5-row case of the two-dimensional test, but decoded below
    // with a random width, row count and k.
    auto valid = bit_bytes("001 0111 011 001 1000 10 1  0001 011 000011 1  000010 0000010 1  010 0000011 1"
                           "010 001 10 1000 000011");
    const std::uint32_t widths[] = {1, 7, 16, 64, 1000};
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> data;
        if (round % 2 == 0) {
            // Lengths run from 0 to 47, so empty input is covered.
            data.resize(random() % 48);
            for (auto& byte : data)
                byte = static_cast<std::uint8_t>(random());
        } else {
            data = valid;
            data[random() % data.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        }
        std::uint32_t columns = widths[random() % std::size(widths)];
        std::uint32_t rows = 1 + random() % 40;
        // The cast comes before the subtraction because random() is unsigned and 0 - 1 would wrap;
        // k is -1, 0 or 1.
        std::int64_t k = static_cast<std::int64_t>(random() % 3) - 1;
        auto decoded = decode_ccitt(data, columns, rows, k, round % 3 == 0);
        // Damaged data may fail to decode; only the size of a successful result is checked.
        if (!decoded)
            continue;
        EXPECT_EQ(decoded->size() % columns, 0u);
        EXPECT_LE(decoded->size(), std::size_t{columns} * rows);
    }
}

}  // namespace ccitt_test
}  // namespace zarn::image
