#include "pdf/src/limits.h"
#include "pdf/src/text/full_width_lines.h"

#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace full_width_lines_test {

using testing::span;
using testing::span_texts;

// A two-column page: left lines at x 72, right lines at 320, each 200
// wide; `shared_baselines` puts each pair of lines on one baseline,
// otherwise the right column sits 6 lower. Text extent 448 (72 to 520),
// median width 200, so a line must be wider than 260.
std::vector<PdfTextSpan> two_columns(bool shared_baselines) {
    std::vector<PdfTextSpan> spans;
    for (int i = 0; i < 5; ++i) {
        double y = 650.0 - 12.0 * i;
        spans.push_back(span("L" + std::to_string(i)).at(72, y).width(200));
        spans.push_back(span("R" + std::to_string(i)).at(320, shared_baselines ? y : y - 6).width(200));
    }
    return spans;
}

struct Outcome {
    std::vector<std::string> removed;
    std::vector<std::string> kept;
};

Outcome run(std::vector<PdfTextSpan> spans) {
    auto removed = extract_full_width_lines(spans);
    return Outcome{span_texts(removed), span_texts(spans)};
}

// Rows of word spans, `step` apart and `width` wide, starting at each of
// `starts`: a line of words in each column. Texts name the column and word.
std::vector<PdfTextSpan> word_rows(std::initializer_list<double> starts, int rows, int words, double step,
                                   double width) {
    std::vector<PdfTextSpan> spans;
    for (int row = 0; row < rows; ++row)
        for (double start : starts)
            for (int word = 0; word < words; ++word)
                spans.push_back(span(std::to_string(int(start)) + ":" + std::to_string(word))
                                    .at(start + step * word, 650.0 - 12.0 * row)
                                    .width(width));
    return spans;
}

