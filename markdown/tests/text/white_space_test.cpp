/*
 * Checks that trimming follows the Unicode White_Space property rather than ASCII alone, on both
 * ends and on each end separately.
 */
#include "markdown/src/text/white_space.h"

#include <gtest/gtest.h>

namespace zarn::markdown {
namespace white_space_test {

struct Case {
    std::string_view text;
    std::string_view trimmed;
};

TEST(WhiteSpace, TrimsUnicodeWhiteSpace) {
    // NO-BREAK SPACE and IDEOGRAPHIC SPACE take two and three bytes, so trimming has to remove
    // whole characters.
    const Case cases[] = {
        {"  a b  ", "a b"},
        {"\t\xC2\xA0x\xE3\x80\x80", "x"},
        {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},  // ZERO WIDTH SPACE is not White_Space
        {" \n ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(trim(c.text), c.trimmed);
    }
    EXPECT_EQ(trim_start("  a  "), "a  ");
    EXPECT_EQ(trim_end("  a  "), "  a");
}

}  // namespace white_space_test
}  // namespace zarn::markdown
