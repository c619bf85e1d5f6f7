/*
 * Pins down by example how short table texts are classified (numbers, list markers, section
 * numbers, dot leaders, index entries), how font names are recognised as monospace or bold, and
 * how words and lines are counted. The plain predicates run through one shared table-driven
 * helper. The two stateful objects, the font memo and the leader scan, are instead compared with
 * the stateless functions they must agree with, so a change to one side of such a pair has to be
 * matched in the other.
 */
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

// Takes a plain function pointer, so one loop serves each predicate of this signature. The trace
// names the text that failed, and since EXPECT_EQ does not stop the test, the remaining cases
// still run.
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
    // Five digits pass and six do not; roman numerals count in lower case but not in capitals.
    check(is_page_number, {{"12", true}, {"12345", true}, {"123456", false}, {"xii", true}, {"XII", false},
                           {"1.2", false}, {"", false}});
}

TEST(CellWords, ListMarkers) {
    // A bare "1" or "a" is no marker without its punctuation, while "o" passes alone as a bullet.
    // An opening parenthesis needs its partner, so "(a." fails though "a)" and "B." pass.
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
    // Three dots make a leader when at most one space parts neighbours; ". .  ." fails on its
    // double space.
    check(has_dot_leader, {{"Title . . . . 12", true}, {"Title ...... 12", true}, {"e.g. a.b", false},
                           {". .  .", false}, {"..", false}});
}

TEST(CellWords, PageReferencesOfAnIndex) {
    // A page number alone is not enough: "146" lacks an entry before it, and "Version 12" lacks a
    // comma or leader between the two. A trailing comma is accepted, as in "94,".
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
    // With the marker as the last four of 304 characters, a reader that cut long names short would
    // miss it.
    EXPECT_FALSE(is_bold_font_name(std::string(300, 'x')));
}

// The memo answers as the test does, for names seen again and past the
// number of names it keeps.
TEST(CellWords, TypewriterFontsRemembered) {
    // Every third name, from 0 to 99, ends in "-Mono", so 34 of the 100 are monospace and a
    // mixed-up entry would show. The second pass asks for names already seen.
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i)
        names.push_back(i % 3 == 0 ? "Font" + std::to_string(i) + "-Mono" : "Font" + std::to_string(i));
    MonospaceFonts memo;
    for (int pass = 0; pass < 2; ++pass)
        for (const std::string& name : names)
            EXPECT_EQ(memo(name), is_monospace_font_name(name)) << name;
}

TEST(CellWords, BoldFonts) {
    // "Bd" counts after a hyphen but not run into a capitalised name, hence "Arial-Bd" against
    // "ARIALBD".
    check(is_bold_font_name, {{"Helvetica-Bold", true}, {"Times-bold", true}, {"ARIALBD", false},
                              {"Arial-Bd", true}, {"CMBX10", true}, {"CMSSBX10", true}, {"ECBX1000", true},
                              {"Roboto-Black", true}, {"OpenSans-Semibold", true}, {"Futura-DemiBold", true},
                              {"CMR10", false}, {"Helvetica", false}, {"Optima-Medium", false}});
}

TEST(CellWords, Lines) {
    // Lines are breaks plus one, so empty text still has one line.
    EXPECT_EQ(count_lines("one"), 1u);
    EXPECT_EQ(count_lines("one\ntwo\nthree"), 3u);
    EXPECT_EQ(count_lines(""), 1u);
}

// Leader dots looked for over pieces read one after another with a space
// between them, as the cells of a row: a leader may run across pieces.
TEST(CellWords, DotLeadersAcrossPieces) {
    struct Case {
        const char* name;
        std::vector<std::string_view> pieces;
        bool leader;
    };
    const Case cases[] = {
        {"within one piece", {"Intro . . .", "1"}, true},
        {"dots in pieces of their own", {"Intro", ".", ".", ".", "1"}, true},
        {"dots at the ends of neighbours", {"Intro .", ". .", "1"}, true},
        {"two dots only", {"a.", ".b"}, false},
        {"a word between dots", {"e.g.", "x", "i.e."}, false},
        {"two spaces part dots", {". .", " ."}, false},
        {"no pieces", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DotLeaderScan scan;
        bool leader = false;
        std::string joined;
        for (std::string_view piece : c.pieces) {
            // The space after each piece matches the joined text below, so both sides read the
            // same characters: "Intro", ".", ".", ".", "1" becomes "Intro . . . 1 ". Once a leader
            // is found, short-circuiting stops the feeding and the answer stays true.
            leader = leader || scan.feed(piece) || scan.feed(" ");
            joined.append(piece).push_back(' ');
        }
        EXPECT_EQ(leader, c.leader);
        EXPECT_EQ(has_dot_leader(joined), c.leader);
    }
}

// Words and lines counted together, in ASCII and past it: every kind of
// white space parts words, a line break also parts lines, and words run
// over letters of any script.
TEST(CellWords, WordsAndLinesTogether) {
    struct Case {
        const char* name;
        std::string_view text;
        std::size_t words;
        std::size_t lines;
    };
    // Runs of white space part words once, but each line break counts: "first
    // line\nsecond\n\nfourth" has three breaks, so four lines, and its empty line adds no word.
    const Case cases[] = {
        {"empty", "", 0, 1},
        {"white space only", " \t\r", 0, 1},
        {"one word", "word", 1, 1},
        {"spaces around and between", "  two  words ", 2, 1},
        {"tab, form feed and vertical tab part words", "a\tb\fc\vd", 4, 1},
        {"lines", "first line\nsecond\n\nfourth", 4, 4},
        {"a break at the end", "end\n", 1, 2},
        {"letters past ASCII", "caf\u00e9 na\u00efve", 2, 1},
        {"a no-break space parts words", "a\u00a0b\nc", 3, 2},
        {"an ideographic space parts words", "\u65e5\u3000\u672c", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WordsAndLines counts = count_words_and_lines(c.text);
        EXPECT_EQ(counts.words, c.words);
        EXPECT_EQ(counts.lines, c.lines);
    }
}

}  // namespace cell_words_test
}  // namespace zarn::pdf
