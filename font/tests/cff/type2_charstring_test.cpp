/*
 * Runs Type 2 charstrings written as readable text and checks the widths, stems, contours and
 * limits that result. font_of wraps the text in a small font whose glyph 1 is the one under test,
 * and run executes that glyph and returns the machine, so tests can look at its state directly.
 * Later tests call the public advance and outline functions instead, which add rounding, clamping,
 * bounding boxes and the choice of the Private record. Expected points are absolute, while the
 * operands in the charstrings are relative.
 */
#include "font/src/cff/type2_charstring.h"

#include "font/tests/cff_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::font {
namespace type2_charstring_test {

using test::build_cff;
using test::Bytes;
using test::cff_dict;
using test::CffSpec;
using test::type2;

// Has to agree with the defaultWidthX that font_of writes into the Private DICT. A width given in
// a charstring is added to nominalWidthX, 300 there.
constexpr double default_width = 500;
constexpr double nominal_width = 300;

struct Program {
    std::string glyph;
    std::vector<std::string> subrs = {};
    std::vector<std::string> gsubrs = {};
};

CffFont font_of(const Program& program) {
    CffSpec spec;
    // Glyph 0 is a bare endchar, because the first glyph of a CFF font is .notdef; the program
    // under test becomes glyph 1.
    spec.charstrings = {type2("endchar"), type2(program.glyph)};
    test::CffPrivateSpec private_dict{cff_dict("500 defaultWidthX 300 nominalWidthX"), {}};
    for (const std::string& subr : program.subrs)
        private_dict.subrs.push_back(type2(subr));
    for (const std::string& subr : program.gsubrs)
        spec.global_subrs.push_back(type2(subr));
    spec.private_dict = private_dict;
    auto font = parse_cff(build_cff(spec));
    EXPECT_TRUE(font.ok());
    return std::move(font.value());
}

// The machine after running glyph 1 of the font.
struct GlyphRun {
    // False when the charstring was rejected. The machine is returned even then, as some cases
    // check the width and stems after a failure.
    bool ok;
    Type2Machine machine;
};

GlyphRun run(const CffFont& font) {
    // font_of writes a single Private record, so index 0 is the one that belongs to glyph 1.
    Type2Machine machine(font, font.private_dicts[0]);
    bool ok = run_type2_charstring(machine, font.program(font.charstrings[1]), 0);
    return {ok, std::move(machine)};
}

// Each entry is x, y and whether the point lies on the curve; false marks a control point of a
// cubic.
std::vector<OutlinePoint> points(std::initializer_list<std::tuple<double, double, bool>> list) {
    std::vector<OutlinePoint> out;
    for (auto [x, y, on] : list)
        out.push_back({x, y, on});
    return out;
}

// The first operator that clears the stack may carry one operand more than it needs, and that
// first operand plus 300 is the width. Stems need pairs, so an odd count reveals it: 10 20 30
// hstem gives width 310 and the stem (20, 30). Once an operator has decided, later extras are
// ignored.
TEST(Type2, WidthRuleAndStems) {
    struct Case {
        const char* name;
        std::string glyph;
        bool ok;
        double width;
        std::vector<StemHint> hstems;
        std::vector<StemHint> vstems;
    };
    // A stem is a start and a width, and the next start counts from the previous end: 10 20 5 -21
    // gives (10, 20), then 10 + 20 + 5 = 35 with width -21. Operands waiting at a hintmask become
    // vertical stems and continue that chain. An hstem without operands decides nothing, so 77 is
    // still taken by the rmoveto after it. The lone escape byte fails because its second byte is
    // absent.
    const Case cases[] = {
        {"odd hstem takes the width", "10 20 30 hstem endchar", true, 310, {{20, 30}}, {}},
        {"even hstem leaves the default", "20 30 hstem endchar", true, default_width, {{20, 30}}, {}},
        {"stems chain from the previous edge", "10 20 5 -21 hstemhm endchar", true, default_width,
         {{10, 20}, {35, -21}}, {}},
        {"vstem into vertical stems", "5 10 vstemhm endchar", true, default_width, {}, {{5, 10}}},
        {"rmoveto with 3 operands", "50 100 200 rmoveto endchar", true, 350, {}, {}},
        {"rmoveto with 1 operand fails", "100 rmoveto endchar", false, default_width, {}, {}},
        {"hmoveto without operand fails", "hmoveto endchar", false, default_width, {}, {}},
        {"hmoveto with 2", "-40 10 hmoveto endchar", true, 260, {}, {}},
        {"vmoveto with 2", "7 10 vmoveto endchar", true, 307, {}, {}},
        {"endchar with 1 operand", "20 endchar", true, 320, {}, {}},
        {"endchar with 4 operands (accent form)", "1 2 3 4 endchar", true, default_width, {}, {}},
        {"only the first operator decides", "0 0 rmoveto 10 20 30 hstem endchar", true, default_width,
         {{10, 20}}, {}},
        {"empty stem keeps the rule on", "hstem 77 0 0 rmoveto endchar", true, 377, {}, {}},
        {"hintmask operands are vertical stems", "10 20 hstemhm 30 40 hintmask #ff endchar", true,
         default_width, {{10, 20}}, {{30, 40}}},
        {"odd hintmask takes the width", "1 30 40 hintmask #ff endchar", true, 301, {}, {{30, 40}}},
        {"hintmask continues after the last vertical stem", "10 20 vstemhm 5 6 hintmask #ff endchar", true,
         default_width, {}, {{10, 20}, {35, 6}}},
        {"escape at the end fails", "0 0 rmoveto #0c", false, default_width, {}, {}},
    };
    for (const Case& c : cases) {
        CffFont font = font_of({c.glyph});
        GlyphRun r = run(font);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.machine.width, c.width) << c.name;
        EXPECT_EQ(r.machine.hstems, c.hstems) << c.name;
        EXPECT_EQ(r.machine.vstems, c.vstems) << c.name;
    }
}

