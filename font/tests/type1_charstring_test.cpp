/*
 * Runs short Type 1 charstring programs, written as text, and compares the state they leave in the
 * Type1Machine with the expected stack, stems, contours and accent. charstring turns the text into
 * bytes, run executes a program together with its subroutines, and stack_of reads the operands
 * left over. Each program starts on a fresh machine, so no case depends on another. Most tests are
 * tables of cases, with SCOPED_TRACE naming the one that fails.
 */
#include "font/src/type1/type1_charstring.h"

#include "font/tests/type1_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zarn::font {
namespace type1_charstring_test {

using test::charstring;

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The machine is returned even when the run failed, so a test can look at ok alone or at the state
// as well.
struct ProgramRun {
    Type1Machine machine;
    bool ok = false;
};

// Runs a program written as text with the subroutines given the same way.
ProgramRun run(const std::string& program, const std::vector<std::string>& subrs = {}) {
    // Subroutine numbers in a program are positions in this list, starting at 0.
    std::vector<std::vector<std::uint8_t>> compiled;
    for (const auto& subr : subrs)
        compiled.push_back(bytes(charstring(subr)));
    ProgramRun result;
    result.machine.subrs = compiled;
    result.ok = run_type1_charstring(result.machine, bytes(charstring(program)), 0);
    // compiled is destroyed on return, so the machine must not leave this function still referring
    // to it.
    result.machine.subrs = {};
    return result;
}

// Only the first size entries of values are live. The result runs from the bottom of the stack to
// the top.
std::vector<double> stack_of(const Type1Machine& machine) {
    return {machine.operands.values.begin(), machine.operands.values.begin() + machine.operands.size};
}

using Contour = std::vector<OutlinePoint>;

TEST(Type1Charstring, OperandCountsFailOrAreIgnored) {
    struct Case {
        const char* program;
        bool ok;
    };
    // hsbw takes two operands and sbw four. Path operators with a wrong count fail the glyph,
    // while stem operators with a wrong count are passed over. raw:n stands for the single byte n:
    // 247 starts a number of two bytes and 255 one of five, so the last two programs end inside a
    // number.
    const Case cases[] = {
        {"0 500 hsbw 10 rlineto endchar", false},  // rlineto with one operand fails the glyph
        {"0 500 hsbw 10 hstem 20 vstem 1 2 3 4 5 hstem3 1 2 3 4 5 vstem3 endchar", true},  // ignored
        {"500 hsbw endchar", false},
        {"1 2 3 sbw endchar", false},
        {"0 500 hsbw 5 rmoveto endchar", false},
        {"0 500 hsbw hmoveto endchar", false},
        {"0 500 hsbw vmoveto endchar", false},
        {"0 500 hsbw hlineto endchar", false},
        {"0 500 hsbw vlineto endchar", false},
        {"0 500 hsbw 1 2 3 4 5 rrcurveto endchar", false},
        {"0 500 hsbw 1 2 3 vhcurveto endchar", false},
        {"0 500 hsbw 1 2 3 hvcurveto endchar", false},
        {"0 500 hsbw 1 div endchar", false},
        {"0 500 hsbw 1 setcurrentpoint endchar", false},
        {"0 500 hsbw 1 callothersubr 1 2 seac", true},  // too few: cleared, recorded nothing, ended
        {"0 500 hsbw raw:12", false},                   // an escape with nothing after it
        {"0 500 hsbw raw:28 raw:2 raw:0 raw:15 raw:29 endchar", true},  // reserved codes
        {"0 500 hsbw raw:247", false},                  // a number cut off
        {"0 500 hsbw raw:255 raw:0 raw:0 raw:1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(run(c.program).ok, c.ok);
    }
}

// The values sit on both sides of each change of form: one byte holds -107 to 107, two bytes reach
// 1131 either way, and anything beyond takes five bytes.
TEST(Type1Charstring, NumberEncodings) {
    // One program pushing every form; no operator clears them.
    ProgramRun r = run("-107 107 108 1131 -108 -1131 1132 -1132 2000000000 -2000000000");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(stack_of(r.machine),
              (std::vector<double>{-107, 107, 108, 1131, -108, -1131, 1132, -1132, 2000000000, -2000000000}));
    // The byte forms themselves: 139 is 0, 247 0 is 108, 251 0 is -108.
    Type1Machine machine;
    // 250 255 is (250 - 247) · 256 + 255 + 108 = 1131, and 254 255 is the same sum negated. The
    // leading 255 near the end starts a 32-bit two's complement number, here -2.
    const std::vector<std::uint8_t> raw = {139, 247, 0, 250, 255, 251, 0, 254, 255, 255, 0xFF, 0xFF, 0xFF, 0xFE};
    ASSERT_TRUE(run_type1_charstring(machine, raw, 0));
    EXPECT_EQ(stack_of(machine), (std::vector<double>{0, 108, 1131, -108, -1131, -2}));
}

TEST(Type1Charstring, SideBearingAndStems) {
    struct Case {
        const char* program;
        std::vector<StemHint> hstems;
        std::vector<StemHint> vstems;
        double width;
    };
    // Stem positions are moved by the side bearing: vstem 10 after a bearing of 40 gives 50, and
    // the y bearing of 30 that only sbw can set turns hstem 10 into 40. Widths stay as written,
    // even the negative -21. One hstem with four operands makes two stems, and vstem3 makes three.
    const Case cases[] = {
        {"40 600 hsbw 10 80 vstem endchar", {}, {{50, 80}}, 600},
        {"40 600 hsbw 10 80 20 -21 hstem 0 10 20 30 40 50 vstem3 endchar", {{10, 80}, {20, -21}},
         {{40, 10}, {60, 30}, {80, 50}}, 600},
        {"40 30 700 0 sbw 10 80 hstem 10 80 vstem endchar", {{40, 80}}, {{50, 80}}, 700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        ProgramRun r = run(c.program);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.machine.hstems, c.hstems);
        EXPECT_EQ(r.machine.vstems, c.vstems);
        EXPECT_EQ(r.machine.width, c.width);
    }
}

TEST(Type1Charstring, ContoursFromMovesLinesAndCurves) {
    struct Case {
        const char* name;
        const char* program;
        std::vector<Contour> contours;
    };
    // Moves and lines are relative, and the first point starts at the side bearing. In the curve
    // case rrcurveto ends at (20, 20); vhcurveto leaves vertically through (20, 30) and (40, 60)
    // and arrives horizontally at (80, 60); hvcurveto does the reverse and ends at (91, 75). In
    // the case after it, vmoveto counts from the last point drawn, (30, 30), so the second contour
    // starts at (30, 35).
    const Case cases[] = {
        {"a repeated closing point is dropped",
         "10 500 hsbw 0 0 rmoveto 100 0 rlineto 0 100 rlineto -100 -100 rlineto closepath endchar",
         {{{10, 0, true}, {110, 0, true}, {110, 100, true}}}},
        {"a closing point elsewhere stays",
         "0 500 hsbw 0 0 rmoveto 100 0 rlineto 0 100 rlineto closepath endchar",
         {{{0, 0, true}, {100, 0, true}, {100, 100, true}}}},
        {"curves: two control points then the end",
         "0 500 hsbw 0 0 rmoveto 10 0 10 10 0 10 rrcurveto 10 20 30 40 vhcurveto 5 6 7 8 hvcurveto endchar",
         {{{0, 0, true}, {10, 0, false}, {20, 10, false}, {20, 20, true}, {20, 30, false}, {40, 60, false},
           {80, 60, true}, {85, 60, false}, {91, 67, false}, {91, 75, true}}}},
        {"h and v lines and moves; a move ends the contour",
         "0 500 hsbw 10 hmoveto 20 hlineto 30 vlineto 5 vmoveto -20 hlineto endchar",
         {{{10, 0, true}, {30, 0, true}, {30, 30, true}}, {{30, 35, true}, {10, 35, true}}}},
        {"the end of the program closes the contour", "0 500 hsbw 0 0 rmoveto 10 10 rlineto",
         {{{0, 0, true}, {10, 10, true}}}},
        {"a lone move draws nothing", "0 500 hsbw 5 5 rmoveto 5 5 rmoveto endchar", {}},
        {"a line with no move starts at the current point", "25 500 hsbw 10 0 rlineto 0 10 rlineto endchar",
         {{{25, 0, true}, {35, 0, true}, {35, 10, true}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun r = run(c.program);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.machine.contours, c.contours);
    }
}

TEST(Type1Charstring, FlexDrawsTwoCurvesAndEndsAtItsEnd) {
    // Other subroutine 1 opens the flex, 2 takes the point reached by each of the seven moves, and
    // 0 closes it with three arguments: the flex height 50 and the end point (100, 0). The two
    // pops fetch that end point back for setcurrentpoint.
    const std::string flex =
        "0 1 callothersubr "
        "50 10 rmoveto 0 2 callothersubr "  // the reference point
        "-30 -10 rmoveto 0 2 callothersubr 20 5 rmoveto 0 2 callothersubr 10 5 rmoveto 0 2 callothersubr "
        "10 5 rmoveto 0 2 callothersubr 20 -5 rmoveto 0 2 callothersubr 20 -10 rmoveto 0 2 callothersubr "
        "50 100 0 3 0 callothersubr pop pop setcurrentpoint ";
    // The reference point (50, 10) is not drawn itself; it is only the base of the next move, (50
    // - 30, 10 - 10) = (20, 0). The other six moves give two curves of three points each, meeting
    // at (50, 10). The final line starts from the flex's end: (100, 0 + 100).
    const Contour expected = {{0, 0, true},   {20, 0, false}, {40, 5, false},  {50, 10, true},
                              {60, 15, false}, {80, 10, false}, {100, 0, true}, {100, 100, true}};
    struct Case {
        const char* name;
        std::string program;
        std::vector<std::string> subrs;
    };
    const Case cases[] = {
        {"inline", "0 500 hsbw 0 0 rmoveto " + flex + "0 100 rlineto closepath endchar", {}},
        {"through subroutines as fonts write it",
         "0 500 hsbw 0 0 rmoveto 1 callsubr 50 10 rmoveto 2 callsubr -30 -10 rmoveto 2 callsubr 20 5 rmoveto "
         "2 callsubr 10 5 rmoveto 2 callsubr 10 5 rmoveto 2 callsubr 20 -5 rmoveto 2 callsubr 20 -10 rmoveto "
         "2 callsubr 50 100 0 0 callsubr 0 100 rlineto closepath endchar",
         {"3 0 callothersubr pop pop setcurrentpoint return", "0 1 callothersubr return",
          "0 2 callothersubr return"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun r = run(c.program, c.subrs);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.machine.contours.size(), 1u);
        EXPECT_EQ(r.machine.contours[0], expected);
        // The flex has to be over by now, or later moves would be taken for flex points instead of
        // starting contours.
        EXPECT_FALSE(r.machine.in_flex);
    }
}

TEST(Type1Charstring, SubroutinesAndOtherSubroutines) {
    struct Case {
        const char* name;
        std::string program;
        std::vector<std::string> subrs;
        bool ok;
        std::vector<double> stack;
        std::vector<StemHint> hstems;
    };
    // callsubr takes only the top number as its index, so "1 2 1 callsubr" leaves 1 and 2 for the
    // subroutine. In the hint replacement case, other subroutine 3 gets one argument, 1; pop
    // brings it back, and callsubr then runs subroutine 1, whose stem joins the earlier one. The
    // ten-deep case uses subroutines 0 to 9, each calling the next until the last pushes 1.
    const Case cases[] = {
        {"callsubr with an empty stack runs subroutine 0", "callsubr", {"7 return"}, true, {7}, {}},
        {"the rest of the stack stays for the subroutine", "1 2 1 callsubr", {"", "3 return"}, true, {1, 2, 3}, {}},
        {"numbers outside the list are skipped", "-1 callsubr 9 callsubr 4", {"7 return"}, true, {4}, {}},
        {"hint replacement adds the stems of its subroutine",
         "0 500 hsbw 10 20 hstem 1 1 3 callothersubr pop callsubr 5",
         {"", "100 30 hstem return"}, true, {5}, {{10, 20}, {100, 30}}},
        {"other arguments come back first argument first", "7 8 9 3 12 callothersubr pop pop pop", {}, true,
         {7, 8, 9}, {}},
        {"pop with nothing left gives 0", "pop", {}, true, {0}, {}},
        {"callothersubr with too few operands clears the stack", "5 callothersubr", {}, true, {}, {}},
        {"div leaves the quotient", "1 7 2 div", {}, true, {1, 3.5}, {}},
        {"a divisor of zero gives 0", "7 0 div", {}, true, {0}, {}},
        {"endchar in a subroutine ends the glyph", "0 callsubr 5", {"endchar"}, true, {}, {}},
        {"a subroutine's failure fails the glyph", "0 callsubr", {"1 rlineto"}, false, {}, {}},
        {"calls nested ten deep succeed", "0 callsubr",
         {"1 callsubr return", "2 callsubr return", "3 callsubr return", "4 callsubr return", "5 callsubr return",
          "6 callsubr return", "7 callsubr return", "8 callsubr return", "9 callsubr return", "1 return"},
         true, {1}, {}},
        {"a subroutine calling itself fails", "0 callsubr", {"0 callsubr return"}, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun r = run(c.program, c.subrs);
        EXPECT_EQ(r.ok, c.ok);
        // The stack and stems of a failed run are not compared; only the failure counts.
        if (!c.ok)
            continue;
        EXPECT_EQ(stack_of(r.machine), c.stack);
        EXPECT_EQ(r.machine.hstems, c.hstems);
    }
}

TEST(Type1Charstring, SeacRecordsItsComponents) {
    // The operands of seac are, in order, asb, adx, ady, the base code and the accent code. The
    // line after it stands there to show that seac finishes the glyph although the program goes
    // on.
    ProgramRun r = run("20 600 hsbw 0 0 rmoveto 10 10 rlineto 15 200 250 65 194 seac 5 5 rlineto");
    ASSERT_TRUE(r.ok);
    const Type1Accent& accent = r.machine.accent;
    EXPECT_TRUE(accent.present);
    EXPECT_EQ(accent.asb, 15);
    EXPECT_EQ(accent.adx, 200);
    EXPECT_EQ(accent.ady, 250);
    EXPECT_EQ(accent.base_code, 65);
    EXPECT_EQ(accent.accent_code, 194);
    EXPECT_TRUE(r.machine.finished);

    // Codes are clamped to 0 to 255: -5 becomes 0 and 300 becomes 255.
    ProgramRun clamped = run("0 0 0 -5 300 seac");
    EXPECT_EQ(clamped.machine.accent.base_code, 0);
    EXPECT_EQ(clamped.machine.accent.accent_code, 255);
}

TEST(Type1Charstring, WorkIsBounded) {
    // closepath needs no operands: a program of n of them is n tokens.
    auto tokens = [](std::size_t n) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i)
            text += "closepath ";
        return text;
    };
    // The limit is inclusive: 50,000 tokens pass and one more fails.
    EXPECT_TRUE(run(tokens(50000)).ok);
    EXPECT_FALSE(run(tokens(50001)).ok);
    // The count is shared with the subroutines.
    EXPECT_FALSE(run(tokens(25000) + "0 callsubr", {tokens(25000)}).ok);
    // Here the total stays near 49,000. In the failing program above, the closepaths alone make
    // exactly 50,000, which would still pass; the tokens of the call itself take it over.
    EXPECT_TRUE(run(tokens(24000) + "0 callsubr", {tokens(25000)}).ok);
    // A full operand stack fails the glyph instead of growing.
    std::string many;
    // One number more than the stack can hold, with no operator to clear it in between.
    for (std::size_t i = 0; i < limits::max_type1_operands + 1; ++i)
        many += "1 ";
    EXPECT_FALSE(run(many).ok);
}

}  // namespace type1_charstring_test
}  // namespace zarn::font
