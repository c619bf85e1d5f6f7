/*
 * Feeds short calculator programs to the parser and the runner and checks what comes out. A
 * program's text goes through parse_calculator_program, which gives a list of operations or an
 * error message; run_calculator_program then carries the operations out over the inputs and fills
 * the outputs. The run() helper joins both steps for the tests about results, while the tests
 * about syntax and the operation limit call the parser directly. A failed run is a result that
 * run() hands back, but a failed parse there counts as a test failure.
 */
#include "pdf/src/content/function/postscript_calculator.h"

#include "pdf/src/limits.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace postscript_calculator_test {

constexpr std::size_t no_limit = limits::max_calculator_operations;

// The outputs of `program` at `inputs`, as many as `outputs` asks; absent
// when it does not parse or its run fails.
std::optional<std::vector<double>> run(const std::string& program, std::vector<double> inputs,
                                       std::size_t outputs = 1) {
    auto parsed = parse_calculator_program(program, no_limit);
    // EXPECT and not ASSERT, since ASSERT returns without a value and this function has one to
    // return. The message asks for error() only when there is one.
    EXPECT_TRUE(parsed.ok()) << program << ": " << (parsed.ok() ? "" : parsed.error());
    if (!parsed.ok())
        return std::nullopt;
    // The filler is a value no case expects, so an output that a successful run leaves unwritten
    // shows up as a mismatch.
    std::vector<double> out(outputs, -999);
    if (!run_calculator_program(parsed.value(), inputs, out))
        return std::nullopt;
    return out;
}