TEST(Type2, PathOperators) {
    struct Case {
        const char* name;
        std::string glyph;
        std::vector<OutlinePoint> contour;  // the one finished contour
    };
    // Surplus operands are dropped, such as the 7 of the first case and the 99 of rlinecurve. In
    // vhcurveto the ninth operand moves the last point off the axis: x is 13 + 9 = 22. flex1
    // compares the summed deltas of its first five points: with 100 across and 10 up, the final 7
    // goes to x and y returns to the start, giving (107, 0). Arithmetic is not computed, so add
    // merely discards 1 and 2. The origin is not recorded as a point when no moveto came first.
    const Case cases[] = {
        {"rmoveto and rlineto", "10 20 rmoveto 5 0 0 5 7 rlineto endchar",
         points({{10, 20, true}, {15, 20, true}, {15, 25, true}})},
        {"hlineto alternates from horizontal", "0 0 rmoveto 10 20 30 hlineto endchar",
         points({{0, 0, true}, {10, 0, true}, {10, 20, true}, {40, 20, true}})},
        {"vlineto alternates from vertical", "0 0 rmoveto 10 20 vlineto endchar",
         points({{0, 0, true}, {0, 10, true}, {20, 10, true}})},
        {"rrcurveto", "0 0 rmoveto 1 2 3 4 5 6 9 rrcurveto endchar",
         points({{0, 0, true}, {1, 2, false}, {4, 6, false}, {9, 12, true}})},
        {"rcurveline", "0 0 rmoveto 1 1 1 1 1 1 10 0 rcurveline endchar",
         points({{0, 0, true}, {1, 1, false}, {2, 2, false}, {3, 3, true}, {13, 3, true}})},
        {"rlinecurve with odd count", "0 0 rmoveto 5 0 1 1 1 1 1 1 99 rlinecurve endchar",
         points({{0, 0, true}, {5, 0, true}, {6, 1, false}, {7, 2, false}, {8, 3, true}})},
        {"vvcurveto with dx1", "0 0 rmoveto 2 10 3 4 5 vvcurveto endchar",
         points({{0, 0, true}, {2, 10, false}, {5, 14, false}, {5, 19, true}})},
        {"hhcurveto with dy1", "0 0 rmoveto 2 10 3 4 5 hhcurveto endchar",
         points({{0, 0, true}, {10, 2, false}, {13, 6, false}, {18, 6, true}})},
        {"vvcurveto of 3 draws nothing", "0 0 rmoveto 1 2 3 vvcurveto endchar", points({{0, 0, true}})},
        {"vhcurveto with a fifth operand", "0 0 rmoveto 10 1 2 3 4 5 6 7 9 vhcurveto endchar",
         points({{0, 0, true},
                 {0, 10, false},
                 {1, 12, false},
                 {4, 12, true},
                 {8, 12, false},
                 {13, 18, false},
                 {22, 25, true}})},
        {"hvcurveto with a fifth operand", "0 0 rmoveto 10 1 2 3 4 hvcurveto endchar",
         points({{0, 0, true}, {10, 0, false}, {11, 2, false}, {15, 5, true}})},
        {"hflex ends at the starting height", "0 0 rmoveto 10 20 5 10 10 20 10 hflex endchar",
         points({{0, 0, true}, {10, 0, false}, {30, 5, false}, {40, 5, true}, {50, 5, false}, {70, 0, false},
                 {80, 0, true}})},
        {"hflex1 ends at the starting height", "0 0 rmoveto 10 5 20 5 10 10 20 -5 10 hflex1 endchar",
         points({{0, 0, true}, {10, 5, false}, {30, 10, false}, {40, 10, true}, {50, 10, false},
                 {70, 5, false}, {80, 0, true}})},
        {"flex draws both curves", "0 0 rmoveto 1 0 1 0 1 0 1 0 1 0 1 0 50 flex endchar",
         points({{0, 0, true}, {1, 0, false}, {2, 0, false}, {3, 0, true}, {4, 0, false}, {5, 0, false},
                 {6, 0, true}})},
        {"flex1 mostly horizontal", "0 0 rmoveto 20 2 20 2 20 2 20 2 20 2 7 flex1 endchar",
         points({{0, 0, true}, {20, 2, false}, {40, 4, false}, {60, 6, true}, {80, 8, false}, {100, 10, false},
                 {107, 0, true}})},
        {"flex1 mostly vertical", "0 0 rmoveto 2 20 2 20 2 20 2 20 2 20 7 flex1 endchar",
         points({{0, 0, true}, {2, 20, false}, {4, 40, false}, {6, 60, true}, {8, 80, false}, {10, 100, false},
                 {0, 107, true}})},
        {"fixed-point operands", "0.5 -1.25 rmoveto endchar", points({{0.5, -1.25, true}})},
        {"arithmetic clears the stack", "0 0 rmoveto 1 2 add 3 4 rlineto endchar",
         points({{0, 0, true}, {3, 4, true}})},
        {"reserved operator keeps the stack", "0 0 rmoveto 3 #02 4 rlineto endchar",
         points({{0, 0, true}, {3, 4, true}})},
        {"path before any moveto starts at the origin", "10 0 rlineto 0 10 rlineto endchar",
         points({{10, 0, true}, {10, 10, true}})},
    };
    for (const Case& c : cases) {
        CffFont font = font_of({c.glyph});
        GlyphRun r = run(font);
        EXPECT_TRUE(r.ok) << c.name;
        ASSERT_EQ(r.machine.contours.size(), 1u) << c.name;
        EXPECT_EQ(r.machine.contours[0], c.contour) << c.name;
    }
}

