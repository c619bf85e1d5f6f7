/*
 * Renders the feature table as text and as JSON and checks both forms, against golden files for
 * the plain case and by searching for single rows otherwise. Both forms are made from the same
 * rows, which feature_rows builds from the CJK font matches it is given.
 */
#include "app/src/cli/intro/features.h"

#include "app/tests/output/golden.h"

#include <gtest/gtest.h>

namespace zarn::app {
namespace features_test {

TEST(FeaturesReport, GoldenTextAndJson) {
    // As on a machine without the CJK faces.
    const std::vector<FeatureRow> rows = feature_rows({});
    testing::expect_golden("features.txt", features_report_text(rows));
    testing::expect_golden("features.json", features_report_json(rows));
}

TEST(FeaturesReport, TextColumnsArePaddedEvenAtTheEndOfTheLine) {
    const std::string text = features_report_text(feature_rows({}));
    // 22 + 2 + 8 + 2 + 8 characters before every line feed of the table.
    EXPECT_NE(text.find("\nstrict_fonts            no        runtime \n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nFeature                 Enabled   Kind    \n"), std::string::npos) << text;
}

TEST(FeaturesReport, FoundCjkFacesAreEnabledWithTheirFamiliesAndFiles) {
    // Different face indexes, 0 and 2, show that each file's own index reaches the detail, with
    // the matches joined by a comma in the order given.
    const render::FontFileMatch found[] = {{"/fonts/Sans.ttc", 0, "Noto Sans CJK JP"},
                                           {"/fonts/Serif.ttc", 2, "Noto Serif CJK JP"}};
    const std::vector<FeatureRow> rows = feature_rows(found);
    const std::string detail =
        "Noto Sans CJK JP (/fonts/Sans.ttc, face 0), Noto Serif CJK JP (/fonts/Serif.ttc, face 2)";
    const std::string text = features_report_text(rows);
    EXPECT_NE(text.find("\ncjk-fonts               yes       runtime   " + detail + "\n"), std::string::npos) << text;
    const std::string json = features_report_json(rows);
    EXPECT_NE(json.find("\"enabled\": true,\n      \"kind\": \"runtime\",\n      \"detail\": \"" + detail + "\""),
              std::string::npos)
        << json;
}

}  // namespace features_test
}  // namespace zarn::app