TEST(PostscriptCalculator, Operators) {
    struct Case {
        std::string program;
        std::vector<double> inputs;
        std::vector<double> outputs;
    };
    // Inputs are pushed in order, the last one on top: { add mul } on 2, 3, 4 adds 3 and 4, then
    // multiplies 2 by 7 for 14. Rounding a tie goes to the greater integer, so -2.5 gives -2. A
    // roll count wraps around the group: rolling 3 values by 7 equals rolling them by 1.
    const Case cases[] = {
        // Arithmetic; integers stay integers, reals where the result needs.
        {"{ 2 3 add }", {}, {5}},
        {"{ add mul }", {2, 3, 4}, {14}},
        {"{ 10 4 sub 7 div }", {}, {6.0 / 7}},
        {"{ 7 2 idiv -7 2 idiv 7 -2 mod -7 2 mod }", {}, {3, -3, 1, -1}},
        {"{ -3 abs 2.5 neg -1.5 abs }", {}, {3, -2.5, 1.5}},
        {"{ 2.5 ceiling -2.5 floor 2.5 round -2.5 round 2.7 truncate -2.7 truncate }", {}, {3, -3, 3, -2, 2, -2}},
        {"{ 3.7 cvi -3.7 cvi 4 cvr }", {}, {3, -3, 4}},
        {"{ 16 sqrt 2 10 exp 100 log 1 ln }", {}, {4, 1024, 2, 0}},
        // Angles in degrees; atan over 0 to 360.
        {"{ 90 sin 180 cos 450 sin }", {}, {1, -1, 1}},
        {"{ 1 1 atan 0 -1 atan -1 0 atan 1 0 atan }", {}, {45, 180, 270, 90}},
        // Integer results past 32 bits become reals and are kept exact.
        {"{ 2147483647 1 add }", {}, {2147483648.0}},
        {"{ 1e3 -.5 +2 }", {}, {1000, -0.5, 2}},
        // Relational and boolean: results picked with ifelse.
        {"{ 2 1 gt { 1 } { 0 } ifelse 1 2 ge { 1 } { 0 } ifelse }", {}, {1, 0}},
        {"{ 1 1.0 eq { 1 } { 0 } ifelse true 1 eq { 1 } { 0 } ifelse 1 2 ne { 1 } { 0 } ifelse }", {}, {1, 0, 1}},
        {"{ 1 2 lt 2 2 le and { 5 } if true false or false xor not { 0 } { 6 } ifelse }", {}, {5, 6}},
        {"{ 12 10 and 12 10 or 12 10 xor 0 not }", {}, {8, 14, 6, -1}},
        {"{ 1 4 bitshift 256 -4 bitshift 1 32 bitshift }", {}, {16, 16, 0}},
        // Stack operators.
        {"{ 1 2 3 2 copy }", {}, {1, 2, 3, 2, 3}},
        {"{ 1 2 exch dup pop }", {}, {2, 1}},
        {"{ 1 2 3 2 index }", {}, {1, 2, 3, 1}},
        {"{ 1 2 3 3 1 roll }", {}, {3, 1, 2}},
        {"{ 1 2 3 3 -1 roll }", {}, {2, 3, 1}},
        {"{ 1 2 3 3 7 roll }", {}, {3, 1, 2}},
        // Nested conditionals, comments, and inputs pushed as given.
        {"{ % a comment\n dup 0.5 lt { dup 0.25 lt { pop 0 } { pop 1 } ifelse } { pop 2 } ifelse }", {0.3}, {1}},
        {"{ dup 0.5 lt { pop 0 } { 0.25 lt { 1 } { 2 } ifelse } ifelse }", {0.7}, {2}},
        {"{}", {0.25, 0.5}, {0.25, 0.5}},
        // Only the top outputs are taken.
        {"{ pop 9 }", {1, 2}, {1, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // The number of expected values decides how many outputs are asked for, so a case must
        // list as many as it wants taken from the top.
        auto outputs = run(c.program, c.inputs, c.outputs.size());
        ASSERT_TRUE(outputs.has_value());
        for (std::size_t i = 0; i < c.outputs.size(); ++i)
            EXPECT_NEAR((*outputs)[i], c.outputs[i], 1e-9) << i;
    }
}

// Runs that fail give no outputs: nothing else can stand for them.
TEST(PostscriptCalculator, FailedRuns) {
    std::string overflow = "{";
    // Pushes one number more than the stack limit, on top of the input 0.5. The program must still
    // fit the operation limit, or run() would report a parse failure.
    for (std::size_t i = 0; i <= limits::max_calculator_stack; ++i)
        overflow += " 1";
    overflow += " }";
    // Every program starts with 0.5 on the stack, which counts as an operand: { 1 3 1 roll } finds
    // two values where three are to be rolled, and { pop } leaves none for the one output.
    // Dividing -2147483648 by -1 fails because 2147483648 does not fit a signed 32-bit integer.
    const std::string programs[] = {
        "{ 1 0 div }",   "{ 1 0 idiv }", "{ 1 0 mod }",   "{ 1.5 2 idiv }", "{ 0 ln }",     "{ -1 log }",
        "{ -1 sqrt }",   "{ 0 0 atan }", "{ -8 0.5 exp }", "{ 0 -1 exp }",  "{ 1e300 1e300 mul }",
        "{ 1e10 cvi }",  "{ -2147483648 -1 idiv }",
        // Underflow, and operands of the wrong type.
        "{ add }",       "{ pop pop }",  "{ exch }",      "{ 1 dup 4 copy }", "{ 1 2 index }", "{ 1 3 1 roll }",
        "{ 1 -1 copy }", "{ 1 1.5 index }", "{ true 1 add }", "{ 1.5 1 and }", "{ true 1 or }", "{ 1.5 not }",
        "{ 1 { 2 } if }", "{ true 1 lt }", "{ 1 1.0 bitshift }",
        // Too few numbers at the end, or a boolean among the outputs.
        "{ pop }",       "{ pop true }",
        overflow,
    };
    for (const std::string& program : programs) {
        SCOPED_TRACE(program.substr(0, 60));
        EXPECT_EQ(run(program, {0.5}), std::nullopt);
    }
}

TEST(PostscriptCalculator, MalformedPrograms) {
    // Both loops run the same number of times, so the braces balance and the depth is the one
    // thing wrong. The program follows the constant, but the expected message spells out 64 and
    // has to be changed with it.
    std::string deep;
    for (std::uint32_t i = 0; i <= limits::max_calculator_nesting + 1; ++i)
        deep += "true { ";
    for (std::uint32_t i = 0; i <= limits::max_calculator_nesting + 1; ++i)
        deep += "} if ";
    struct Case {
        std::string program;
        std::string error;
    };
    const Case cases[] = {
        {"", "program does not start with a brace"},
        {"1 2 add", "program does not start with a brace"},
        {"{ 1 2 add", "missing closing brace"},
        {"{ 1 2 add } }", "text after the program"},
        {"{ 1 2 plus }", "unknown operator 'plus'"},
        {"{ 16#FF }", "unknown operator '16#FF'"},
        {"{ 1.2.3 }", "unknown operator '1.2.3'"},
        {"{ (text) }", "unknown operator '('"},
        {"{ 1e }", "unknown operator '1e'"},
        {"{ true { 1 } }", "procedure not followed by if"},
        {"{ true { 1 } { 2 } if }", "procedure not followed by ifelse"},
        {"{ true { 1 } { 2 } { 3 } ifelse }", "procedure not followed by ifelse"},
        {"{ " + deep + "}", "procedures nested deeper than 64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.substr(0, 60));
        auto parsed = parse_calculator_program(c.program, no_limit);
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error(), c.error);
    }
}

// The operation limit counts every operation made, those of procedures
// included.
TEST(PostscriptCalculator, OperationLimit) {
    // The limit is inclusive: the two pushes and the add make 3 operations.
    EXPECT_TRUE(parse_calculator_program("{ 1 2 add }", 3).ok());
    auto flat = parse_calculator_program("{ 1 2 add }", 2);
    ASSERT_FALSE(flat.ok());
    EXPECT_EQ(flat.error(), "more than 2 operations");
    // The four operations written here, true included, gain a jump for the if, which makes 5.
    EXPECT_FALSE(parse_calculator_program("{ true { 1 2 add } if }", 4).ok());
    // A conditional is a jump over its procedure's operations.
    auto conditional = parse_calculator_program("{ { 1 } { 2 } ifelse }", no_limit);
    ASSERT_TRUE(conditional.ok());
    // The last number is how many operations a jump passes over. A false condition skips 2, the
    // first push and the Jump, and lands on the second push; after the first push, Jump skips 1
    // and ends the program. No condition is pushed before the procedures, yet the text parses: a
    // missing operand is a matter for the run.
    EXPECT_EQ(conditional.value().operations,
              (std::vector<CalculatorOperation>{{CalculatorOperator::JumpUnless, 0, 2},
                                                {CalculatorOperator::PushInteger, 1, 0},
                                                {CalculatorOperator::Jump, 0, 1},
                                                {CalculatorOperator::PushInteger, 2, 0}}));
}

}  // namespace postscript_calculator_test
}  // namespace zarn::pdf
