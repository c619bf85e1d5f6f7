/*
 * Checks that strip_subset_prefix removes one leading tag of exactly six capital letters and a
 * plus sign, and returns a name of another form unchanged.
 */
#include "font/src/subset_prefix.h"

#include <gtest/gtest.h>

namespace zarn::font {
namespace subset_prefix_test {

TEST(StripSubsetPrefix, RemovesSixCapitalsAndPlus) {
    struct Case {
        std::string_view name;
        std::string_view expected;
    };
    // The plus must be the seventh character: five or seven letters before it leave the name
    // whole, as do lower case letters or a digit.
    const Case cases[] = {
        {"ABCDEF+Times-Roman", "Times-Roman"},
        {"ABCDEF+", ""},
        {"ABCDEF+ABCDEF+X", "ABCDEF+X"},  // only one tag at a time
        {"ABCDE+X", "ABCDE+X"},
        {"abcdef+X", "abcdef+X"},
        {"AB+CDEF+X", "AB+CDEF+X"},  // the first "+" decides
        {"ABCDEFG+X", "ABCDEFG+X"},
        {"ABC1EF+X", "ABC1EF+X"},
        {"Times-Roman", "Times-Roman"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(strip_subset_prefix(c.name), c.expected);
    }
}

}  // namespace subset_prefix_test
}  // namespace zarn::font
