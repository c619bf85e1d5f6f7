// Golden-file comparison for writer tests. The expected output of a case lives
// in app/tests/golden/<name>; running the tests with UPDATE_GOLDEN=1 rewrites
// the files instead of comparing, and the diff is reviewed in the commit.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace zarn::app::testing {

inline std::string golden_path(const std::string& name) {
    return std::string(ZARN_SOURCE_DIR) + "/app/tests/golden/" + name;
}

// Compares `actual` byte for byte with the golden file `name`.
inline void expect_golden(const std::string& name, const std::string& actual) {
    const std::string path = golden_path(name);
    const char* update = std::getenv("UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(actual.data(), std::streamsize(actual.size()));
        ASSERT_TRUE(file.good()) << "cannot write " << path;
        return;
    }
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file.good()) << "missing golden file " << path << " (run with UPDATE_GOLDEN=1 to create it)";
    std::string expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(actual, expected) << "output differs from " << path;
}

}  // namespace zarn::app::testing
