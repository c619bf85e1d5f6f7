// Word spaces of real files whose spacing hides them: a justified man page
// converted by Ghostscript, which folds the space between two words of one
// PostScript string into the character spacing (made by
// data/text/make_folded_spaces.sh), and letter-spaced Writer text whose
// subset font keeps its space under another code than 32
// (data/text/make_letter_spaced.sh).
#include "pdf/tests/text/fixture_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace folded_spaces_fixture_test {

TEST(FoldedSpacesFixture, WordsKeepTheSpacesFoldedIntoCharacterSpacing) {
    const std::vector<std::string> lines = testing::text_fixture_lines("folded_spaces");
    const std::vector<std::string> body = {
        "Sort by, and show, ctime (time of last change of file status); with the long listing: show ctime and sort by",
        "name; otherwise sort by ctime, newest first. Print sizes like 1K 234M 2G and emit colour codes only when",
        "standard output is connected to a terminal, which is the usual case for a shell.",
        "A second paragraph repeats the check: every word of a justified line keeps its space, however the converter",
        "folds the spaces into character spacing.",
    };
    for (const std::string& line : body)
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n"
                                                                          << ::testing::PrintToString(lines);
}

// The gaps between letters stay under half the font's space, which is
// known once the space is found under its own code.
TEST(FoldedSpacesFixture, LetterSpacedWordsStayWhole) {
    const std::vector<std::string> lines = testing::text_fixture_lines("letter_spaced");
    for (const std::string line : {"Medium spaced words here", "Lightly spaced words here"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n"
                                                                          << ::testing::PrintToString(lines);
}

}  // namespace folded_spaces_fixture_test
}  // namespace zarn::pdf
