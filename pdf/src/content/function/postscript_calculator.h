// PostScript calculator functions (FunctionType 4). The program, a
// procedure of numbers, booleans and operators in braces, is parsed once
// into a flat list of operations in which the procedures of if and ifelse
// become forward jumps; each evaluation then runs that list over a small
// operand stack. Only forward jumps exist, so a run takes at most as many
// steps as there are operations.
//
// Values are integers (32-bit, as the language has them: an integer result
// that does not fit becomes a real), reals and booleans. A run fails, and
// gives no outputs, on a stack that overflows or underflows, an operand of
// the wrong type, a division by zero, a logarithm or root out of range, or
// a result that is not a finite number.
#pragma once

#include "core/src/result.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {

enum class CalculatorOperator : std::uint8_t {
    // Arithmetic.
    Abs, Add, Atan, Ceiling, Cos, Cvi, Cvr, Div, Exp, Floor, Idiv, Ln, Log, Mod, Mul, Neg, Round, Sin, Sqrt, Sub,
    Truncate,
    // Relational, boolean and bitwise.
    And, Bitshift, Eq, Ge, Gt, Le, Lt, Ne, Not, Or, Xor,
    // Stack.
    Copy, Dup, Exch, Index, Pop, Roll,
    // Program structure: constants and the jumps of if and ifelse.
    PushInteger, PushReal, PushBoolean, JumpUnless, Jump,
};

struct CalculatorOperation {
    CalculatorOperator op = CalculatorOperator::Pop;
    double number = 0;       // the constant pushed (a boolean as 0 or 1)
    std::uint32_t skip = 0;  // the operations a jump passes over
    bool operator==(const CalculatorOperation&) const = default;
};

struct CalculatorProgram {
    std::vector<CalculatorOperation> operations = {};
    bool operator==(const CalculatorProgram&) const = default;
};

// The program of `text`: one procedure in braces, with comments and white
// space anywhere and nothing but white space after it. Fails with what was
// wrong on an unknown operator, an unbalanced brace, a procedure that is
// not the operand of if or ifelse, procedures nested deeper than
// limits::max_calculator_nesting, or more than `operation_limit`
// operations.
core::Result<CalculatorProgram, std::string> parse_calculator_program(std::string_view text,
                                                                       std::size_t operation_limit);

// Runs the program with `inputs` pushed as reals, first to last, and
// writes the numbers left on top of the stack, the deepest first, to
// `outputs` (one per element). False, with `outputs` unspecified, when the
// run fails or leaves fewer numbers than outputs.
[[nodiscard]] bool run_calculator_program(const CalculatorProgram& program, std::span<const double> inputs,
                                          std::span<double> outputs);

}  // namespace zarn::pdf
