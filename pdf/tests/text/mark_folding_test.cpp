#include "pdf/src/text/line_building.h"
#include "pdf/src/text/mark_folding.h"
#include "pdf/src/text/order.h"

#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zarn::pdf {
namespace mark_folding_test {

using testing::line_text;
using testing::line_texts;
using testing::span;

TEST(MarkSpans, AreMarksAndSpacingAccentsOnly) {
    struct Case {
        const char* text;
        bool mark;
    };
    const Case cases[] = {
        {"\u00b4", true},       {"`", true},     {"\u02c6", true}, {"\u00a8", true}, {"\u02c7", true},
        {"\u00b8", true},       {"\u0301", true}, {"\u05b8", true}, {"\u0e48", true}, {"\u00b4\u00b4", true},
        {"'", false},           {"\"", false},   {"e", false},     {"\u00b4e", false}, {"", false},
        {"\u0915", false},      {" ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_mark_span(span(c.text)), c.mark);
    }
}

// The texts of one line's spans, given left to right with their x and
// width, after the marks are folded.
struct LineCase {
    const char* name;
    std::vector<PdfTextSpan> spans;
    std::vector<std::string> texts;
};

TEST(MarkSpans, FoldOntoTheLetterTheyStandOver) {
    const LineCase cases[] = {
        // TeX's \'e: the accent painted first, over the e that follows.
        {"acute before its letter",
         {span("caf").at(169.19, 683).width(12.45), span("\u00b4").at(181.37, 683).width(4.98),
          span("e").at(181.64, 683).width(4.43)},
         {"caf", "\u00e9"}},
        // The accent starts right of its letter's start: it sorts after it.
        {"diaeresis over the first letter of the span before it",
         {span("Z").at(358.46, 683).width(6.09), span("uric").at(364.54, 683).width(16.63),
          span("\u00a8").at(364.81, 683).width(4.98)},
         {"Z", "\u00fcric"}},
        {"circumflex over the middle of a span",
         {span("br").at(248.73, 683).width(9.44), span("\u02c6").at(258.44, 683).width(4.98),
          span("ul").at(258.17, 683).width(8.3)},
         {"br", "\u00fbl"}},
        // The dot of a dotless i gives way to the mark above it.
        {"diaeresis over a dotless i",
         {span("na").at(290.81, 683).width(10.52), span("\u00a8").at(300.22, 683).width(4.98),
          span("\u0131v").at(301.33, 683).width(8.03)},
         {"na", "\u00efv"}},
        {"cedilla under a c",
         {span("Fran").at(100, 683).width(20), span("c").at(120, 683).width(4.4),
          span("\u00b8").at(120.5, 683).width(3), span("ais").at(124.4, 683).width(12)},
         {"Fran", "\u00e7", "ais"}},
        // A combining point of no width drawn after its letter.
        {"a point of no width after its letter",
         {span("\u05e9").at(100, 683).width(6), span("\u05b8").at(106, 683).width(0)},
         {"\u05e9\u05b8"}},
        {"a second mark on a letter that has one",
         {span("\u00a8").at(99.9, 683).width(4.4), span("e\u0301").at(100, 683).width(4.4)},
         {"\u00e9\u0308"}},
        {"an accent over no letter stays",
         {span("ab").at(100, 683).width(10), span("\u00b4").at(130, 683).width(4)},
         {"ab", "\u00b4"}},
        // TeX's \c c and \"o: the run ends in the accent and the letter
        // opens the next run, drawn back over it.
        {"cedilla ending the run before its letter",
         {span("fran\u00b8").at(306.2, 704).width(21.89), span("caise.").at(323.67, 704).width(23.3)},
         {"fran", "\u00e7aise."}},
        {"diaeresis ending the run before its letter",
         {span("Angstr\u00a8").at(72, 680).width(34.68), span("om,").at(101.69, 680).width(16.06)},
         {"Angstr", "\u00f6m,"}},
        {"acute ending a run, a blank run drawn over it, then its letter",
         {span("L\u00b4").at(193.27, 646).width(11.21), span(" ").at(193.68, 646).width(3.3),
          span("od").at(199.5, 646).width(10.51),
          span("\u00b4").at(209.73, 646).width(4.98), span("z").at(210.01, 646).width(4.43)},
         {"L", " ", "\u00f3d", "\u017a"}},
        {"grave ending a run before its letter",
         {span("d\u00e9j`").at(361.45, 704).width(12.46), span("a").at(369.2, 704).width(4.98)},
         {"d\u00e9j", "\u00e0"}},
        {"a tilde ending a run that nothing overlaps stays",
         {span("a~").at(100, 683).width(10), span("b").at(110.5, 683).width(5)},
         {"a~", "b"}},
        {"an accent ending a run that nothing overlaps stays",
         {span("ab\u00b4").at(100, 683).width(12), span("cd").at(113, 683).width(10)},
         {"ab\u00b4", "cd"}},
        {"an accent before a digit stays",
         {span("ab\u00b4").at(100, 683).width(12), span("12").at(108, 683).width(10)},
         {"ab\u00b4", "12"}},
        {"an apostrophe is no accent",
         {span("don").at(100, 683).width(15), span("'").at(113, 683).width(3), span("t").at(116, 683).width(3)},
         {"don", "'", "t"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PdfTextSpan> spans = c.spans;
        fold_line_marks(spans);
        EXPECT_EQ(testing::span_texts(spans), c.texts);
    }
}

TEST(MarkSpans, AccentsRaisedOverCapitalsFoldInBothLineBuilders) {
    // TeX raises the accent over a capital by the capital's height above x:
    // 2.5 at 10 pt, off the line's baseline by more than 2.0.
    const std::vector<PdfTextSpan> word = {span("\u00b4").at(100.8, 702.5).width(5), span("E").at(100, 700).width(6.8),
                                           span("cole").at(106.8, 700).width(18),
                                           span("normale").at(130, 700).width(35)};
    EXPECT_EQ(line_texts(build_text_lines(word)), (std::vector<std::string>{"\u00c9cole normale"}));
    std::vector<PdfTextSpan> page = word;
    for (double y : {680.0, 660.0, 640.0, 620.0})
        page.push_back(span("body").at(100, y).width(20));
    auto lines = compute_reading_order(std::move(page), {}, nullptr);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(line_text(lines[0]), "\u00c9cole normale");
}

}  // namespace mark_folding_test
}  // namespace zarn::pdf
