#include "pdf/src/table/cell_words.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace cell_words_test {

struct TextCase {
    std::string_view text;
    bool expected;
};

void check(bool (*predicate)(std::string_view), std::initializer_list<TextCase> cases) {
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(predicate(c.text), c.expected);
    }
}

TEST(CellWords, NumbersAsTablesPrintThem) {
    check(is_number_text, {{"1,234.5", true}, {"-3", true}, {"12%", true}, {"$4", true}, {"(12)", true},
                           {"\u22123", true}, {" 7 ", true}, {"\u20ac 12", true}, {"12 kg", false},
                           {"1 in 5", false}, {"-", false}, {"", false}, {"v2", false}});
}

TEST(CellWords, PageNumbers) {
    check(is_page_number, {{"12", true}, {"12345", true}, {"123456", false}, {"xii", true}, {"XII", false},
                           {"1.2", false}, {"", false}});
}

TEST(CellWords, ListMarkers) {
    check(is_list_marker, {{"\u2022", true}, {"\u2013", true}, {"*", true}, {"o", true}, {"-", true},
                           {"\xef\x82\xb7", true},  // a symbol font's bullet in private use
                           {"1.", true}, {"12)", true}, {"(iv)", true}, {"a)", true}, {"B.", true},
                           {"[12]", true}, {"[Knu84]", true}, {"[a long key]", false}, {"1", false},
                           {"a", false}, {"1234.", false}, {"(a.", false}, {"ab.", false}, {".", false},
                           {"Id", false}, {"", false}});
}

TEST(CellWords, SectionNumbers) {
    check(is_section_number, {{"3", true}, {"3.1", true}, {"3.1.4.", true}, {"A.2", true}, {"IV", true},
                              {"3..1", false}, {"Intro", false}, {"a.2", false}, {"", false}});
}

TEST(CellWords, DotLeaders) {
    check(has_dot_leader, {{"Title . . . . 12", true}, {"Title ...... 12", true}, {"e.g. a.b", false},
                           {". .  .", false}, {"..", false}});
}

TEST(CellWords, PageReferencesOfAnIndex) {
    check(ends_with_page_reference,
          {{"transformation, 146", true}, {"vskip . . . 71\u201373, 94,", true}, {"altitude, 2, 9-11", true},
           {"preface, xii", true}, {"1 in 1,000", false}, {"Version 12", false}, {"146", false},
           {"shelf, A-4", false}});
}

TEST(CellWords, TypewriterFonts) {
    check(is_monospace_font_name, {{"CMTT10", true}, {"t1xtt-Slant_167", true}, {"SFTT1000", true},
                                   {"LMMono10-Regular", true}, {"DejaVuSansMono", true}, {"Courier-Bold", true},
                                   {"TeXGyreCursor-Regular", true}, {"Inconsolata", true}, {"CMR10", false},
                                   {"LiberationSans", false}, {"Times-Roman", false}, {"tt", false}});
    // Names longer than any real one are read whole.
    EXPECT_TRUE(is_monospace_font_name(std::string(300, 'x') + "MONO"));
    EXPECT_FALSE(is_bold_font_name(std::string(300, 'x')));
}

// The memo answers as the test does, for names seen again and past the
// number of names it keeps.
TEST(CellWords, TypewriterFontsRemembered) {
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i)
        names.push_back(i % 3 == 0 ? "Font" + std::to_string(i) + "-Mono" : "Font" + std::to_string(i));
    MonospaceFonts memo;
    for (int pass = 0; pass < 2; ++pass)
        for (const std::string& name : names)
            EXPECT_EQ(memo(name), is_monospace_font_name(name)) << name;
}

TEST(CellWords, BoldFonts) {
    check(is_bold_font_name, {{"Helvetica-Bold", true}, {"Times-bold", true}, {"ARIALBD", false},
                              {"Arial-Bd", true}, {"CMBX10", true}, {"CMSSBX10", true}, {"ECBX1000", true},
                              {"Roboto-Black", true}, {"OpenSans-Semibold", true}, {"Futura-DemiBold", true},
                              {"CMR10", false}, {"Helvetica", false}, {"Optima-Medium", false}});
}

TEST(CellWords, Lines) {
    EXPECT_EQ(count_lines("one"), 1u);
    EXPECT_EQ(count_lines("one\ntwo\nthree"), 3u);
    EXPECT_EQ(count_lines(""), 1u);
}

}  // namespace cell_words_test
}  // namespace zarn::pdf
