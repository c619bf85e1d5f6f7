/*
 * Turns the text of a calculator program into one flat list of operations and runs that list on a
 * small operand stack. The parser pulls tokens one at a time and works by recursion: a nested
 * procedure becomes its own list, which is then copied into the enclosing one behind jumps that
 * stand for if and ifelse. Running walks the list with an index, handles the jumps itself and
 * passes the other operations to the stack machine. Failure travels as an error text while parsing
 * and as false while running, and the first one ends the work.
 */
#include "pdf/src/content/function/postscript_calculator.h"

#include "pdf/src/limits.h"

#include "core/src/format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

namespace zarn::pdf {

namespace {

using Op = CalculatorOperator;

struct OperatorName {
    std::string_view name;
    Op op;
};

// Searched from front to back by word_token. The push and jump operations have no entry, so no
// word in a program can name them. Neither have if and ifelse, so one that does not follow a
// procedure is reported as an unknown operator. A new operator needs the array's size raised as
// well.
constexpr std::array<OperatorName, 38> operator_names{{
    {"abs", Op::Abs},         {"add", Op::Add},     {"atan", Op::Atan},   {"ceiling", Op::Ceiling},
    {"cos", Op::Cos},         {"cvi", Op::Cvi},     {"cvr", Op::Cvr},     {"div", Op::Div},
    {"exp", Op::Exp},         {"floor", Op::Floor}, {"idiv", Op::Idiv},   {"ln", Op::Ln},
    {"log", Op::Log},         {"mod", Op::Mod},     {"mul", Op::Mul},     {"neg", Op::Neg},
    {"round", Op::Round},     {"sin", Op::Sin},     {"sqrt", Op::Sqrt},   {"sub", Op::Sub},
    {"truncate", Op::Truncate}, {"and", Op::And},   {"bitshift", Op::Bitshift}, {"eq", Op::Eq},
    {"ge", Op::Ge},           {"gt", Op::Gt},       {"le", Op::Le},       {"lt", Op::Lt},
    {"ne", Op::Ne},           {"not", Op::Not},     {"or", Op::Or},       {"xor", Op::Xor},
    {"copy", Op::Copy},       {"dup", Op::Dup},     {"exch", Op::Exch},   {"index", Op::Index},
    {"pop", Op::Pop},         {"roll", Op::Roll},
}};

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0'; }

// A delimiter ends the token before it without white space, so {2 mul} reads as four tokens.
bool is_delimiter(char c) {
    return c == '{' || c == '}' || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' ||
           c == '/' || c == '%';
}

// Tokens of the program: braces, and runs of other characters between
// white space, comments and delimiters.
class Tokens {
public:
    // Keeps only a view: the text must outlive the tokens, which point into it.
    explicit Tokens(std::string_view text) : m_text(text) {}

    // The next token; empty at the end of the text.
    std::string_view next() {
        skip_space();
        if (m_at >= m_text.size())
            return {};
        const std::size_t start = m_at;
        // Each delimiter is a token by itself. Those other than the braces match no operator or
        // number, so the parser refuses them as unknown.
        if (is_delimiter(m_text[m_at])) {
            ++m_at;
            return m_text.substr(start, 1);
        }
        // skip_space stopped on a character that is neither white nor a delimiter, so this run has
        // at least one character. An empty token therefore means nothing but the end of the text.
        while (m_at < m_text.size() && !is_white(m_text[m_at]) && !is_delimiter(m_text[m_at]))
            ++m_at;
        return m_text.substr(start, m_at - start);
    }

