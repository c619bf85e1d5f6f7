/*
 * Runs short pieces of page content through the interpreter and checks the graphics state, text
 * matrices, operand stack, text spans and warnings they leave behind. Operands and state persist
 * in a ContentRun, so a test can call interpret several times: first to set up values, then to run
 * the operator in question. Tables of refused input start from unusual values where they can,
 * because a refused operator must keep them and not fall back to defaults. NaN and infinity are
 * pushed straight onto the operand stack before the keyword runs. The last tests feed content in
 * several parts and compare it with the joined content.
 */
#include "pdf/src/content/interpreter/content_interpreter.h"
#include "pdf/src/content/content_streams.h"
#include "pdf/src/limits.h"
#include "pdf/tests/content/content_test_support.h"
#include "pdf/tests/content/text_run_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace interpreter_test {

using testing::ContentRun;
using testing::MiniPdf;
using testing::run_warning_record;
using testing::RunRecord;

// Compares unequal even to itself, so a stored NaN has to be checked with std::isnan.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Numbers on the stack before a keyword runs: the lexer itself never makes
// NaN or infinity, but the operators must still refuse them.
void push_numbers(ContentRun& content, std::initializer_list<double> numbers) {
    // Pushed in list order, so the last number ends up on top, as when the same numbers are read
    // from text.
    for (double n : numbers)
        content.run.operands.emplace_back().value = n;
}

