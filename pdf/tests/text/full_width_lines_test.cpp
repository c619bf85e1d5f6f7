#include "pdf/src/text/full_width_lines.h"

#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace {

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

TEST(ExtractFullWidthLines, TakesOutWideLinesWithoutLargeGaps) {
    auto titled = two_columns(false);
    titled.insert(titled.begin() + 3, span("Title").at(72, 700).width(448));

    // Starts 0, 30, 60, 140, 170: steps 30, 30, 80, 30, median 30; 80 is
    // above 15 but not above 90, so there is no large gap.
    std::vector<PdfTextSpan> words;
    for (double x : {0.0, 30.0, 60.0, 140.0, 170.0})
        words.push_back(span("w" + std::to_string(int(x))).at(x, 500).width(25));
    auto gapped = words;
    gapped[3].x = 160;  // steps 30, 30, 100, 10: 100 > 90 (median 30) is a large gap
    gapped[4].x = 170;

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
        {"column lines on one baseline", two_columns(true),
         {{}, {"L0", "R0", "L1", "R1", "L2", "R2", "L3", "R3", "L4", "R4"}}},
        {"steps below three medians", words, {{"w0", "w30", "w60", "w140", "w170"}, {}}},
        {"step above three medians", gapped, {{}, {"w0", "w30", "w60", "w140", "w170"}}},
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
    for (std::size_t i = 0; i < max_full_width_lines; ++i)
        spans.push_back(span("n").at(0, 10.0 * double(i)).width(5));
    spans.push_back(span("late").at(0, -100).width(400));
    spans.push_back(span("joins").at(5, 20.5).width(395));
    auto removed = extract_full_width_lines(spans);
    EXPECT_EQ(span_texts(removed), (std::vector<std::string>{"n", "joins"}));
    EXPECT_EQ(spans.size(), max_full_width_lines);
    EXPECT_EQ(spans[max_full_width_lines - 1].text, "late");
}

}  // namespace
}  // namespace zarn::pdf