    std::string_view peek() {
        const std::size_t at = m_at;
        std::string_view token = next();
        m_at = at;
        return token;
    }

private:
    void skip_space() {
        while (m_at < m_text.size()) {
            if (is_white(m_text[m_at])) {
                ++m_at;
            } else if (m_text[m_at] == '%') {
                // Stops at the line end without taking it; the outer loop then skips it as white
                // space.
                while (m_at < m_text.size() && m_text[m_at] != '\n' && m_text[m_at] != '\r')
                    ++m_at;
            } else {
                return;
            }
        }
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

// Both limits are exact as doubles. NaN fails both comparisons and so does not fit.
bool fits_integer(double value) {
    return value >= double(std::numeric_limits<std::int32_t>::min()) &&
           value <= double(std::numeric_limits<std::int32_t>::max());
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// An integer or real in plain decimal form ([sign] digits [. digits]
// [e [sign] digits]); radix numbers are not read. An integer that does not
// fit 32 bits is a real.
std::optional<CalculatorOperation> number_token(std::string_view token) {
    std::size_t at = 0;
    if (at < token.size() && (token[at] == '+' || token[at] == '-'))
        ++at;
    // Counts digits on both sides of the point together, so "5." and ".5" are numbers while "."
    // and "-" are not.
    std::size_t digits = 0;
    while (at < token.size() && is_digit(token[at]))
        ++at, ++digits;
    bool real = false;
    if (at < token.size() && token[at] == '.') {
        real = true;
        ++at;
        while (at < token.size() && is_digit(token[at]))
            ++at, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (at < token.size() && (token[at] == 'e' || token[at] == 'E')) {
        real = true;
        ++at;
        if (at < token.size() && (token[at] == '+' || token[at] == '-'))
            ++at;
        std::size_t exponent_digits = 0;
        while (at < token.size() && is_digit(token[at]))
            ++at, ++exponent_digits;
        if (exponent_digits == 0)
            return std::nullopt;
    }
    // Anything left over spoils the whole token: "12abc" is no number, not 12 followed by a word.
    if (at != token.size())
        return std::nullopt;
    // from_chars takes no leading plus.
    std::string_view text = token.front() == '+' ? token.substr(1) : token;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    // A point or an exponent makes a real even of a whole value: "3" is an integer, "3.0" and
    // "3e0" are reals. "3000000000" has neither but exceeds 2147483647, so it is a real too.
    const bool integer = !real && fits_integer(value);
    return CalculatorOperation{integer ? Op::PushInteger : Op::PushReal, value, 0};
}

std::optional<CalculatorOperation> word_token(std::string_view token) {
    if (token == "true" || token == "false")
        return CalculatorOperation{Op::PushBoolean, token == "true" ? 1.0 : 0.0, 0};
    for (const OperatorName& entry : operator_names) {
        if (entry.name == token)
            return CalculatorOperation{entry.op, 0, 0};
    }
    return number_token(token);
}

using Operations = std::vector<CalculatorOperation>;
using Parsed = core::Result<Operations, std::string>;

class Parser {
public:
    Parser(std::string_view text, std::size_t limit) : m_tokens(text), m_limit(limit) {}

    // The operations of the procedure whose opening brace was just read, up
    // to and including its closing brace.
    Parsed procedure(std::uint32_t depth) {
        // The outermost procedure has depth 0. The check comes before any token is read, so it
        // bounds the recursion between this method and conditional_after whatever the text holds.
        if (depth > limits::max_calculator_nesting)
            return core::format("procedures nested deeper than {}", limits::max_calculator_nesting);
        Operations out;
        for (;;) {
            const std::string_view token = m_tokens.next();
            if (token.empty())
                return std::string("missing closing brace");
            if (token == "}")
                return out;
            if (token == "{") {
                auto conditional = conditional_after(depth);
                if (!conditional.ok())
                    return std::move(conditional).error();
                if (!append(out, conditional.value()))
                    return too_long();
                continue;
            }
            std::optional<CalculatorOperation> operation = word_token(token);
            // At most 32 characters of the token go into the message, so a huge token does not
            // make a huge error.
            if (!operation)
                return core::format("unknown operator '{}'", token.substr(0, 32));
            if (!append(out, {*operation}))
                return too_long();
        }
    }

    Tokens& tokens() { return m_tokens; }

private:
    // A procedure, its opening brace read, with the if or ifelse (and the
    // second procedure) after it: JumpUnless over the first procedure, and
    // for ifelse a Jump over the second at the first one's end.
    Parsed conditional_after(std::uint32_t depth) {
        auto first = procedure(depth + 1);
        if (!first.ok())
            return first;
        Operations second;
        bool two = false;
        // Only a look ahead: without a second brace, the token must stay unread for the keyword
        // check below.
        if (m_tokens.peek() == "{") {
            (void)m_tokens.next();
            auto parsed = procedure(depth + 1);
            if (!parsed.ok())
                return parsed;
            second = std::move(parsed).value();
            two = true;
        }
        const std::string_view keyword = m_tokens.next();
        // The keyword must agree with the number of procedures: one takes if, two take ifelse. A
        // third procedure fails here, since its brace is read as the keyword.
        if (keyword != (two ? "ifelse" : "if"))
            return core::format("procedure not followed by {}", two ? "ifelse" : "if");
        const Operations& then = first.value();
        Operations out;
        // The extra 1 steps over the Jump that ends the first procedure. For {1} {2 3} ifelse the
        // list is JumpUnless 2, push 1, Jump 2, push 2, push 3: a false condition lands on push 2,
        // and a true one runs push 1 and then jumps past push 3.
        if (!append(out, {CalculatorOperation{Op::JumpUnless, 0, std::uint32_t(then.size() + (two ? 1 : 0))}}) ||
            !append(out, then))
            return too_long();
        if (two && (!append(out, {CalculatorOperation{Op::Jump, 0, std::uint32_t(second.size())}}) ||
                    !append(out, second)))
            return too_long();
        return out;
    }

    // Appends, counting against the program's limit; false past it. Each
    // operation is counted when first made and again as it moves into an
    // enclosing procedure: the count bounds memory and copying, and nesting
    // is bounded too.
    bool append(Operations& out, const Operations& more) {
        // m_made never exceeds m_limit, so the subtraction cannot wrap, whereas adding the sizes
        // first could. As an example of the count, { true { 1 } if } ends as 3 operations but uses
        // up 6: one for true, one for the 1, two for the jump and the copied 1, and two more as
        // both move into the outer list.
        if (more.size() > m_limit - m_made)
            return false;
        m_made += more.size();
        out.insert(out.end(), more.begin(), more.end());
        return true;
    }

    std::string too_long() const { return core::format("more than {} operations", m_limit); }

    Tokens m_tokens;
    std::size_t m_limit = 0;
    std::size_t m_made = 0;
};

// Values on the operand stack.
enum class Kind : std::uint8_t { Integer, Real, Boolean };

// An Integer holds a whole number within 32 bits, which a double represents exactly. The bitwise
// operators cast it to int32 without a check, so code that makes an Integer must keep to that
// range.
struct Value {
    Kind kind = Kind::Real;
    double number = 0;  // an integer exactly; a boolean as 0 or 1
};

// For results of integer arithmetic: 2147483647 plus 1 does not fit and becomes the real
// 2147483648 instead of wrapping.
Value integer_or_real(double value) { return Value{fits_integer(value) ? Kind::Integer : Kind::Real, value}; }

class Machine {
public:
    // Refuses a value when the stack is full, and a number that is infinite or NaN. The arithmetic
    // operators rely on this for overflow: they compute freely and let the push fail, so numbers
    // on the stack are finite.
    bool push(Value value) {
        if (m_size >= m_stack.size())
            return false;
        if (value.kind != Kind::Boolean && !std::isfinite(value.number))
            return false;
        m_stack[m_size++] = value;
        return true;
    }

    std::optional<Value> pop() {
        if (m_size == 0)
            return std::nullopt;
        return m_stack[--m_size];
    }

    std::size_t size() const { return m_size; }
    // Position 0 is the top. The caller must check that i is below size(), since the unsigned
    // subtraction would wrap otherwise.
    Value& from_top(std::size_t i) { return m_stack[m_size - 1 - i]; }

    bool step(const CalculatorOperation& operation);

private:
    bool unary(Op op);
    bool binary(Op op);
    bool stack_op(Op op);

    std::array<Value, limits::max_calculator_stack> m_stack{};
    std::size_t m_size = 0;
};

bool is_number(const Value& value) { return value.kind != Kind::Boolean; }

constexpr double degrees_per_radian = 180.0 / std::numbers::pi;

// Takes the operand off before looking at it, so a failure leaves the stack one shorter. That does
// no harm because a failed step ends the run.
bool Machine::unary(Op op) {
    auto operand = pop();
    if (!operand)
        return false;
    const Value a = *operand;
    // Flips a boolean, but complements the bits of an integer: 52 gives -53. A real fails.
    if (op == Op::Not) {
        if (a.kind == Kind::Boolean)
            return push(Value{Kind::Boolean, a.number != 0 ? 0.0 : 1.0});
        if (a.kind != Kind::Integer)
            return false;
        return push(Value{Kind::Integer, double(~std::int32_t(a.number))});
    }
    if (!is_number(a))
        return false;
    const double x = a.number;
    const bool integer = a.kind == Kind::Integer;
    switch (op) {
    // The negative limit has no positive counterpart in 32 bits, so abs or neg of the integer
    // -2147483648 gives a real.
    case Op::Abs: return push(integer ? integer_or_real(std::fabs(x)) : Value{Kind::Real, std::fabs(x)});
    case Op::Neg: return push(integer ? integer_or_real(-x) : Value{Kind::Real, -x});
    // Rounding keeps the kind: an integer stays as it is, a real becomes
    // a whole real; round takes halves up.
    case Op::Ceiling: return push(Value{a.kind, std::ceil(x)});
    case Op::Floor: return push(Value{a.kind, std::floor(x)});
    // Halves go up for negative numbers too: 6.5 gives 7 and -6.5 gives -6.
    case Op::Round: return push(Value{a.kind, std::floor(x + 0.5)});
    case Op::Truncate: return push(Value{a.kind, std::trunc(x)});
    case Op::Cvi: {
        // The fraction is dropped before the range check, so 2147483647.5 still converts. The cut
        // is toward zero: -47.8 gives -47.
        const double whole = std::trunc(x);
        return fits_integer(whole) && push(Value{Kind::Integer, whole});
    }
    case Op::Cvr: return push(Value{Kind::Real, x});
    case Op::Sqrt: return x >= 0 && push(Value{Kind::Real, std::sqrt(x)});
    case Op::Ln: return x > 0 && push(Value{Kind::Real, std::log(x)});
    case Op::Log: return x > 0 && push(Value{Kind::Real, std::log10(x)});
    // Angles are in degrees. Whole turns are taken off before the conversion, where fmod is exact,
    // so a large angle does not lose precision to the rounded pi: 450 becomes 90 and then gives 1.
    case Op::Sin: return push(Value{Kind::Real, std::sin(std::fmod(x, 360.0) / degrees_per_radian)});
    case Op::Cos: return push(Value{Kind::Real, std::cos(std::fmod(x, 360.0) / degrees_per_radian)});
    default: return false;
    }
}

bool Machine::binary(Op op) {
    // The top of the stack is the right operand: 7 2 sub pops 2 and then 7, and gives 5.
    auto second = pop();
    auto first = second ? pop() : std::nullopt;
    if (!first)
        return false;
    const Value a = *first;
    const Value b = *second;
    switch (op) {
    case Op::Eq:
    case Op::Ne: {
        // A number equals a number of the same value, whatever their kinds;
        // a boolean equals only a boolean.
        const bool same = (a.kind == Kind::Boolean) == (b.kind == Kind::Boolean) && a.number == b.number;
        return push(Value{Kind::Boolean, (op == Op::Eq) == same ? 1.0 : 0.0});
    }
    case Op::And:
    case Op::Or:
    case Op::Xor: {
        // Both operands must be integers or both booleans. Booleans are stored as 0 and 1, so the
        // same bit operations serve as logic, and the result takes the operands' kind.
        if (a.kind != b.kind || a.kind == Kind::Real)
            return false;
        const auto x = std::uint32_t(std::int32_t(a.number));
        const auto y = std::uint32_t(std::int32_t(b.number));
        const std::uint32_t r = op == Op::And ? x & y : op == Op::Or ? x | y : x ^ y;
        return push(Value{a.kind, double(std::int32_t(r))});
    }
    default: break;
    }
    if (!is_number(a) || !is_number(b))
        return false;
    const double x = a.number;
    const double y = b.number;
    const bool integers = a.kind == Kind::Integer && b.kind == Kind::Integer;
    switch (op) {
    case Op::Add: return push(integers ? integer_or_real(x + y) : Value{Kind::Real, x + y});
    case Op::Sub: return push(integers ? integer_or_real(x - y) : Value{Kind::Real, x - y});
    case Op::Mul: return push(integers ? integer_or_real(x * y) : Value{Kind::Real, x * y});
    case Op::Div: return y != 0 && push(Value{Kind::Real, x / y});
    // Truncates toward zero: -7 2 idiv gives -3. The range check refuses -2147483648 divided by
    // -1, whose result is one too large for an Integer.
    case Op::Idiv:
        return integers && y != 0 && fits_integer(std::trunc(x / y)) &&
               push(Value{Kind::Integer, double(std::int64_t(x) / std::int64_t(y))});
    // The remainder takes the sign of the first operand: -5 3 mod gives -2. Dividing in 64 bits
    // keeps -2147483648 by -1 defined, which it would not be in 32.
    case Op::Mod:
        return integers && y != 0 && push(Value{Kind::Integer, double(std::int64_t(x) % std::int64_t(y))});
    case Op::Exp: return push(Value{Kind::Real, std::pow(x, y)});  // a result not finite fails in push
    // The operands are numerator and denominator, and the angle is in degrees. atan2 gives
    // negative angles for half the circle, which are moved up by a full turn: -1 0 atan gives -90
    // and then 270. Two zeros have no direction and fail.
    case Op::Atan: {
        if (x == 0 && y == 0)
            return false;
        double angle = std::atan2(x, y) * degrees_per_radian;
        if (angle < 0)
            angle += 360;
        return push(Value{Kind::Real, angle});
    }
    // Positive shifts go left, negative ones right: 7 3 bitshift gives 56 and 142 -3 bitshift
    // gives 17. The bits are unsigned, so a right shift fills with zeros even for a negative
    // integer. Shifts of 32 or more either way leave 0, because C++ does not define them on a
    // 32-bit value.
    case Op::Bitshift: {
        if (!integers)
            return false;
        const auto bits = std::uint32_t(std::int32_t(x));
        const auto shift = std::int64_t(y);
        std::uint32_t r = 0;
        if (shift >= 0 && shift < 32)
            r = bits << shift;
        else if (shift < 0 && shift > -32)
            r = bits >> -shift;
        return push(Value{Kind::Integer, double(std::int32_t(r))});
    }
    case Op::Gt: return push(Value{Kind::Boolean, x > y ? 1.0 : 0.0});
    case Op::Ge: return push(Value{Kind::Boolean, x >= y ? 1.0 : 0.0});
    case Op::Lt: return push(Value{Kind::Boolean, x < y ? 1.0 : 0.0});
    case Op::Le: return push(Value{Kind::Boolean, x <= y ? 1.0 : 0.0});
    default: return false;
    }
}

// A count operand of copy, index and roll: a non-negative integer.
std::optional<std::size_t> count_operand(std::optional<Value> value) {
    // Accepts the result of pop() directly, so an empty stack and an operand of the wrong kind
    // fail in the same way.
    if (!value || value->kind != Kind::Integer || value->number < 0)
        return std::nullopt;
    return std::size_t(value->number);
}

bool Machine::stack_op(Op op) {
    switch (op) {
    case Op::Pop: return pop().has_value();
    case Op::Dup: return m_size > 0 && push(from_top(0));
    case Op::Exch:
        if (m_size < 2)
            return false;
        std::swap(from_top(0), from_top(1));
        return true;
    case Op::Copy: {
        auto n = count_operand(pop());
        // The count itself is already off the stack here, so n is compared with the values below
        // it. The second comparison is for room on top, since the loop writes to the array without
        // going through push.
        if (!n || *n > m_size || *n > m_stack.size() - m_size)
            return false;
        for (std::size_t i = 0; i < *n; ++i)
            m_stack[m_size + i] = m_stack[m_size - *n + i];
        m_size += *n;
        return true;
    }
    case Op::Index: {
        auto n = count_operand(pop());
        // Position 0 is the value just below the index operand, so 0 index acts like dup.
        return n && *n < m_size && push(from_top(*n));
    }
    case Op::Roll: {
        // The shift lies above the count, so it has to come off first.
        auto shift = pop();
        auto n = count_operand(pop());
        if (!shift || shift->kind != Kind::Integer || !n || *n > m_size)
            return false;
        // Rolling nothing succeeds, and must return before the remainder by count below.
        if (*n == 0)
            return true;
        // Rolling n elements by j moves each j places up, the top ones
        // wrapping round to the bottom of the n.
        const auto count = std::int64_t(*n);
        // Brings any shift, negative ones included, into 0 to count - 1. For a b c 3 -1 roll, -1 %
        // 3 is -1, plus 3 is 2: a goes to place 2, b to 0 and c to 1, which leaves b c a.
        const std::int64_t up = ((std::int64_t(shift->number) % count) + count) % count;
        // The result is built in a second array, since moving values in place would overwrite some
        // not yet read.
        std::array<Value, limits::max_calculator_stack> rolled{};
        const std::size_t base = m_size - *n;
        for (std::int64_t i = 0; i < count; ++i)
            rolled[std::size_t((i + up) % count)] = m_stack[base + std::size_t(i)];
        for (std::size_t i = 0; i < *n; ++i)
            m_stack[base + i] = rolled[i];
        return true;
    }
    default: return false;
    }
}

// Sorts operations by how they use the stack. Whatever is not listed goes to binary, which pops
// two values, so a new operator with one operand or with its own stack handling must be added to
// the lists here.
bool Machine::step(const CalculatorOperation& operation) {
    switch (operation.op) {
    case Op::PushInteger: return push(Value{Kind::Integer, operation.number});
    case Op::PushReal: return push(Value{Kind::Real, operation.number});
    case Op::PushBoolean: return push(Value{Kind::Boolean, operation.number});
    case Op::Abs:
    case Op::Ceiling:
    case Op::Cos:
    case Op::Cvi:
    case Op::Cvr:
    case Op::Floor:
    case Op::Ln:
    case Op::Log:
    case Op::Neg:
    case Op::Not:
    case Op::Round:
    case Op::Sin:
    case Op::Sqrt:
    case Op::Truncate: return unary(operation.op);
    case Op::Copy:
    case Op::Dup:
    case Op::Exch:
    case Op::Index:
    case Op::Pop:
    case Op::Roll: return stack_op(operation.op);
    case Op::JumpUnless:
    case Op::Jump: return false;  // run by run_calculator_program
    default: return binary(operation.op);
    }
}

}  // namespace

core::Result<CalculatorProgram, std::string> parse_calculator_program(std::string_view text,
                                                                       std::size_t operation_limit) {
    Parser parser(text, operation_limit);
    // The brace is taken here because procedure() expects its opening brace to be read already.
    if (parser.tokens().next() != "{")
        return std::string("program does not start with a brace");
    auto operations = parser.procedure(0);
    if (!operations.ok())
        return std::move(operations).error();
    // White space and comments may follow the closing brace, as next() skips them; any other token
    // is an error.
    if (!parser.tokens().next().empty())
        return std::string("text after the program");
    return CalculatorProgram{std::move(operations).value()};
}

bool run_calculator_program(const CalculatorProgram& program, std::span<const double> inputs,
                            std::span<double> outputs) {
    // Each run starts with an empty stack of its own, so nothing carries over between evaluations
    // of the same program.
    Machine machine;
    for (double input : inputs) {
        // Inputs are pushed in order, the last one on top, and are reals even when whole.
        // Operators that demand integers, such as idiv, therefore refuse an input until cvi has
        // converted it.
        if (!machine.push(Value{Kind::Real, input}))
            return false;
    }
    const std::vector<CalculatorOperation>& operations = program.operations;
    // Jumps only go forward, so an operation runs at most once and the loop ends. The loop's own
    // increment follows an added skip, so a skip of n passes over exactly n operations and a skip
    // of 0 simply goes on to the next.
    for (std::size_t at = 0; at < operations.size(); ++at) {
        const CalculatorOperation& operation = operations[at];
        if (operation.op == Op::Jump) {
            at += operation.skip;
            continue;
        }
        if (operation.op == Op::JumpUnless) {
            auto condition = machine.pop();
            // The condition has to be a real boolean; a number, even 0 or 1, fails the run.
            if (!condition || condition->kind != Kind::Boolean)
                return false;
            if (condition->number == 0)
                at += operation.skip;
            continue;
        }
        if (!machine.step(operation))
            return false;
    }
    // Surplus values deeper in the stack are ignored; only too few is a failure.
    if (machine.size() < outputs.size())
        return false;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        // The top of the stack is the last output. With three outputs, the first is read from
        // position 2 and the last from position 0.
        const Value& value = machine.from_top(outputs.size() - 1 - i);
        // A boolean left as a result fails the run, by which time earlier outputs may already be
        // written.
        if (!is_number(value))
            return false;
        outputs[i] = value.number;
    }
    return true;
}

}  // namespace zarn::pdf