TEST(Type2, SubroutinesAndLimits) {
    std::vector<std::string> many_subrs(20, "return");
    struct Case {
        const char* name;
        Program program;
        bool ok;
        std::size_t contours;
    };
    // nested(3) makes subroutine 0 call 1 with operand -106, 1 call 2 with -105, and 2 draw. The
    // glyph itself calls subroutine 0, so the number of levels equals the number of subroutines.
    auto nested = [](int levels) {
        // Subroutine i calls i + 1; the last draws. Subroutine numbers are
        // biased by -107.
        std::vector<std::string> subrs;
        for (int i = 0; i < levels - 1; ++i)
            subrs.push_back(std::to_string(i + 1 - 107) + " callsubr return");
        subrs.push_back("0 0 rmoveto 1 1 rlineto return");
        return Program{"-107 callsubr endchar", subrs};
    };
    std::string tokens_100000;
    std::string tokens_100001;
    {
        // rmoveto + endchar = 4 tokens; fill with 0-operand hintmask-free
        // no-op pairs "1 #02" (a number and a reserved operator).
        std::string body;
        // Nothing in this filler takes the 1s off the stack, so the run must also cope with far
        // more operands than an operator needs.
        for (int i = 0; i < 49'998; ++i)
            body += "1 #02 ";
        tokens_100000 = "0 0 rmoveto " + body + "endchar";  // 3 + 99,996 + 1
        tokens_100001 = "0 0 rmoveto 1 " + body + "endchar";
    }
    // The operand plus a bias gives the index: 107 with fewer than 1240 subroutines, 1131 from
    // there on, so -107 and -1131 both mean subroutine 0. A call to 500 asks for index 607 and is
    // skipped without failing the glyph. Going too deep or over the token limit does fail it, and
    // no contour is finished.
    const Case cases[] = {
        {"local subroutine draws", {"0 0 rmoveto -107 callsubr endchar", {"5 5 rlineto return"}}, true, 1},
        {"global subroutine draws", {"0 0 rmoveto -107 callgsubr endchar", {}, {"5 5 rlineto return"}}, true, 1},
        {"out-of-range subroutine is skipped", {"0 0 rmoveto 500 callsubr 1 1 rlineto endchar"}, true, 1},
        {"empty stack call is skipped", {"0 0 rmoveto callsubr endchar", {"return"}}, true, 1},
        {"subroutine keeps the caller's operands", {"0 0 rmoveto 4 -107 callsubr rlineto endchar", {"6 return"}},
         true, 1},
        {"endchar in a subroutine ends the glyph", {"0 0 rmoveto -107 callsubr 9 9 rlineto", {"endchar"}}, true, 1},
        {"10 nested levels", nested(10), true, 1},
        {"11 nested levels fail", nested(11), false, 0},
        {"100,000 tokens", {tokens_100000}, true, 1},
        {"100,001 tokens fail", {tokens_100001}, false, 0},
        {"bias 1131 from 1240 subroutines", {"0 0 rmoveto -1131 callsubr endchar", std::vector<std::string>(1240, "1 1 rlineto return")}, true, 1},
    };
    for (const Case& c : cases) {
        CffFont font = font_of(c.program);
        GlyphRun r = run(font);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.machine.contours.size(), c.contours) << c.name;
    }
    // The subroutine's operand reached rlineto: (4, 6).
    CffFont font = font_of({"0 0 rmoveto 4 -107 callsubr rlineto endchar", {"6 return"}});
    EXPECT_EQ(run(font).machine.contours[0].back(), (OutlinePoint{4, 6, true}));
}

