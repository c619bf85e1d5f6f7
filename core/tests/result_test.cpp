/*
 * Exercises Result through small functions that hand errors upwards: quarter calls halve twice and
 * check_even calls it once, so an odd value met at either depth must surface as the error of the
 * outer call.
 */
#include "core/src/result.h"

#include "core/src/error.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::core {
namespace result_test {

Result<int> halve(int value) {
    if (value % 2 != 0)
        return Error("odd value");
    return value / 2;
}

Result<int> quarter(int value) {
    ZARN_TRY_ASSIGN(int half, halve(value));
    ZARN_TRY_ASSIGN(int result, halve(half));
    return result;
}

Result<void> check_even(int value) {
    // The halved value is dropped; only a failure leaves the function here.
    ZARN_TRY(halve(value));
    return {};
}

TEST(Result, TryAssignPassesValuesAndErrorsThrough) {
    struct Case {
        int input;
        bool ok;
        int value;
    };
    // 8 halves to 4 and then 2; 6 fails in the second step, at 3, and 3 already in the first. The
    // value 0 in failing rows is not read.
    const Case cases[] = {{8, true, 2}, {6, false, 0}, {3, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        auto result = quarter(c.input);
        ASSERT_EQ(result.ok(), c.ok);
        if (c.ok)
            EXPECT_EQ(result.value(), c.value);
        else
            EXPECT_EQ(result.error().message(), "odd value");
    }
}

TEST(Result, VoidResultCarriesOnlyTheError) {
    EXPECT_TRUE(check_even(4).ok());
    auto failed = check_even(5);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message(), "odd value");
}

TEST(Result, FailureMarksTheErrorWhenBothSidesShareAType) {
    Result<std::string, std::string> good = std::string("value");
    // With std::string on both sides the type cannot tell a value from an error, so the error has
    // to be wrapped.
    Result<std::string, std::string> bad = Failure{std::string("problem")};
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good.value(), "value");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "problem");
}

TEST(Result, ValueOrFallsBackOnError) {
    EXPECT_EQ(halve(3).value_or(-1), -1);
    EXPECT_EQ(halve(10).value_or(-1), 5);
}

}  // namespace result_test
}  // namespace zarn::core
