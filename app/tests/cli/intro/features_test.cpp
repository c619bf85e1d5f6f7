#include "app/src/cli/intro/features.h"

#include "app/tests/output/golden.h"

#include <gtest/gtest.h>

namespace zarn::app {
namespace {

TEST(FeaturesReport, GoldenTextAndJson) {
    testing::expect_golden("features.txt", features_report_text());
    testing::expect_golden("features.json", features_report_json());
}

TEST(FeaturesReport, TextColumnsArePaddedEvenAtTheEndOfTheLine) {
    const std::string text = features_report_text();
    // 22 + 2 + 8 + 2 + 8 characters before every line feed of the table.
    EXPECT_NE(text.find("\nstrict_fonts            no        runtime \n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nFeature                 Enabled   Kind    \n"), std::string::npos) << text;
}

}  // namespace
}  // namespace zarn::app
