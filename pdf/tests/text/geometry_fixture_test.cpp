// Rotated text, raised and lowered text, stacked accents, overprinted and
// off-page text in real files (pdf/tests/data/text, made by
// make_geometry.sh), against the text pdftotext reads from them.
#include "pdf/tests/document/document_test_support.h"
#include "pdf/tests/support/poppler_oracles.h"
#include "pdf/tests/support/qpdf_tool.h"
#include "pdf/tests/text/fixture_lines.h"

#include "core/src/unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace geometry_fixture_test {

using testing::fixture_path;
using testing::read_file;

std::vector<std::string> document_lines(const std::string& name) { return testing::text_fixture_lines(name); }

// The words of a text, split at ASCII white space, each composed.
std::map<std::string, int> word_counts(const std::string& text) {
    std::map<std::string, int> counts;
    std::string word;
    for (char c : text + " ") {
        if (c == ' ' || c == '\n' || c == '\f' || c == '\t') {
            if (!word.empty())
                ++counts[core::normalize_nfc(word)];
            word.clear();
        } else {
            word += c;
        }
    }
    return counts;
}

// Share of pdftotext's words (counted with repeats) that ours hold too.
double word_recall(const std::map<std::string, int>& ours, const std::map<std::string, int>& reference) {
    int total = 0;
    int found = 0;
    for (const auto& [word, count] : reference) {
        total += count;
        auto it = ours.find(word);
        found += std::min(count, it == ours.end() ? 0 : it->second);
    }
    return total == 0 ? 1.0 : double(found) / double(total);
}

TEST(GeometryFixtures, ReadAsPdftotextReadsThem) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;  // lines we read whole, in this order
        std::vector<std::string> absent;  // text we must not read
        double recall;  // of pdftotext's words
    };
    const Case cases[] = {
        {"rot_rotatebox",
         {"Upright text stays where it is on the page.", "Turned a quarter right, reading down",
          "Turned a quarter left, reading upwards", "Upside down words read backwards"},
         {},
         1.0},
        {"rot_sideways",
         {"Country Capital Population Area", "France Paris 68 million 551695", "Chile Santiago 19 million 756102",
          "Table 1: Countries of four continents with their capitals"},
         {},
         1.0},
        {"rot_landscape",
         {"The landscape page holds a wide table of measurements.", "Sample Length Width Height Mass",
          "Alpha 12.5 3.25 7.00 145", "Charlie 9.75 5.00 8.25 171"},
         {},
         1.0},
        {"rot_pageattr", {"A page shown turned by its rotation entry."}, {}, 1.0},
        // pdftotext keeps the dotless i under its diaeresis ("naı̈ve") and
        // sets a space before a lowered letter ("H2 O") and after a raised
        // one ("mc2 ."), and after a footnote mark opening its note.
        {"sup_scripts",
         {"The area grows as x2 while water is H2O and the energy is mc2. A claim", "with a note1 ends here.",
          "The caf\u00e9 served cr\u00e8me br\u00fbl\u00e9e to na\u00efve guests in Z\u00fcrich."},
         {"\u00b4", "\u00a8"},
         0.8},
        {"dup_offpage",
         {"Overprinted heading", "The body line is drawn once and reads as usual.", "Running footer page one"},
         {"hidden", "nothing shows", "headingOverprinted", "oneRunning"},
         1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = document_lines(c.name);
        std::string text;
        for (const auto& line : lines)
            text += line + "\n";
        auto next = lines.begin();
        for (const auto& expected : c.lines) {
            auto found = std::find(next, lines.end(), expected);
            EXPECT_NE(found, lines.end()) << "line \"" << expected << "\" in\n" << text;
            if (found != lines.end())
                next = found + 1;
        }
        for (const auto& unwanted : c.absent)
            EXPECT_EQ(text.find(unwanted), std::string::npos) << unwanted << " in\n" << text;
        auto reference = word_counts(read_file(fixture_path(std::string("text/") + c.name + ".expected.txt")));
        EXPECT_GE(word_recall(word_counts(text), reference), c.recall);
    }
}

}  // namespace geometry_fixture_test
}  // namespace zarn::pdf
