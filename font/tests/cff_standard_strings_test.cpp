/*
 * Checks the lookup from a CFF string identifier to its standard string at both ends of the table,
 * at places inside it and past its end.
 */
#include "font/src/cff_standard_strings.h"

#include <gtest/gtest.h>

namespace zarn::font {
namespace cff_standard_strings_test {

TEST(CffStandardStrings, ByStringIdentifier) {
    struct Case {
        std::uint32_t sid;
        std::optional<std::string_view> expected;
    };
    // 390 is the last identifier with a string; 391 and the largest 32-bit value must give
    // nullopt.
    const Case cases[] = {
        {0, ".notdef"},   {1, "space"},          {34, "A"},          {95, "asciitilde"},
        {96, "exclamdown"}, {229, "exclamsmall"}, {228, "zcaron"}, {379, "001.000"},  {390, "Semibold"},
        {391, std::nullopt}, {0xFFFFFFFF, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sid);
        EXPECT_EQ(cff_standard_string(c.sid), c.expected);
    }
    EXPECT_EQ(cff_standard_string_count, 391u);
}

}  // namespace cff_standard_strings_test
}  // namespace zarn::font
