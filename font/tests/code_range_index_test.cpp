#include "font/src/code_range_index.h"

#include "font/tests/font_test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace zarn::font {
namespace code_range_index_test {

using test::hex;

struct Range {
    std::string low;
    std::string high;
};

CodeRangeIndex index_of(const std::vector<Range>& ranges) {
    CodeRangeIndex index;
    index.build(ranges.size(), [&](std::size_t i) { return CodeRangeBounds{ranges[i].low, ranges[i].high}; });
    return index;
}

// The definition the index must agree with: the first range in list order
// whose low bound has the code's length and that holds the code byte-wise.
std::optional<std::size_t> first_by_scan(const std::vector<Range>& ranges, std::string_view code) {
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        std::string_view low = ranges[i].low, high = ranges[i].high;
        if (low.size() == code.size() && low <= code && code <= high)
            return i;
    }
    return std::nullopt;
}

TEST(CodeRangeIndex, FindsTheFirstCoveringRange) {
    const std::vector<Range> ranges = {
        {hex("0010"), hex("0020")},
        {hex("0000"), hex("FFFF")},      // overlaps everything after the first
        {hex("20"), hex("7E")},
        {hex("30"), hex("3000")},        // longer high: compares by its first byte
        {hex("80"), hex("")},            // empty high covers nothing
        {hex("0100"), hex("02")},        // shorter high: codes whose first byte is below 02
        {hex("00000000"), hex("FFFFFFFF")},
    };
    CodeRangeIndex index = index_of(ranges);
    struct Case {
        std::string code;
        std::optional<std::size_t> expected;
    };
    const Case cases[] = {
        {hex("0015"), 0}, {hex("0020"), 0}, {hex("0021"), 1}, {hex("FFFF"), 1}, {hex("20"), 2}, {hex("7E"), 2},
        {hex("7F"), std::nullopt}, {hex("1F"), std::nullopt}, {hex("FFFFFFFF"), 6}, {hex("00000000"), 6},
        {hex("000000"), std::nullopt}, {"", std::nullopt}, {hex("0102030405"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.code));
        EXPECT_EQ(index.first_covering(c.code), c.expected);
        if (c.code.size() >= 1 && c.code.size() <= 4) {
            EXPECT_EQ(first_by_scan(ranges, c.code), c.expected);
        }
    }
    EXPECT_TRUE(index.indexes(ranges.size()));
    EXPECT_FALSE(index.indexes(ranges.size() + 1));
    EXPECT_FALSE(CodeRangeIndex().indexes(0));
}

// Random overlapping ranges of every length, with longer, shorter and equal
// high bounds: the index answers exactly as the scan does.
TEST(CodeRangeIndex, AgreesWithAScanOverRandomRanges) {
    std::mt19937 random(20240601);
    auto bytes = [&](std::size_t length, int top) {
        std::string s;
        for (std::size_t i = 0; i < length; ++i)
            s += char(std::uniform_int_distribution<int>(0, i == 0 ? top : 255)(random));
        return s;
    };
    for (int round = 0; round < 50; ++round) {
        std::vector<Range> ranges;
        std::size_t count = std::uniform_int_distribution<std::size_t>(1, 60)(random);
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t length = std::uniform_int_distribution<std::size_t>(1, 4)(random);
            std::size_t high_length = length;
            int shape = std::uniform_int_distribution<int>(0, 9)(random);
            if (shape == 0)
                high_length = std::uniform_int_distribution<std::size_t>(0, 5)(random);
            ranges.push_back({bytes(length, 8), bytes(high_length, 12)});
        }
        CodeRangeIndex index = index_of(ranges);
        for (int probe = 0; probe < 400; ++probe) {
            std::size_t length = std::uniform_int_distribution<std::size_t>(1, 4)(random);
            std::string code = bytes(length, 13);
            ASSERT_EQ(index.first_covering(code), first_by_scan(ranges, code))
                << "round " << round << " code " << ::testing::PrintToString(code);
        }
    }
}

}  // namespace code_range_index_test
}  // namespace zarn::font