TEST(Type2, HintmaskSkipsMaskBytes) {
    // With no stem the mask is one byte; with 9 stems two. The byte after the
    // mask is a number (139 is 0) that would otherwise be a mask byte.
    struct Case {
        const char* name;
        std::string glyph;
        std::vector<OutlinePoint> contour;
    };
    // The mask takes one bit per stem, rounded up to bytes. The value #ff makes a miscount
    // visible: read as an operand it starts a fixed-point number and would swallow the next four
    // bytes, including the rmoveto.
    const Case cases[] = {
        {"no stems: one mask byte", "hintmask #ff 0 0 rmoveto 5 5 rlineto endchar",
         points({{0, 0, true}, {5, 5, true}})},
        {"nine stems: two mask bytes",
         "0 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 2 1 hstemhm hintmask #ff #ff 0 0 rmoveto 5 5 rlineto endchar",
         points({{0, 0, true}, {5, 5, true}})},
    };
    for (const Case& c : cases) {
        CffFont font = font_of({c.glyph});
        GlyphRun r = run(font);
        EXPECT_TRUE(r.ok) << c.name;
        ASSERT_EQ(r.machine.contours.size(), 1u) << c.name;
        EXPECT_EQ(r.machine.contours[0], c.contour) << c.name;
    }
}

