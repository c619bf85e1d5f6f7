/*
 * Checks the text that list_item_label returns for a numbering and an item number. A single table
 * drives the test, and its rows sit on both sides of the points where letters or Roman numerals
 * give way to plain digits.
 */
#include "core/src/document/list_labels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace zarn::core {
namespace list_labels_test {

TEST(ListItemLabel, EveryNumberingAndItsEdges) {
    // The largest 64-bit number must come out digit for digit, so a signed or narrower conversion
    // on the way would show here.
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        ListNumbering numbering;
        std::uint64_t number;
        std::string label;
    };
    // Letters repeat instead of carrying: 27 is one past z and gives "aa", 28 gives "bb", and 53 =
    // 2 * 26 + 1 gives "aaa". So 26 * 64 = 1664 is Z written 64 times, the last number with a
    // letter label. Numerals end at 3999.
    const Case cases[] = {
        {ListNumbering::Decimal, 1, "1"},
        {ListNumbering::Decimal, max, "18446744073709551615"},
        {ListNumbering::LowerLetter, 1, "a"},
        {ListNumbering::LowerLetter, 26, "z"},
        {ListNumbering::LowerLetter, 27, "aa"},
        {ListNumbering::LowerLetter, 28, "bb"},
        {ListNumbering::LowerLetter, 53, "aaa"},
        {ListNumbering::UpperLetter, 3, "C"},
        {ListNumbering::UpperLetter, 26 * 64, "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ"},
        // Past 64 repeats the letter would be longer than the line it opens.
        {ListNumbering::UpperLetter, 26 * 64 + 1, "1665"},
        {ListNumbering::LowerLetter, max, "18446744073709551615"},
        {ListNumbering::LowerRoman, 1, "i"},
        {ListNumbering::LowerRoman, 4, "iv"},
        {ListNumbering::LowerRoman, 9, "ix"},
        {ListNumbering::LowerRoman, 14, "xiv"},
        {ListNumbering::UpperRoman, 1994, "MCMXCIV"},
        {ListNumbering::UpperRoman, 3999, "MMMCMXCIX"},
        {ListNumbering::UpperRoman, 4000, "4000"},
        // A list may start at 0, which has neither letter nor numeral.
        {ListNumbering::LowerLetter, 0, "0"},
        {ListNumbering::UpperRoman, 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(list_item_label(c.numbering, c.number), c.label);
    }
}

}  // namespace list_labels_test
}  // namespace zarn::core
