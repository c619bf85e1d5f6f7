/*
 * Checks parse_size, which turns text such as 4KB into a byte count or gives a message saying what
 * is wrong. One table lists accepted texts with their values, the other rejected texts with the
 * exact message, so rewording a message breaks the second test.
 */
#include "core/src/size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace zarn::core {
namespace size_test {

TEST(ParseSize, ReadsCountsAndPowerOf1024Units) {
    struct Case {
        std::string_view text;
        std::uint64_t bytes;
    };
    // Units ignore case and step by 1024, so +7k is 7 * 1024 = 7168. Outer white space, a leading
    // plus and leading zeros are accepted.
    const Case cases[] = {
        {"64", 64},
        {"0", 0},
        {"10b", 10},
        {"+7k", 7168},
        {"4KB", 4096},
        {"128mb", 134'217'728},
        {"2M", 2'097'152},
        {"1gb", 1'073'741'824},
        {"3G", 3'221'225'472},
        {" \t1gb\n", 1'073'741'824},
        {"007k", 7168},
        {"18446744073709551615", UINT64_MAX},
        // 2^64 - 2^30: the largest whole number of gigabytes.
        {"17179869183gb", 18'446'744'072'635'809'792u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto size = parse_size(c.text);
        ASSERT_TRUE(size.ok()) << size.error();
        EXPECT_EQ(size.value(), c.bytes);
    }
}

TEST(ParseSize, RejectsMalformedTextWithItsMessage) {
    struct Case {
        std::string_view text;
        std::string_view message;
    };
    // The number runs up to the first letter and is judged before the unit: 5 TB fails on its
    // number, 5TB on its unit. Number and overflow messages quote the trimmed text in its own
    // case, unit messages the unit in lower case. 2^64 without a unit is an invalid number;
    // overflow is reported when the number fits but its product with the unit does not.
    const Case cases[] = {
        {"", "empty size string"},
        {"   ", "empty size string"},
        {" 1.5gb ", "invalid number in size: 1.5gb"},
        // The number part keeps the space before the unit.
        {"5 TB", "invalid number in size: 5 TB"},
        {"MB", "invalid number in size: MB"},
        {"-7k", "invalid number in size: -7k"},
        {"+", "invalid number in size: +"},
        {"-", "invalid number in size: -"},
        {"+k", "invalid number in size: +k"},
        {"++5", "invalid number in size: ++5"},
        {"1 000", "invalid number in size: 1 000"},
        {"18446744073709551616", "invalid number in size: 18446744073709551616"},
        {"5TB", "unknown size unit: tb (expected kb, mb, gb)"},
        {"5t", "unknown size unit: t (expected kb, mb, gb)"},
        {"5KiB", "unknown size unit: kib (expected kb, mb, gb)"},
        {"5k b", "unknown size unit: k b (expected kb, mb, gb)"},
        {"1k2", "unknown size unit: k2 (expected kb, mb, gb)"},
        // 2^34 gigabytes is 2^64 bytes, one more than the largest value.
        {"17179869184GB", "size overflow: 17179869184GB"},
        {"18446744073709551615k", "size overflow: 18446744073709551615k"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto size = parse_size(c.text);
        ASSERT_FALSE(size.ok());
        EXPECT_EQ(size.error(), c.message);
    }
}

}  // namespace size_test
}  // namespace zarn::core
