/*
 * Feeds raw environment text to the readers of the page limit and the file size limit, and checks
 * which limit comes back and whether a warning comes with it. Unset text and bytes that are not
 * UTF-8 give the default silently, while readable text that fails to parse gives the default with
 * a warning. After its table, each test compares one warning in full, closing newline included.
 */
#include "app/src/driver/env_limits.h"

#include <gtest/gtest.h>

namespace zarn::app {
namespace env_limits_test {

TEST(EnvLimits, MaxPages) {
    const std::string warning_of_5_space =
        "warning: ignoring invalid ZARN_MAX_PAGES=\"5 \": expected a positive integer\n";
    struct Case {
        const char* text;
        std::uint64_t value;
        bool warns;
    };
    // The two twenty-digit rows sit on either side of the 64-bit ceiling: 18446744073709551615 is
    // 2^64 - 1 and is kept, while one more overflows and falls back to 100000 with a warning.
    const Case cases[] = {
        {nullptr, 100000, false},
        {"0", 0, false},
        {"+5", 5, false},
        {"18446744073709551615", 18446744073709551615ull, false},
        {"18446744073709551616", 100000, true},
        {"-5", 100000, true},
        {"5 ", 100000, true},
        {"", 100000, true},
        {"+", 100000, true},
        {"0x10", 100000, true},
        {"\xFF", 100000, false},  // not UTF-8: ignored silently
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(unset)");
        EnvLimit limit = max_pages_from_env(c.text);
        EXPECT_EQ(limit.value, c.value);
        EXPECT_EQ(limit.warning.has_value(), c.warns);
    }
    EXPECT_EQ(max_pages_from_env("5 ").warning, warning_of_5_space);
}

TEST(EnvLimits, MaxFileSize) {
    struct Case {
        const char* text;
        std::uint64_t value;
        bool warns;
    };
    // Suffixes count in binary units: "128mb" is 128 * 2^20 = 134217728, and the default 268435456
    // is 256 * 2^20. A bare number such as 4096 is a count of bytes.
    const Case cases[] = {
        {nullptr, 268435456, false},
        {"128mb", 128ull << 20, false},
        {"4096", 4096, false},
        {"huge", 268435456, true},
        {"", 268435456, true},
        {"\xC3", 268435456, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(unset)");
        EnvLimit limit = max_file_size_from_env(c.text);
        EXPECT_EQ(limit.value, c.value);
        EXPECT_EQ(limit.warning.has_value(), c.warns);
    }
    EXPECT_EQ(max_file_size_from_env("huge").warning,
              "warning: ignoring invalid ZARN_MAX_FILE_SIZE=\"huge\": expected size like \"128mb\" or \"1gb\"\n");
}

}  // namespace env_limits_test
}  // namespace zarn::app
