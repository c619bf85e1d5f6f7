#include "font/src/type3_outline.h"

#include "font/src/types/glyph_outline_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::font {

// Readable failures: points as (x, y, on|off).
void PrintTo(const OutlinePoint& point, std::ostream* out) {
    *out << "(" << point.x << ", " << point.y << (point.on_curve ? ", on)" : ", off)");
}

namespace type3_outline_test {

using Contour = std::vector<OutlinePoint>;

constexpr core::Transform milli{0.001, 0, 0, 0.001, 0, 0};
constexpr core::Transform unit{1, 0, 0, 1, 0, 0};

// Thousandths of the procedure's units times 1000 differ from them in the
// last bits; points match within 1e-9.
bool same_contours(const std::vector<Contour>& got, const std::vector<Contour>& want) {
    if (got.size() != want.size())
        return false;
    for (std::size_t c = 0; c < got.size(); ++c) {
        if (got[c].size() != want[c].size())
            return false;
        for (std::size_t i = 0; i < got[c].size(); ++i) {
            const OutlinePoint& a = got[c][i];
            const OutlinePoint& b = want[c][i];
            if (std::abs(a.x - b.x) > 1e-9 || std::abs(a.y - b.y) > 1e-9 || a.on_curve != b.on_curve)
                return false;
        }
    }
    return true;
}

std::optional<GlyphOutline> outline_of(std::string_view procedure, const core::Transform& matrix = milli) {
    return type3_outline({reinterpret_cast<const std::uint8_t*>(procedure.data()), procedure.size()}, matrix);
}

// Procedures drawn through [0.001 0 0 0.001 0 0], so points keep their
// values: the contours each operator leaves.
TEST(Type3Outline, PathOperators) {
    struct Case {
        std::string_view procedure;
        std::vector<Contour> contours;
    };
    const Case cases[] = {
        {"0 0 m 100 0 l 100 100 l h", {{{0, 0, true}, {100, 0, true}, {100, 100, true}}}},
        {"0 0 100 50 re f", {{{0, 0, true}, {100, 0, true}, {100, 50, true}, {0, 50, true}}}},
        {"0 0 m 10 10 20 10 30 0 c S", {{{0, 0, true}, {10, 10, false}, {20, 10, false}, {30, 0, true}}}},
        // v: the current point is the first control point.
        {"5 6 m 20 10 30 0 v", {{{5, 6, true}, {5, 6, false}, {20, 10, false}, {30, 0, true}}}},
        // y: the end point is also the second control point.
        {"5 6 m 10 10 30 0 y", {{{5, 6, true}, {10, 10, false}, {30, 0, false}, {30, 0, true}}}},
        // re keeps the current contour apart and leaves none open; the
        // current point it sets feeds a following v.
        {"0 0 m 1 1 l 10 20 3 4 re 7 7 8 8 v",
         {{{0, 0, true}, {1, 1, true}},
          {{10, 20, true}, {13, 20, true}, {13, 24, true}, {10, 24, true}},
          {{10, 20, false}, {7, 7, false}, {8, 8, true}}}},
        // Missing operands read as 0, matched from the top.
        {"5 l 7 8 l", {{{0, 5, true}, {7, 8, true}}}},
        // Operands below those taken stay for the next operator.
        {"1 2 3 4 m l", {{{3, 4, true}, {1, 2, true}}}},
        // Every painting operator ends a contour and keeps the operands.
        {"0 0 m 1 0 l 9 f* 2 l 3 l B* 4 l 5 l b* 6 l 7 l F 8 l 8 l",
         {{{0, 0, true}, {1, 0, true}},
          {{9, 2, true}, {0, 3, true}},
          {{0, 4, true}, {0, 5, true}},
          {{0, 6, true}, {0, 7, true}},
          {{0, 8, true}, {0, 8, true}}}},
        {"0 0 m 1 1 l s 2 2 m 3 3 l B 4 4 m 5 5 l b",
         {{{0, 0, true}, {1, 1, true}}, {{2, 2, true}, {3, 3, true}}, {{4, 4, true}, {5, 5, true}}}},
        // n drops only the current contour.
        {"0 0 m 1 1 l h 2 2 m 3 3 l n", {{{0, 0, true}, {1, 1, true}}}},
        // One-point contours are dropped at every finish.
        {"0 0 m 1 1 m 2 2 l h 3 3 m h", {{{1, 1, true}, {2, 2, true}}}},
        // The contour still open at the end is kept.
        {"0 0 m 1 1 l", {{{0, 0, true}, {1, 1, true}}}},
        // cm places the points drawn after it, as on a page; Q restores the
        // matrix q saved (gs writes its glyphs under "0.01 0 0 0.01 0 0 cm").
        {"1 0 0 1 50 50 cm 0 0 m 10 0 l 10 10 l h", {{{50, 50, true}, {60, 50, true}, {60, 60, true}}}},
        {"q 2 0 0 2 0 0 cm 0 0 m 5 0 l Q 5 5 l", {{{0, 0, true}, {10, 0, true}, {5, 5, true}}}},
        {"Q Q 0 0 m 1 1 l", {{{0, 0, true}, {1, 1, true}}}},
        // Other operators of any length clear the operands: d0 and w here.
        {"500 0 d0 0 0 m 1 1 2 w l", {{{0, 0, true}, {0, 0, true}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.procedure);
        auto outline = outline_of(c.procedure);
        ASSERT_TRUE(outline.has_value());
        EXPECT_PRED2(same_contours, outline->contours, c.contours);
        EXPECT_TRUE(outline->hstems.empty());
        EXPECT_TRUE(outline->vstems.empty());
    }
}

// Bitmap glyphs: an image mask becomes rectangles over its painted runs,
// a run repeated on the rows below growing its rectangle downwards. The
// masks come from the source by dictionary bytes or XObject name.
TEST(Type3Outline, ImageMasksBecomeRectangles) {
    // Rows top first: "##." then "##." then ".#.": two rectangles.
    const Type3ImageMask mask{3, 3, {1, 1, 0, 1, 1, 0, 0, 1, 0}};
    std::vector<std::string> asked;
    Type3ImageSource images;
    images.inline_image = [&](std::span<const std::uint8_t> dictionary, std::span<const std::uint8_t> data) {
        asked.push_back(std::string(dictionary.begin(), dictionary.end()) + "|" +
                        std::string(data.begin(), data.end()));
        return std::optional<Type3ImageMask>(mask);
    };
    images.xobject = [&](std::string_view name) {
        asked.push_back("Do " + std::string(name));
        return name == "Im1" ? std::optional<Type3ImageMask>(mask) : std::nullopt;
    };
    const std::vector<Contour> scaled = {
        {{0, 100, true}, {200, 100, true}, {200, 300, true}, {0, 300, true}},
        {{100, 0, true}, {200, 0, true}, {200, 100, true}, {100, 100, true}},
    };
    struct Case {
        std::string_view procedure;
        std::vector<Contour> contours;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        // The samples run from one white byte after ID to the white byte
        // before EI, "EI" inside them included; nothing in them is an operator.
        {"q 300 0 0 300 0 0 cm BI /IM true /W 3 /H 3 ID a EIx 0 0 m\nEI Q 9 9 m 9 10 l",
         {scaled[0], scaled[1], {{9, 9, true}, {9, 10, true}}},
         {" /IM true /W 3 /H 3 |a EIx 0 0 m"}},
        {"300 0 0 300 0 0 cm /Im1 Do /Im2 Do", scaled, {"Do Im1", "Do Im2"}},
        // Without EI the scan stops.
        {"0 0 m 1 1 l BI /W 1 ID abc", {{{0, 0, true}, {1, 1, true}}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        asked.clear();
        auto outline = type3_outline(
            {reinterpret_cast<const std::uint8_t*>(c.procedure.data()), c.procedure.size()}, milli, images);
        ASSERT_TRUE(outline.has_value());
        EXPECT_PRED2(same_contours, outline->contours, c.contours);
        EXPECT_EQ(asked, c.asked);
    }
    // Without a source an image draws nothing.
    EXPECT_FALSE(outline_of("300 0 0 300 0 0 cm /Im1 Do BI /W 1 ID a EI").has_value());
}

// How the bytes split into numbers, operators and the rest.
TEST(Type3Outline, Tokens) {
    struct Case {
        std::string_view procedure;
        std::vector<Contour> contours;
    };
    const Case cases[] = {
        // Tabs, CR and LF separate; operators need no space before them.
        {"0\t0\rm\n1.5 -2l", {{{0, 0, true}, {1.5, -2, true}}}},
        {"0 0m+3 .5l", {{{0, 0, true}, {3, 0.5, true}}}},
        // Exponents, with their sign only straight after E or e.
        {"0 0 m 1e2 2.5E-1 l", {{{0, 0, true}, {100, 0.25, true}}}},
        {"0 0 m 1e+1 2- l", {{{0, 0, true}, {10, 2, true}}}},  // "2" then a lone "-"
        // Tokens that are not numbers are passed over without clearing.
        {"4 0 0 m - 1.2.3 . 1e 9 l", {{{0, 0, true}, {4, 9, true}}}},
        // A comment runs to the line end; one at the end stops the scan.
        {"0 0 m % 5 5 l\r 1 1 l % 7 7 l", {{{0, 0, true}, {1, 1, true}}}},
        {"0 0 m %comment\n 2 2 l", {{{0, 0, true}, {2, 2, true}}}},
        // Any other byte clears the operands: brackets, names, strings.
        {"0 0 m 3 3 [ l 4 4 /Name 5 l", {{{0, 0, true}, {0, 0, true}, {0, 5, true}}}},
        {"0 0 m 6 6 (x) l", {{{0, 0, true}, {0, 0, true}}}},
        {std::string_view("0 0 m 6 6 \0 l", 13), {{{0, 0, true}, {0, 0, true}}}},
        {"0 0 m 6 6 \xff l 7 7 \x0c l", {{{0, 0, true}, {0, 0, true}, {0, 0, true}}}},
        // Operators run over letters, "*" and "'": "f*" and "ff*" differ.
        {"0 0 m 1 1 l 3 3 ff* l", {{{0, 0, true}, {1, 1, true}, {0, 0, true}}}},
        {"0 0 m 1 1 l 3 3 ' 2 l", {{{0, 0, true}, {1, 1, true}, {0, 2, true}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.procedure);
        auto outline = outline_of(c.procedure);
        ASSERT_TRUE(outline.has_value());
        EXPECT_PRED2(same_contours, outline->contours, c.contours);
    }
}

TEST(Type3Outline, NoContourGivesNone) {
    const std::string_view procedures[] = {
        "",
        "   % only a comment",
        "0 0 m 5 5 l n",
        "0 0 m S",
        "500 0 d0 1 0 0 1 0 0 cm",
        "0 0 m h 1 1 m f",
        "BT /F1 12 Tf (abc) Tj ET",
    };
    for (std::string_view procedure : procedures) {
        SCOPED_TRACE(procedure);
        EXPECT_FALSE(outline_of(procedure).has_value());
    }
}

// Points go through the font matrix into thousandths of an em; the box
// truncates its minima and rounds its maxima up, within 16 bits.
TEST(Type3Outline, MatrixAndBox) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    auto near = [](double got, double want) {
        if (std::isnan(want) || std::isinf(want))
            return std::isnan(want) ? std::isnan(got) : got == want;
        return std::abs(got - want) < 1e-9;
    };
    struct Case {
        const char* label;
        std::string_view procedure;
        core::Transform matrix;
        Contour first;
        GlyphBox box;
    };
    const Case cases[] = {
        {"thousandths", "0 0 m 100 0 l 100 100 l h", milli, {{0, 0, true}, {100, 0, true}, {100, 100, true}},
         {0, 0, 100, 100}},
        {"unit matrix scales by 1000", "0 0 m 0.5 0.25 l", unit, {{0, 0, true}, {500, 250, true}}, {0, 0, 500, 250}},
        {"rotation, skew and offset", "1 2 m 3 4 l", {0, 0.5, -0.25, 0, 2, 4},
         {{1500, 4500, true}, {1000, 5500, true}}, {1000, 4500, 1500, 5500}},
        {"fractions", "-10.5 -3.2 m 10.2 7.9 l", milli, {{-10.5, -3.2, true}, {10.2, 7.9, true}},
         {-10, -3, 11, 8}},
        {"control points count", "0 0 m -20 50 120 -30 100 0 c", milli,
         {{0, 0, true}, {-20, 50, false}, {120, -30, false}, {100, 0, true}}, {-20, -30, 120, 50}},
        {"clamped to 16 bits", "-40000 0 m 40000 50000 l", milli, {{-40000, 0, true}, {40000, 50000, true}},
         {-32768, 0, 32767, 32767}},
        // 1e999 reads as infinity; times the matrix's zero it makes NaN,
        // which takes no part in the box.
        {"infinity and NaN", "0 0 m 1e999 1 l", milli, {{0, 0, true}, {inf, nan, true}}, {0, 0, 32767, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto outline = outline_of(c.procedure, c.matrix);
        ASSERT_TRUE(outline.has_value());
        ASSERT_FALSE(outline->contours.empty());
        ASSERT_EQ(outline->contours[0].size(), c.first.size());
        for (std::size_t i = 0; i < c.first.size(); ++i) {
            EXPECT_TRUE(near(outline->contours[0][i].x, c.first[i].x)) << i << ": " << outline->contours[0][i].x;
            EXPECT_TRUE(near(outline->contours[0][i].y, c.first[i].y)) << i << ": " << outline->contours[0][i].y;
            EXPECT_EQ(outline->contours[0][i].on_curve, c.first[i].on_curve) << i;
        }
        EXPECT_EQ(outline->bbox, c.box);
    }
}

std::string repeated(std::string_view piece, std::size_t count) {
    std::string out;
    out.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

// Past the byte form's limits the scan stops where it is, so what comes out
// always reads back.
TEST(Type3Outline, CapsStopTheScan) {
    struct Case {
        const char* label;
        std::string procedure;
        std::size_t contours;
        std::size_t last_contour_points;
    };
    const Case cases[] = {
        {"10,000 points in one contour", "0 0 m " + repeated("1 1 l ", 9'999), 1, 10'000},
        {"10,001 points stop at 10,000", "0 0 m " + repeated("1 1 l ", 10'005) + "0 0 9 9 re", 1, 10'000},
        {"1000 rectangles", repeated("0 0 1 1 re ", 1000), 1000, 4},
        {"1001 rectangles keep 1000", repeated("0 0 1 1 re ", 1001) + "0 0 m 5 5 l", 1000, 4},
        {"total points capped", repeated("0 0 m " + repeated("1 1 l ", 499) + "h ", 250), 200, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto outline = outline_of(c.procedure);
        ASSERT_TRUE(outline.has_value());
        EXPECT_EQ(outline->contours.size(), c.contours);
        EXPECT_EQ(outline->contours.back().size(), c.last_contour_points);
        auto read = deserialize_glyph_outline(serialize_glyph_outline(*outline));
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->contours.size(), c.contours);
    }
}

// A long run of numbers keeps its latest ones, which are what operators read.
TEST(Type3Outline, LongOperandRunsKeepTheTop) {
    std::string procedure = "0 0 m " + repeated("9 ", 20'000) + "1 2 3 4 l l";
    auto outline = outline_of(procedure);
    ASSERT_TRUE(outline.has_value());
    EXPECT_PRED2(same_contours, outline->contours, (std::vector<Contour>{{{0, 0, true}, {3, 4, true}, {1, 2, true}}}));
}

}  // namespace type3_outline_test
}  // namespace zarn::font