TEST(ExtractFullWidthLines, TakesOutWideLinesWithoutLargeGaps) {
    auto titled = two_columns(false);
    titled.insert(titled.begin() + 3, span("Title").at(72, 700).width(448));
    // A title of three long words, 6 apart: the steps from start to start
    // (146) are word lengths, the blanks between the words are 6.
    auto worded_title = two_columns(false);
    for (double x : {72.0, 218.0, 364.0})
        worded_title.push_back(span("t" + std::to_string(int(x))).at(x, 700).width(140));

    // One line of five words in each column, each word 36 wide and 40 from
    // the next: blanks of 4 within a column and 52 between the columns.
    // Measured from start to start the column step (88) would be below
    // three word steps (120) and the rows would be taken for titles.
    auto column_words = word_rows({72.0, 320.0}, 2, 5, 40, 36);
    std::vector<std::string> column_word_texts;
    for (const auto& s : column_words)
        column_word_texts.push_back(s.text);

    // Words 22 wide starting at 0, 30, 60, 102, 132: blanks 8, 8, 20, 8,
    // median 8; 20 is above 15 but not above 24, so there is no large gap.
    // Starting at 108 and 138 instead, the blank of 26 is one.
    auto words_at = [](std::initializer_list<double> starts) {
        std::vector<PdfTextSpan> words;
        for (double x : starts)
            words.push_back(span("w" + std::to_string(int(x))).at(x, 500).width(22));
        return words;
    };
    auto words = words_at({0.0, 30.0, 60.0, 102.0, 132.0});
    auto gapped = words_at({0.0, 30.0, 60.0, 108.0, 138.0});

    // A short span inside a long one: the blank before the next span is
    // measured from the long span's end (5), not from the short one's (145).
    std::vector<PdfTextSpan> nested = {span("long").at(0, 500).width(200), span("inner").at(50, 500).width(10),
                                       span("after").at(205, 500).width(100)};

    // Fewer than 3 positive widths: the line must be wider than 0.8 of the
    // extent (100 here): 85 is, 75 is not (though above half of it).
    auto narrow_page = [](double width) {
        return std::vector<PdfTextSpan>{span("a").at(0, 500).width(0), span("b").at(100, 400).width(0),
                                        span("c").at(0, 700).width(width)};
    };

    const struct {
        const char* name;
        std::vector<PdfTextSpan> spans;
        Outcome expected;
    } cases[] = {
        {"two spans", {span("a").at(0, 700).width(400), span("b").at(0, 600).width(400)}, {{}, {"a", "b"}}},
        {"zero extent", {span("a").at(5, 1).width(0), span("b").at(5, 2).width(0), span("c").at(5, 3).width(0)},
         {{}, {"a", "b", "c"}}},
        {"title over two columns",
         titled,
         {{"Title"}, {"L0", "R0", "L1", "R1", "L2", "R2", "L3", "R3", "L4", "R4"}}},
        {"title of long words over two columns",
         worded_title,
         {{"t72", "t218", "t364"}, {"L0", "R0", "L1", "R1", "L2", "R2", "L3", "R3", "L4", "R4"}}},
        {"column lines on one baseline", two_columns(true),
         {{}, {"L0", "R0", "L1", "R1", "L2", "R2", "L3", "R3", "L4", "R4"}}},
        {"column lines of word spans on one baseline", column_words, {{}, column_word_texts}},
        {"blanks below three medians", words, {{"w0", "w30", "w60", "w102", "w132"}, {}}},
        {"blank above three medians", gapped, {{}, {"w0", "w30", "w60", "w108", "w138"}}},
        {"span inside another", nested, {{"long", "inner", "after"}, {}}},
        {"wider than 0.8 of the extent", narrow_page(85), {{"c"}, {"a", "b"}}},
        {"not wider than 0.8 of the extent", narrow_page(75), {{}, {"a", "b", "c"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = run(c.spans);
        EXPECT_EQ(outcome.removed, c.expected.removed);
        EXPECT_EQ(outcome.kept, c.expected.kept);
    }
}

TEST(ExtractFullWidthLines, RemovedSpansComeBackInListOrder) {
    // A footer, then half of a title's words, column text, the other half:
    // the removed spans come back in list order (not line by line, not by
    // x), and the kept ones keep theirs.
    std::vector<PdfTextSpan> spans = {span("Foot").at(72, 40).width(448)};
    auto title_word = [](int k) { return span("t" + std::to_string(k)).at(72 + 30.0 * k, 700).width(28).build(); };
    for (int k = 14; k >= 8; --k)
        spans.push_back(title_word(k));
    spans.push_back(span("c1").at(72, 600).width(200));
    spans.push_back(span("c2").at(320, 590).width(200));
    for (int k = 0; k < 8; ++k)
        spans.push_back(title_word(k));
    auto outcome = run(spans);
    EXPECT_EQ(outcome.removed, (std::vector<std::string>{"Foot", "t14", "t13", "t12", "t11", "t10", "t9", "t8", "t0",
                                                         "t1", "t2", "t3", "t4", "t5", "t6", "t7"}));
    EXPECT_EQ(outcome.kept, (std::vector<std::string>{"c1", "c2"}));
}

TEST(ExtractFullWidthLines, BaselinesWithin2OfTheLinesFirstSpanShareIt) {
    // A wide span at 700 and a narrow one 1.9 or 2.1 above it; a third span
    // elsewhere. Widths 200, 10, 10: the threshold is 100. Sharing the line
    // (same start, no gap), the narrow span leaves with the wide one.
    auto page = [](double second) {
        return std::vector<PdfTextSpan>{span("wide").at(0, 700).width(200), span("narrow").at(0, second).width(10),
                                        span("other").at(0, 500).width(10)};
    };
    auto shared = run(page(701.9));
    EXPECT_EQ(shared.removed, (std::vector<std::string>{"wide", "narrow"}));
    auto apart = run(page(702.1));
    EXPECT_EQ(apart.removed, (std::vector<std::string>{"wide"}));
    EXPECT_EQ(apart.kept, (std::vector<std::string>{"narrow", "other"}));
}

TEST(ExtractFullWidthLines, SpansPastTheLineCapStay) {
    // 10,000 narrow spans on their own baselines fill the line cap; a wide
    // span on a further baseline then belongs to no line and stays, while
    // one on an existing baseline is removed with its line.
    std::vector<PdfTextSpan> spans;
    for (std::size_t i = 0; i < limits::max_full_width_lines; ++i)
        spans.push_back(span("n").at(0, 10.0 * double(i)).width(5));
    spans.push_back(span("late").at(0, -100).width(400));
    spans.push_back(span("joins").at(5, 20.5).width(395));
    auto removed = extract_full_width_lines(spans);
    EXPECT_EQ(span_texts(removed), (std::vector<std::string>{"n", "joins"}));
    EXPECT_EQ(spans.size(), limits::max_full_width_lines);
    EXPECT_EQ(spans[limits::max_full_width_lines - 1].text, "late");
}

}  // namespace full_width_lines_test
}  // namespace zarn::pdf
