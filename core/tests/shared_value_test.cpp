/*
 * Checks that a SharedValue can be read while unset, that copying it shares the stored object, and
 * that comparison looks at content rather than identity.
 */
#include "core/src/shared_value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::core {
namespace shared_value_test {

TEST(SharedValue, EmptyHolderStandsForTheDefaultValue) {
    const SharedValue<std::vector<int>> empty;
    EXPECT_FALSE(empty.is_set());
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(empty, std::vector<int>{});
    // A set value equal to the default compares equal to the empty holder.
    EXPECT_EQ(empty, SharedValue(std::vector<int>{}));
    EXPECT_NE(empty, SharedValue(std::vector<int>{1}));
}

TEST(SharedValue, CopiesShareOneValueAndHoldersCompareByContent) {
    const SharedValue<std::string> made("Helvetica");
    const SharedValue<std::string> copy = made;
    // Addresses tell sharing from equality: the copy refers to the very same string, while a
    // holder made separately has its own string and still compares equal.
    EXPECT_EQ(&*copy, &*made);
    const SharedValue<std::string> apart("Helvetica");
    EXPECT_NE(&*apart, &*made);
    EXPECT_EQ(apart, made);
    EXPECT_NE(SharedValue<std::string>("Times"), made);
}

}  // namespace shared_value_test
}  // namespace zarn::core