TEST(InterpretContent, OperatorsSeeOnlyTheirOwnOperands) {
    ContentRun content;
    // cm takes the six operands nearest to it, 2 to 7. The surplus 1 is dropped with them, because
    // the stack is emptied after the keyword and nothing may leak into the next operator.
    content.interpret("1 2 3 4 5 6 7 cm");
    EXPECT_EQ(content.run.graphics.state.ctm, (core::Transform{2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(content.run.operands.empty());
    EXPECT_TRUE(content.records().empty());
}

TEST(InterpretContent, UnknownKeywordsDropPendingOperandsSilently) {
    for (std::string_view keyword : {"xyz", "i", "ri", "BX", "EX", "MP", "DP", "ID", "EI"}) {
        SCOPED_TRACE(keyword);
        ContentRun content;
        // The first call only fills the stack and the second runs the keyword. ID and EI are in
        // the list because, without a BI before them, they are keywords like any other unknown
        // one.
        content.interpret("/Name 1 (s) [2] << /K 3 >> ").interpret(keyword);
        EXPECT_TRUE(content.run.operands.empty());
        EXPECT_TRUE(content.records().empty());
    }
}

TEST(InterpretContent, OperandsAfterTheLastKeywordStay) {
    ContentRun content;
    // The operands are cleared by a keyword and not by the end of the content, so these three wait
    // for whatever is interpreted next.
    content.interpret("q 1 /N (s)");
    ASSERT_EQ(content.run.operands.size(), 3u);
    EXPECT_EQ(content.run.operands[0], Operand{1.0});
    EXPECT_EQ(content.run.operands[1], Operand{OperandName{"N"}});
    EXPECT_EQ(content.run.operands[2], Operand{OperandString{"s"}});
}

TEST(InterpretContent, RunEndsWithoutCleaningUp) {
    ContentRun content;
    // The end of the content implies neither Q nor ET: both saved states and the open text object
    // remain, and nothing is reported.
    content.interpret("q q BT 1 0 0 1 5 5 Tm");
    EXPECT_EQ(content.run.graphics.saved_states.size(), 2u);
    EXPECT_TRUE(content.run.text.in_text_object);
    EXPECT_EQ(content.run.text.text_matrix, (core::Transform{1, 0, 0, 1, 5, 5}));
    EXPECT_TRUE(content.records().empty());
}

TEST(InterpretContent, MalformedTokensAreSkippedSilently) {
    ContentRun content;
    // Skipping must not count as running a keyword. If the two control bytes did, they would drop
    // the 2 before w could take it, and the width would stay at 1.
    content.interpret("2 \x01\x02 w ) 3 } J > null obj R endobj 4 M");
    EXPECT_EQ(content.run.graphics.state.line_width, 2);
    EXPECT_EQ(content.run.graphics.state.miter_limit, 4);
    EXPECT_TRUE(content.records().empty());
}

TEST(InterpretContent, WarningsCarryTheRunsPageAndNoOffset) {
    ContentRun content;
    content.run.environment.page_index = 4;
    // Q with nothing saved is a short way to cause a warning. The page index comes from the run's
    // environment, set just before.
    content.interpret("Q");
    ASSERT_EQ(content.sink->records.size(), 1u);
    const PdfWarning& record = content.sink->records[0];
    EXPECT_EQ(record.page_index, 4u);
    EXPECT_EQ(record.offset, std::nullopt);
    EXPECT_EQ(record.kind, PdfWarningKind::InvalidState);
    EXPECT_EQ(record.level, core::WarningLevel::Warning);
}

// q and Q

TEST(GraphicsStateStack, SavesAndRestoresTheWholeState) {
    ContentRun content;
    content.font("F1", 7);
    // Each parameter set before q is set to something else after it, so a field left out of the
    // save or the restore would show. F2 is not registered and has no reference, so the reference
    // of F1 can only come back through Q.
    content.interpret("2 w 1 J [3 1] 2 d /F1 9 Tf 1 0 0 1 10 20 cm q 5 w 0 J [] 0 d /F2 4 Tf 2 0 0 2 0 0 cm");
    content.interpret("Q");
    const GraphicsState& state = content.run.graphics.state;
    EXPECT_EQ(state.line_width, 2);
    EXPECT_EQ(state.line_cap, 1);
    EXPECT_EQ(state.dash_array, (std::vector<double>{3, 1}));
    EXPECT_EQ(state.dash_phase, 2);
    EXPECT_EQ(state.font_name, "F1");
    EXPECT_EQ(state.font_ref, (ObjRef{7, 0}));
    EXPECT_EQ(state.font_size, 9);
    EXPECT_EQ(state.ctm, (core::Transform{1, 0, 0, 1, 10, 20}));
    EXPECT_TRUE(content.run.graphics.saved_states.empty());
}

TEST(GraphicsStateStack, TextMatricesAreOutsideTheState) {
    ContentRun content;
    // Td adds 5 6 to the 3 4 set by Tm, giving 8 10. Q does not take that back, since the matrices
    // are not part of what q saves.
    content.interpret("BT 1 0 0 1 3 4 Tm q 5 6 Td Q");
    EXPECT_EQ(content.run.text.text_matrix, (core::Transform{1, 0, 0, 1, 8, 10}));
    EXPECT_EQ(content.run.text.line_matrix, (core::Transform{1, 0, 0, 1, 8, 10}));
}

TEST(GraphicsStateStack, OverflowAndUnderflowWarnOnce) {
    ContentRun content;
    std::string content_text;
    // The q beyond the limit saves nothing, so its matching Q later finds the stack empty. That is
    // why 257 of each give one overflow and one underflow.
    for (int i = 0; i < 257; ++i)
        content_text += "q ";
    content.interpret(content_text);
    EXPECT_EQ(content.run.graphics.saved_states.size(), limits::max_saved_states);
    EXPECT_EQ(content.records(), std::vector<RunRecord>{run_warning_record("graphics state stack overflow (q)")});

    // Drops the overflow warning, so that the second check sees only what Q reports.
    content.sink->records.clear();
    std::string restores;
    for (int i = 0; i < 257; ++i)
        restores += "Q ";
    content.interpret(restores);
    EXPECT_TRUE(content.run.graphics.saved_states.empty());
    EXPECT_EQ(content.records(), std::vector<RunRecord>{run_warning_record("graphics state stack underflow (Q)")});
}

TEST(GraphicsStateStack, UnderflowLeavesTheStateAsItWas) {
    ContentRun content;
    content.interpret("3 w Q");
    EXPECT_EQ(content.run.graphics.state.line_width, 3);
    EXPECT_EQ(content.messages(), std::vector<std::string>{"graphics state stack underflow (Q)"});
}

// cm

TEST(ConcatMatrix, PremultipliesTheCtm) {
    ContentRun content;
    // The operand matrix is applied first and the old CTM after it, so the second translation is
    // added unscaled: 100 + 10 and 200 + 20. The other order would scale the old one and give 210
    // and 620.
    content.interpret("1 0 0 1 100 200 cm 2 0 0 3 10 20 cm");
    EXPECT_EQ(content.run.graphics.state.ctm, (core::Transform{2, 0, 0, 3, 110, 220}));
    // A quarter turn in front of the scaling by 2 and 3 swaps the axes, giving 0 3 -2 0. The
    // translation stays, because this operand has none.
    content.interpret("0 1 -1 0 0 0 cm");
    EXPECT_EQ(content.run.graphics.state.ctm, (core::Transform{0, 3, -2, 0, 110, 220}));
}

TEST(ConcatMatrix, MissingOrWrongOperandsDoNothing) {
    // All six operands must be numbers, and it does not matter which one is wrong: a name on top
    // or a string at the bottom refuses the whole matrix. Unlike NaN or infinity, this gives no
    // warning.
    for (std::string_view text : {"1 2 3 4 5 cm", "1 2 3 4 5 /six cm", "(1) 2 3 4 5 6 cm", "cm"}) {
        SCOPED_TRACE(text);
        ContentRun content;
        content.interpret(text);
        EXPECT_EQ(content.run.graphics.state.ctm, core::identity_transform);
        EXPECT_TRUE(content.records().empty());
    }
}

TEST(ConcatMatrix, NonFiniteNumbersWarnAndKeepTheCtm) {
    for (double bad : {nan, inf, -inf}) {
        ContentRun content;
        // Sets a matrix other than the identity, to tell keeping the CTM apart from resetting it.
        content.interpret("1 0 0 1 5 5 cm");
        push_numbers(content, {1, 0, 0, 1, bad, 0});
        content.interpret("cm");
        EXPECT_EQ(content.run.graphics.state.ctm, (core::Transform{1, 0, 0, 1, 5, 5}));
        EXPECT_EQ(content.messages(), std::vector<std::string>{"cm: invalid matrix (NaN/Inf), ignoring"});
    }
}

// w J j M

TEST(LineParameters, StoredWhenInRange) {
    struct Case {
        std::string_view content;
        double width;
        int cap;
        int join;
        double miter;
    };
    // Refused values leave the initial 1, 0, 0 and 10. Widths start at 0, miter limits at 1, and
    // caps and joins run from 0 to 2. The range is checked before the fraction is cut off: 1.9
    // becomes cap 1, but 2.5 is above 2 and refused as a join, although it would truncate to 2.
    const Case cases[] = {
        {"2.5 w 2 J 1 j 4 M", 2.5, 2, 1, 4},
        {"0 w 0 J 0 j 1 M", 0, 0, 0, 1},
        {"-0.0 w", -0.0, 0, 0, 10},
        {"-1 w 3 J -1 j 0.5 M", 1, 0, 0, 10},
        {"1.9 J 2.5 j", 1, 1, 0, 10},
        {"/W w (2) J [1] j M", 1, 0, 0, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        ContentRun content;
        content.interpret(c.content);
        EXPECT_EQ(content.run.graphics.state.line_width, c.width);
        EXPECT_EQ(content.run.graphics.state.line_cap, c.cap);
        EXPECT_EQ(content.run.graphics.state.line_join, c.join);
        EXPECT_EQ(content.run.graphics.state.miter_limit, c.miter);
        EXPECT_TRUE(content.records().empty());
    }
}

TEST(LineParameters, NonFiniteValuesAreIgnored) {
    ContentRun content;
    // Infinity is above every lower bound, so a range check alone would let it through as a width
    // or a miter limit. One run serves all four operators, since each keyword empties the stack
    // again.
    for (std::string_view op : {"w", "J", "j", "M"}) {
        push_numbers(content, {inf});
        content.interpret(op);
        push_numbers(content, {nan});
        content.interpret(op);
    }
    GraphicsState initial;
    EXPECT_EQ(content.run.graphics.state.line_width, initial.line_width);
    EXPECT_EQ(content.run.graphics.state.line_cap, initial.line_cap);
    EXPECT_EQ(content.run.graphics.state.line_join, initial.line_join);
    EXPECT_EQ(content.run.graphics.state.miter_limit, initial.miter_limit);
    EXPECT_TRUE(content.records().empty());
}

// d

TEST(Dash, ArrayAndPhase) {
    struct Case {
        std::string_view content;
        std::vector<double> array;
        double phase;
    };
    // Each row runs after "[9] 7 d", so {9}, 7 means that d was refused and changed neither value.
    // A negative element, a negative phase or a name in the array refuses the whole operator. A
    // phase that is not a number does not: it replaces the old 7 with 0.
    const Case cases[] = {
        {"[1 true 2] 0 d", {1, 2}, 0},  // true is no element
        {"[3 1] 2.5 d", {3, 1}, 2.5},
        {"[] 0 d", {}, 0},
        {"[4] /phase d", {4}, 0},  // a phase that is not a number counts as 0
        {"[4] (x) d", {4}, 0},
        {"[3] d", {9}, 7},         // the array is taken as the phase, no array is left
        {"[1 -2] 0 d", {9}, 7},
        {"[1 2] -1 d", {9}, 7},
        {"[1 /A] 0 d", {9}, 7},
        {"5 0 d", {9}, 7},
        {"d", {9}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        ContentRun content;
        content.interpret("[9] 7 d").interpret(c.content);
        EXPECT_EQ(content.run.graphics.state.dash_array, c.array);
        EXPECT_EQ(content.run.graphics.state.dash_phase, c.phase);
        EXPECT_TRUE(content.records().empty());
    }
}

TEST(Dash, NonFiniteElementsOrPhaseAreRefused) {
    ContentRun content;
    // Builds by hand what the lexer cannot produce. The first d has a bad element and a good
    // phase, the second a good array and a bad phase; either one has to refuse both values.
    content.run.operands.push_back(Operand{OperandArray{{Operand{1.0}, Operand{inf}}}});
    push_numbers(content, {0});
    content.interpret("d");
    content.run.operands.push_back(Operand{OperandArray{{Operand{1.0}}}});
    push_numbers(content, {nan});
    content.interpret("d");
    EXPECT_TRUE(content.run.graphics.state.dash_array.empty());
    EXPECT_EQ(content.run.graphics.state.dash_phase, 0);
}

// BT ET and text state

TEST(TextObject, BeginResetsBothMatricesAndEndKeepsThem) {
    ContentRun content;
    content.interpret("BT 2 0 0 2 7 8 Tm ET");
    // ET only closes the text object. The matrix from Tm stays readable until the next BT.
    EXPECT_FALSE(content.run.text.in_text_object);
    EXPECT_EQ(content.run.text.text_matrix, (core::Transform{2, 0, 0, 2, 7, 8}));
    // Without the reset here, the scale and offset of the first text object would carry over into
    // the second.
    content.interpret("BT");
    EXPECT_TRUE(content.run.text.in_text_object);
    EXPECT_EQ(content.run.text.text_matrix, core::identity_transform);
    EXPECT_EQ(content.run.text.line_matrix, core::identity_transform);
}

TEST(TextState, ParametersStoreAnyFiniteNumber) {
    struct Case {
        std::string_view content;
        // A pointer to member, so that a single table can name the field each operator has to
        // change.
        double GraphicsState::*field;
        double value;
    };
    // There is no range check: zero and negative values are stored, even for the horizontal
    // scaling. Rows with a wrong or missing operand expect the initial value, which is 100 for Tz
    // and 0 for the others.
    const Case cases[] = {
        {"1.5 Tc", &GraphicsState::char_spacing, 1.5},  {"-2 Tw", &GraphicsState::word_spacing, -2},
        {"0 Tz", &GraphicsState::horizontal_scaling, 0}, {"-50 Tz", &GraphicsState::horizontal_scaling, -50},
        {"14 TL", &GraphicsState::leading, 14},          {"-3 Ts", &GraphicsState::rise, -3},
        {"(x) Tc", &GraphicsState::char_spacing, 0},     {"Tz", &GraphicsState::horizontal_scaling, 100},
        {"/L TL", &GraphicsState::leading, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        ContentRun content;
        content.interpret(c.content);
        EXPECT_EQ(content.run.graphics.state.*c.field, c.value);
    }
}

TEST(TextState, NonFiniteParametersAreIgnored) {
    ContentRun content;
    push_numbers(content, {inf});
    content.interpret("Tz");
    push_numbers(content, {nan});
    content.interpret("Ts");
    EXPECT_EQ(content.run.graphics.state.horizontal_scaling, 100);
    EXPECT_EQ(content.run.graphics.state.rise, 0);
}

TEST(TextState, RenderModeIsTruncatedAndClamped) {
    struct Case {
        std::string_view content;
        std::uint64_t mode;
    };
    // Each row starts from mode 5, so 5 means that the operator was ignored. Numbers are cut off
    // toward zero and limited to 0 to 7: 2.9 gives 2, -0.5 gives 0 and 9 gives 7. The twenty-digit
    // number does not fit a 64-bit integer, and C++ leaves such a conversion undefined, so the
    // limit has to be applied before converting.
    const Case cases[] = {
        {"3 Tr", 3}, {"9 Tr", 7}, {"-3 Tr", 0}, {"2.9 Tr", 2}, {"-0.5 Tr", 0},
        {"99999999999999999999 Tr", 7}, {"(1) Tr", 5}, {"Tr", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        ContentRun content;
        content.interpret("5 Tr").interpret(c.content);
        EXPECT_EQ(content.run.graphics.state.render_mode, c.mode);
    }
    ContentRun content;
    push_numbers(content, {nan});
    content.interpret("Tr");
    EXPECT_EQ(content.run.graphics.state.render_mode, 0u);
}

// Tf

TEST(FontOperator, SetsNameReferenceAndSize) {
    struct Case {
        std::string_view content;
        std::string name;
        std::optional<ObjRef> ref;
        double size;
    };
    // Each row starts with F2 at size 4. Selecting the unregistered F9 must clear the reference,
    // or the name F9 would go with the font of F2. In /F#31 the escape #31 stands for the digit 1,
    // so names are compared after decoding.
    const Case cases[] = {
        {"/F1 12 Tf", "F1", ObjRef{5, 0}, 12},
        {"/F9 12 Tf", "F9", std::nullopt, 12},  // not among the fonts: selected all the same
        {"/F1 -3 Tf", "F1", ObjRef{5, 0}, -3},
        {"/F1 0 Tf", "F1", ObjRef{5, 0}, 0},
        {"/F#31 8 Tf", "F1", ObjRef{5, 0}, 8},
        // The size is not a number, or no name comes before it: nothing changes.
        {"/F1 (12) Tf", "F2", ObjRef{6, 0}, 4},
        {"12 Tf", "F2", ObjRef{6, 0}, 4},
        {"(F1) 12 Tf", "F2", ObjRef{6, 0}, 4},
        {"Tf", "F2", ObjRef{6, 0}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        ContentRun content;
        content.font("F1", 5).font("F2", 6);
        content.interpret("/F2 4 Tf").interpret(c.content);
        EXPECT_EQ(content.run.graphics.state.font_name, c.name);
        EXPECT_EQ(content.run.graphics.state.font_ref, c.ref);
        EXPECT_EQ(content.run.graphics.state.font_size, c.size);
    }
}

TEST(FontOperator, NonFiniteSizeKeepsTheSizeButSelectsTheName) {
    ContentRun content;
    content.font("F1", 5);
    content.interpret("/F2 4 Tf /F1");
    // Infinity is still a number, so Tf goes ahead with the name and drops only the size. A string
    // as the size, by contrast, stops the whole operator.
    push_numbers(content, {inf});
    content.interpret("Tf");
    EXPECT_EQ(content.run.graphics.state.font_name, "F1");
    EXPECT_EQ(content.run.graphics.state.font_ref, (ObjRef{5, 0}));
    EXPECT_EQ(content.run.graphics.state.font_size, 4);
}

TEST(FontOperator, SelectsANameMissingFromTheResources) {
    ContentRun content;
    content.interpret("/F1 12 Tf");
    EXPECT_EQ(content.run.graphics.state.font_name, "F1");
    EXPECT_EQ(content.run.graphics.state.font_ref, std::nullopt);
    EXPECT_EQ(content.run.graphics.state.font_size, 12);
    // Font selection ran and reported the name.
    EXPECT_EQ(content.messages(), std::vector<std::string>{"font /F1 not found in page /Resources"});
}

// Td TD Tm T*

TEST(TextPosition, MovesInTheLineMatrixSpace) {
    struct Case {
        std::string_view content;
        core::Transform text;
        double leading;
    };
    // Offsets pass through the line matrix: under 2 0 0 3 10 20, moving by 1 1 gives 10 + 2 and 20
    // + 3. TD also stores its negated y as the leading, so -14 gives 14. T* moves by 0 and minus
    // the leading; under the quarter turn, moving down 5 becomes 5 to the right, from 100 to 105.
    // A matrix that cannot be inverted, such as 0 0 1 1 0 0, is accepted. The last row lacks
    // numbers for each operator, so nothing moves.
    const Case cases[] = {
        {"BT 10 20 Td", {1, 0, 0, 1, 10, 20}, 0},
        {"BT 2 0 0 3 10 20 Tm 1 1 Td", {2, 0, 0, 3, 12, 23}, 0},
        {"BT 0 -14 TD", {1, 0, 0, 1, 0, -14}, 14},
        {"BT 5 TL T*", {1, 0, 0, 1, 0, -5}, 5},
        {"BT 0 1 -1 0 100 0 Tm 5 TL T*", {0, 1, -1, 0, 105, 0}, 5},
        {"BT 10 20 Td 0 0 1 1 0 0 Tm T*", {0, 0, 1, 1, 0, 0}, 0},
        {"BT 1 (2) Td 3 TD /x 1 2 3 4 5 Tm", core::identity_transform, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        ContentRun content;
        content.interpret(c.content);
        EXPECT_EQ(content.run.text.text_matrix, c.text);
        EXPECT_EQ(content.run.text.line_matrix, c.text);
        EXPECT_EQ(content.run.graphics.state.leading, c.leading);
        EXPECT_TRUE(content.records().empty());
    }
}

TEST(TextPosition, TextMatrixMovesAloneAndTdStartsFromTheLine) {
    ContentRun content;
    // "10 Tf" has no name before it and is ignored, so the size stays 0 and TJ moves nothing,
    // whatever the scaling.
    content.interpret("BT 10 0 Td 1000 Tz 10 Tf [-100] TJ");
    EXPECT_EQ(content.run.text.text_matrix, (core::Transform{1, 0, 0, 1, 10, 0}));  // no font size yet
    // With size 10 the -100 moves the text by 100/1000 * 10 = 1, from 10 to 11. The line matrix
    // stays at 10.
    content.interpret("/F 10 Tf 100 Tz [-100] TJ");
    EXPECT_EQ(content.run.text.text_matrix, (core::Transform{1, 0, 0, 1, 11, 0}));
    EXPECT_EQ(content.run.text.line_matrix, (core::Transform{1, 0, 0, 1, 10, 0}));
    // Starts from the line matrix, so x goes back to 10 and the 1 gained by TJ is lost.
    content.interpret("0 5 Td");
    EXPECT_EQ(content.run.text.text_matrix, (core::Transform{1, 0, 0, 1, 10, 5}));
}

TEST(TextPosition, NonFiniteMovesAreIgnoredAndTmWarns) {
    ContentRun content;
    content.interpret("BT 1 2 Td");
    push_numbers(content, {inf, 0});
    content.interpret("Td");
    push_numbers(content, {0, nan});
    content.interpret("TD");
    // TD with a NaN offset must not store it as the leading either, or a later T* would spoil both
    // matrices.
    EXPECT_EQ(content.run.graphics.state.leading, 0);
    push_numbers(content, {1, 0, 0, 1, nan, 0});
    content.interpret("Tm");
    EXPECT_EQ(content.run.text.text_matrix, (core::Transform{1, 0, 0, 1, 1, 2}));
    EXPECT_EQ(content.run.text.line_matrix, (core::Transform{1, 0, 0, 1, 1, 2}));
    EXPECT_EQ(content.messages(), std::vector<std::string>{"Tm: invalid matrix (NaN/Inf), ignoring"});
}

// Tj ' " TJ: positioning around the shown strings, which are empty so that
// they advance nothing.

TEST(ShowOperators, QuoteOperatorsMoveToTheNextLineFirst) {
    struct Case {
        std::string_view content;
        double y;
        double word_spacing;
        double char_spacing;
    };
    // The leading is 10, so -10 shows one step to the next line, which happens even when the
    // string is missing. The double quote takes word spacing, character spacing and string in that
    // order, looking down from the top: with "2 ()" the only number lies next to the string and
    // becomes the character spacing. Operands that are not numbers leave the spacing alone, but
    // the line still moves.
    const Case cases[] = {
        {"() '", -10, 0, 0},
        {"'", -10, 0, 0},
        {"3 2 () \"", -10, 3, 2},
        {"2 () \"", -10, 0, 2},
        {"() \"", -10, 0, 0},
        {"\"", -10, 0, 0},
        {"/x /y () \"", -10, 0, 0},
        {"() Tj", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        ContentRun content;
        content.interpret("BT 10 TL").interpret(c.content);
        EXPECT_EQ(content.run.text.text_matrix, (core::Transform{1, 0, 0, 1, 0, c.y}));
        EXPECT_EQ(content.run.text.line_matrix, (core::Transform{1, 0, 0, 1, 0, c.y}));
        EXPECT_EQ(content.run.graphics.state.word_spacing, c.word_spacing);
        EXPECT_EQ(content.run.graphics.state.char_spacing, c.char_spacing);
    }
}

TEST(ShowOperators, DoubleQuoteTakesSpacingWithoutAFiniteCheck) {
    ContentRun content;
    // The number pushed first lies deepest and becomes the word spacing, the second the character
    // spacing. Unlike Tz and Ts above, this operator stores them as they are.
    push_numbers(content, {inf, nan});
    content.run.operands.emplace_back().value = OperandString{"a"};
    content.interpret("\"");
    EXPECT_EQ(content.run.graphics.state.word_spacing, inf);
    EXPECT_TRUE(std::isnan(content.run.graphics.state.char_spacing));
}

TEST(ShowOperators, ArrayNumbersMoveTheTextMatrix) {
    struct Case {
        std::string_view content;
        double x;
    };
    // Numbers are subtracted, so a negative one moves right: in the second row -500 gives +10 and
    // 250 gives -5, which makes 5. Names in the array are passed over. Tj wants a string and does
    // nothing with an array.
    const Case cases[] = {
        {"[-500] TJ", 10},                  // 500/1000 of the size 20
        {"[() -500 <> 250 ()] TJ", 5},
        {"[/skip -500 <>] TJ", 10},
        {"50 Tz [-500] TJ", 5},            // horizontal scaling applies
        {"(x) [-500] (y) TJ", 0},          // TJ pops (y), which is no array
        {"[(A) [(B) 5] (C)] TJ", 0},       // the nested ] ends the array; (C) is popped
        {"[-500] Tj", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        ContentRun content;
        content.interpret("BT /F 20 Tf 0 Tr").interpret(c.content);
        EXPECT_EQ(content.run.text.text_matrix, (core::Transform{1, 0, 0, 1, c.x, 0}));
        // Only the text matrix advances; the line matrix stays the start of the line for the next
        // Td or T*.
        EXPECT_EQ(content.run.text.line_matrix, core::identity_transform);
        EXPECT_TRUE(content.run.operands.empty());
    }
}

// A file with one simple font, for the operators that hand over to font
// selection and text showing.
struct FontFile {
    MiniPdf pdf;
    // Declared after pdf on purpose: members are initialized in order of declaration, and this
    // initializer already writes an object into pdf. The result is the object's number, which the
    // tests register under a resource name.
    std::uint32_t font =
        pdf.object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");

    // Runs after the members are initialized, so the font object is already written when the table
    // of object positions is made.
    FontFile() { pdf.xref_table(); }
};

std::vector<std::string> span_texts(const ContentRun& content) {
    std::vector<std::string> texts;
    for (const auto& span : content.run.output.spans)
        texts.push_back(span.text);
    return texts;
}

TEST(FontOperator, SelectsTheFontForShowing) {
    FontFile file;
    ContentRun content(file.pdf.bytes());
    content.font("F1", file.font);
    content.interpret("BT /F1 10 Tf (Hi) Tj ET");
    // Showing text has loaded the font under its object reference, not under the name F1.
    EXPECT_TRUE(content.run.fonts.loaded.contains(ObjRef{file.font, 0}));
    ASSERT_EQ(content.run.output.spans.size(), 1u);
    EXPECT_EQ(content.run.output.spans[0].font_size, 10);
    // The span carries the font's /BaseFont name, not the name of the resource.
    EXPECT_EQ(*content.run.output.spans[0].font_name, "Helvetica");
}

TEST(ShowOperators, StringOperandsReachTextShowingInOrder) {
    FontFile file;
    ContentRun content(file.pdf.bytes());
    content.font("F1", file.font);
    // The letters a to f mark what must be shown, with <65> being the hex form of e. A to C and v
    // to z must not appear: each operator looks at the top operand only and does not search deeper
    // for one that fits. So TJ with (w) on top ignores [(z)], and ' with /N on top ignores (v).
    // The double quote shows (f) even without spacing numbers.
    content.interpret("BT /F1 10 Tf 12 TL (a) Tj (b) ' 1 2 (c) \" [(d) -100 <65>] TJ "
                      "[(A) [(B) 5] (C)] TJ /N Tj [(x)] Tj (y) [(z)] (w) TJ (v) /N ' (f) \" \" ET");
    EXPECT_EQ(span_texts(content), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    EXPECT_TRUE(content.records().empty());
}

// d0 d1

TEST(GlyphWidth, NeedsItsNumbers) {
    struct Case {
        std::string_view content;
        std::vector<std::string> messages;
    };
    const std::string d0 = "d0: expected 2 operands (wx wy), not enough on stack";
    const std::string d1 = "d1: expected 6 operands (wx wy llx lly urx ury), not enough on stack";
    // Operands count only if they are numbers, so "5 (x)" is one too few for d0. Having both
    // operators in one stream is not reported. The last row ends the keywords with a line feed and
    // a percent sign instead of a space.
    const Case cases[] = {
        {"500 0 d0", {}},
        {"500 0 0 0 400 700 d1", {}},
        {"d0", {d0}},
        {"5 d0", {d0}},
        {"5 (x) d0", {d0}},
        {"1 2 3 4 5 d1", {d1}},
        {"1 2 3 4 5 /six d1", {d1}},
        {"d1", {d1}},
        {"500 0 d0 0 0 0 0 1 1 d1", {}},
        {"d0\nd1%comment", {d0, d1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        ContentRun content;
        content.interpret(c.content);
        EXPECT_EQ(content.messages(), c.messages);
        EXPECT_TRUE(content.run.operands.empty());
    }
}

TEST(GlyphWidth, IsNotTheDashOperator) {
    ContentRun content;
    // If d0 were read as d followed by 0, the arrays [3] and [4] would become dash patterns, so
    // the dash array has to stay empty.
    content.interpret("[3] 0 d0 [4] 1 d1");
    EXPECT_TRUE(content.run.graphics.state.dash_array.empty());
    // "d" followed by a digit that does not end the word stays the dash
    // operator, and the number after it an operand.
    content.interpret("[5] 2 d 01");
    EXPECT_EQ(content.run.graphics.state.dash_array, std::vector<double>{5});
    EXPECT_EQ(content.run.operands.size(), 1u);
}

// A page's content parts run one after another read exactly as their join
// with one space between them: operands, comments, strings, arrays,
// dictionaries and inline images may all run on into the next part.
TEST(InterpretContentParts, ReadAsTheirJoin) {
    struct Case {
        std::string_view name;
        std::vector<std::string> parts;
        std::string_view text;  // the spans' texts, each followed by "|"
    };
    // The space between parts ends a token but not a comment, so an open comment runs on to the
    // next line end and hides (hidden). Inside a string that space is kept, and an empty part adds
    // a second one: "a", "", "b" reads as "a  b". Inside a hex string it is ignored. In the
    // dictionary row /ActualText replaces the shown a with z, and in the image row both strings
    // before EI are samples.
    const Case cases[] = {
        {"operands carried over", {"BT /F1 10 Tf 1 0 0 1 72", "700 Tm (a) Tj", "ET"}, "a|"},
        {"comment open at the end", {"BT /F1 10 Tf (a) Tj % note", "(hidden) Tj\n(b) Tj ET"}, "a|b|"},
        {"comment over a whole part", {"BT /F1 10 Tf % c", "(x) Tj", "(y) Tj\r\n(b) Tj ET"}, "b|"},
        {"comment closed at the end", {"BT /F1 10 Tf (a) Tj % c\n", "(b) Tj ET"}, "a|b|"},
        {"comment closed by the next part's CR LF", {"BT /F1 10 Tf %", "\r\n(b) Tj ET"}, "b|"},
        {"percent sign in a string", {"BT /F1 10 Tf (50%) Tj", "(b) Tj ET"}, "50%|b|"},
        {"string across parts", {"BT /F1 10 Tf (a", "b) Tj ET"}, "a b|"},
        {"string across an empty part", {"BT /F1 10 Tf (a", "", "b) Tj ET"}, "a  b|"},
        {"string closed at the end", {"BT /F1 10 Tf (a)", "Tj ET"}, "a|"},
        {"hex string across parts", {"BT /F1 10 Tf <61", "62> Tj ET"}, "ab|"},
        {"array across parts", {"BT /F1 10 Tf [(a) (b", "c)] TJ ET"}, "a|b c|"},
        {"dictionary across parts", {"BT /F1 10 Tf /Span << /ActualText", "(z) >> BDC (a) Tj EMC ET"}, "z|"},
        {"inline image across parts", {"BT /F1 10 Tf BI /W 1 /H 1 ID (x) Tj", "(y) Tj EI (b) Tj ET"}, "b|"},
        {"leading empty parts", {"", "", "BT /F1 10 Tf (a) Tj ET"}, "a|"},
    };
    auto texts = [](const testing::TextRun& t) {
        std::string out;
        for (const PdfTextSpan& span : t.run.output.spans)
            out += span.text + "|";
        return out;
    };
    auto messages = [](testing::TextRun& t) {
        std::vector<std::string> out;
        for (const PdfWarning& record : t.sink().records)
            out.push_back(record.message);
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SharedBytes> parts;
        // Each part becomes a buffer of its own, so nothing in memory connects the end of one with
        // the start of the next.
        for (const std::string& part : c.parts)
            parts.push_back(std::make_shared<const std::vector<std::uint8_t>>(part.begin(), part.end()));
        // Each way of reading gets a fresh run with the same font, because state or operands left
        // by the first would change the second.
        testing::TextRun by_parts({testing::object(testing::helvetica_font)}, {{"F1", testing::ref(1)}});
        interpret_content(by_parts.run, parts);
        testing::TextRun joined({testing::object(testing::helvetica_font)}, {{"F1", testing::ref(1)}});
        interpret_content(joined.run, joined_page_contents(parts));
        // Both runs are compared with the fixed text and not just with each other, so a mistake
        // they share still shows.
        EXPECT_EQ(texts(by_parts), c.text);
        EXPECT_EQ(texts(joined), c.text);
        EXPECT_EQ(messages(by_parts), messages(joined));
        // Covers operands that no keyword consumed, which leave no trace in the spans.
        EXPECT_EQ(by_parts.run.operands.size(), joined.run.operands.size());
    }
}

// Operands left after the last keyword of one part are the first operands
// of the next, and a part may end halfway through an operator's operands.
TEST(InterpretContentParts, OperandStackCarriesAcrossParts) {
    std::vector<SharedBytes> parts;
    // The 2 from the first part waits on the stack until the second adds five more numbers and
    // runs cm. After that 1 and /N remain, and (s) from the last part lands on top of them.
    for (std::string_view part : {"2", "0 0 2 10 20 cm 1 /N", "(s)"})
        parts.push_back(std::make_shared<const std::vector<std::uint8_t>>(part.begin(), part.end()));
    ContentRun content;
    interpret_content(content.run, parts);
    EXPECT_EQ(content.run.graphics.state.ctm, (core::Transform{2, 0, 0, 2, 10, 20}));
    EXPECT_EQ(content.run.operands,
              (std::vector<Operand>{Operand{1.0}, Operand{OperandName{"N"}}, Operand{OperandString{"s"}}}));
}

}  // namespace interpreter_test
}  // namespace zarn::pdf
