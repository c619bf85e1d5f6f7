#include "app/src/version.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

// The commit is a short hash, marked when the tree had changes, or "unknown"
// for a build outside a git checkout.
TEST(Version, LineNamesProgramVersionAndCommit) {
    const std::string commit(zarn::app::build_commit());
    EXPECT_TRUE(std::regex_match(commit, std::regex("[0-9a-f]{7,40}(-dirty)?|unknown"))) << commit;
    EXPECT_EQ(zarn::app::version_text(), "0.1.0-alpha.1 (commit " + commit + ")");
    EXPECT_EQ(zarn::app::version_line(), "zarn " + zarn::app::version_text());
}