TEST(Type2, AdvanceRoundsAndClamps) {
    struct Case {
        const char* name;
        std::string glyph;
        std::optional<std::uint16_t> advance;
    };
    // 0.5 + 300 = 300.5 rounds to 301, and -400 + 300 = -100 becomes 0. In the add case the
    // operator empties the stack without setting a width, so endchar finds no operand and the
    // default stays. The last case fails at the rmoveto with one operand, after hstem has already
    // set -100 + 300 = 200.
    const Case cases[] = {
        {"endchar alone: the default width", "endchar", 500},
        {"width operand plus nominal", "10 20 30 hstem endchar", 310},
        {"halves round away from zero", "0.5 0 0 rmoveto endchar", 301},
        {"arithmetic is not done: the default", "30000 30000 add endchar", 500},
        {"large width clamps", "32000 0 0 rmoveto endchar", 32300},
        {"negative width gives 0", "-400 0 0 rmoveto endchar", 0},
        {"a failed run still has its width", "-100 1 2 hstem 7 rmoveto", 200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cff_glyph_advance(font_of({c.glyph}), 1), c.advance) << c.name;

    CffFont font = font_of({"endchar"});
    EXPECT_EQ(cff_glyph_advance(font, 2), std::nullopt);

    // 70000 units (beyond any one operand) clamp to 65535.
    CffSpec spec;
    spec.charstrings = {type2("endchar"), type2("30000 endchar")};
    spec.private_dict = test::CffPrivateSpec{cff_dict("40000 nominalWidthX"), {}};
    auto wide = parse_cff(build_cff(spec));
    ASSERT_TRUE(wide.ok());
    EXPECT_EQ(cff_glyph_advance(wide.value(), 1), 65535);
}

TEST(Type2, OutlineNeedsFinishedContours) {
    struct Case {
        const char* name;
        std::string glyph;
        std::size_t contours;  // 0: no outline
        GlyphBox box;
    };
    // A contour is finished by the next moveto or by endchar; one still open when the program runs
    // out is lost. The curve case has the points (-0.5, 0), (1.25, -9.5), (1.25, 20.5) and (11.5,
    // 20.5), so its box runs from (0, -9) to (11, 20) after truncation. A failed run gives no
    // outline, whatever was drawn before.
    const Case cases[] = {
        {"endchar alone: none", "endchar", 0, {}},
        {"no endchar loses the open contour", "0 0 rmoveto 10 10 rlineto", 0, {}},
        {"no endchar keeps the contour a moveto closed",
         "0 0 rmoveto 10 10 rlineto 5 5 rmoveto 1 1 rlineto", 1, {0, 0, 10, 10}},
        {"moveto after moveto keeps a one-point contour", "5 5 rmoveto 1 1 rmoveto endchar", 2, {5, 5, 6, 6}},
        {"box includes control points, truncated towards zero",
         "-0.5 0 rmoveto 1.75 -9.5 0 30 10.25 0 rrcurveto endchar", 1, {0, -9, 11, 20}},
        {"failed run: none", "0 0 rmoveto 5 5 rlineto 1 rmoveto endchar", 0, {}},
    };
    for (const Case& c : cases) {
        auto outline = cff_glyph_outline(font_of({c.glyph}), 1);
        if (c.contours == 0) {
            EXPECT_EQ(outline, std::nullopt) << c.name;
            continue;
        }
        ASSERT_TRUE(outline) << c.name;
        EXPECT_EQ(outline->contours.size(), c.contours) << c.name;
        EXPECT_EQ(outline->bbox, c.box) << c.name;
    }
}

TEST(Type2, PrivateRecordByFdSelect) {
    CffSpec spec;
    spec.cid = true;
    spec.fd_array = {test::CffPrivateSpec{cff_dict("100 defaultWidthX"), {}},
                     test::CffPrivateSpec{cff_dict("200 defaultWidthX"), {}}};
    spec.charstrings = {type2("endchar"), type2("endchar"), type2("endchar")};
    // The format byte 0, then Font DICT 0 for glyph 0, 1 for glyph 1 and 7 for glyph 2. As there
    // are two Font DICTs, index 7 is brought down to the last one.
    spec.fd_select = {0, 0, 1, 7};
    Bytes charset = {0};
    for (std::uint16_t cid : {50, 60})
        test::put_be(charset, cid, 2);
    spec.charset = charset;
    auto font = parse_cff(build_cff(spec));
    ASSERT_TRUE(font.ok()) << font.error().message();
    EXPECT_EQ(cff_glyph_advance(font.value(), 0), 100);
    EXPECT_EQ(cff_glyph_advance(font.value(), 1), 200);
    EXPECT_EQ(cff_glyph_advance(font.value(), 2), 200);  // FD 7 of 2: the last
}

TEST(Type2, CidOutlineGoesThroughTheCharset) {
    CffSpec spec;
    spec.cid = true;
    spec.fd_array = {{}};
    spec.charstrings = {type2("endchar"), type2("1 1 rmoveto endchar"), type2("2 2 rmoveto endchar")};
    spec.fd_select = {0, 0, 0, 0};
    Bytes charset = {0};
    // Glyph 1 is CID 50 and glyph 2 is CID 1. CID 1 must therefore start at x = 2; taking it as a
    // glyph id would give 1.
    for (std::uint16_t cid : {50, 1})
        test::put_be(charset, cid, 2);
    spec.charset = charset;
    auto font = parse_cff(build_cff(spec));
    ASSERT_TRUE(font.ok());
    auto start = [&](std::uint16_t cid) {
        auto outline = cff_cid_glyph_outline(font.value(), cid);
        // The first x coordinate tells the glyphs apart; -1 stands for no outline, a value that
        // neither drawn glyph starts at.
        return outline ? outline->contours[0][0].x : -1.0;
    };
    EXPECT_EQ(start(50), 1);
    EXPECT_EQ(start(1), 2);
    EXPECT_EQ(start(2), 2);  // no CID 2: taken as the glyph id
    // CID 9 is not in the charset, and as a glyph id it lies beyond the three glyphs.
    EXPECT_EQ(start(9), -1);

    // In a font that is not CID-keyed the id is the glyph id.
    CffFont plain = font_of({"3 3 rmoveto endchar"});
    auto outline = cff_cid_glyph_outline(plain, 1);
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->contours[0][0].x, 3);
}

}  // namespace type2_charstring_test
}  // namespace zarn::font
