/*
 * Checks how content stream text becomes operands on the interpreter's stack and how numbers are
 * taken off again. The two string decoders are called directly; the token, array and dictionary
 * cases go through a whole interpret call and compare what is left on the stack. That needs
 * content in which no operator runs, since an operator would empty the stack. The limit tests then
 * cover collections that are too long and a stack that is already full, and the last ones pop
 * numbers from a stack filled the same way.
 */
#include "pdf/src/content/interpreter/operand.h"
#include "pdf/src/limits.h"
#include "pdf/tests/content/content_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace operand_test {

using namespace std::string_literals;
using testing::ContentRun;

Operand number(double value) { return Operand{value}; }
Operand name(std::string text) { return Operand{OperandName{std::move(text)}}; }
// Takes bytes that are already decoded: literal and hex strings both end up as OperandString, so
// the source notation makes no difference to a comparison.
Operand string(std::string bytes) { return Operand{OperandString{std::move(bytes)}}; }
Operand array(std::vector<Operand> items) { return Operand{OperandArray{std::move(items)}}; }

// The operands content leaves on the stack when no keyword follows.
std::vector<Operand> operands_of(std::string_view content) {
    ContentRun run;
    run.interpret(content);
    // The malformed input in the tables below must also be tolerated silently: one record from the
    // run fails the test.
    EXPECT_TRUE(run.records().empty());
    return run.run.operands;
}

TEST(UnescapeLiteralString, Escapes) {
    struct Case {
        std::string_view raw;
        std::string bytes;
    };
    // Octal escapes take one to three digits and stop at the first non-octal one: \101 is 65, "A";
    // \18 is byte 1 followed by "8"; \777 is 511, and 511 - 256 = 255. The s suffix on expected
    // values keeps the NUL byte, which a plain C string would end at, and "\x01" "8" is split
    // because a C++ hex escape would swallow the 8.
    const Case cases[] = {
        {"plain", "plain"},
        {"", ""},
        {R"(a\101b)", "aAb"},
        {R"(\n\r\t\b\f)", "\n\r\t\b\f"},
        {R"(\(\)\\)", "()\\"},
        {R"(\0)", "\0"s},
        {R"(\0053)", "\0053"s},  // three digits at most
        {R"(\777)", "\xFF"},      // modulo 256
        {R"(\18)", "\x01" "8"},
        {R"(\q\ )", "q "},        // any other byte stands for itself
        {"a\\\nb", "ab"},         // line continuations
        {"a\\\rb", "ab"},
        {"a\\\r\nb", "ab"},
        {"a\\\n\nb", "a\nb"},     // only one line end is removed
        {"a\r\nb\rc", "a\r\nb\rc"},
        {"ab\\", "ab"},           // a final backslash is dropped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(unescape_literal_string(c.raw), c.bytes);
    }
}

TEST(DecodeHexString, DigitsInPairs) {
    struct Case {
        std::string_view raw;
        std::string bytes;
    };
    // Characters that are not hex digits are skipped before pairing, so "41 4 2" gives 0x41 0x42.
    // A last digit without a partner counts as the high half: "414" ends in 0x40, "@", and "7"
    // becomes 0x70, "p".
    const Case cases[] = {
        {"41 4 2", "AB"}, {"414", "A@"}, {"", ""}, {"4a4B", "JK"}, {"4x1 zz", "A"}, {"7", "p"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(decode_hex_string(c.raw), c.bytes);
    }
}

TEST(ContentOperands, ScalarTokens) {
    struct Case {
        std::string_view content;
        std::vector<Operand> operands;
    };
    // Booleans become the numbers 1 and 0, while null and stray closing or structural tokens leave
    // nothing. In a name, #42 is the byte 0x42, and the UTF-8 repair comes after such escapes, so
    // an escaped ff also turns into the three bytes of U+FFFD.
    const Case cases[] = {
        {"1 -2.5 +3 .5", {number(1), number(-2.5), number(3), number(0.5)}},
        {"true false", {number(1), number(0)}},
        {"/F1 /A#42 /", {name("F1"), name("AB"), name("")}},
        {"/Bad\xFF", {name("Bad\xEF\xBF\xBD")}},          // invalid UTF-8 replaced
        {"/A#ff", {name("A\xEF\xBF\xBD")}},                // also when made by an escape
        {"(a\\101b) <41 4 2> <414>", {string("aAb"), string("AB"), string("A@")}},
        {"(a (nested) b)", {string("a (nested) b")}},
        {"null ] >> R obj endobj stream endstream xref trailer startxref", {}},
        {"% a comment\n7", {number(7)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(operands_of(c.content), c.operands);
    }
}

TEST(ContentOperands, Arrays) {
    struct Case {
        std::string_view content;
        std::vector<Operand> operands;
    };
    // Arrays keep numbers, names and strings only, so true and false vanish here although they are
    // numbers at the top level. Dictionary marks inside are passed over and their contents join
    // the array flat.
    const Case cases[] = {
        {"[]", {array({})}},
        {"[1 /N (s) <41>]", {array({number(1), name("N"), string("s"), string("A")})}},
        {"[1 true false null 2]", {array({number(1), number(2)})}},
        // The nested "[" is skipped and the first "]" ends the array.
        {"[(A) [(B) 5] (C)]", {array({string("A"), string("B"), number(5)}), string("C")}},
        {"[1 << /K 2 >> 3]", {array({number(1), name("K"), number(2), number(3)})}},
        {"[1 q 2]", {array({number(1), number(2)})}},  // keywords inside are skipped
        {"[1 2", {array({number(1), number(2)})}},     // the data ends inside
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(operands_of(c.content), c.operands);
    }
}

TEST(ContentOperands, ArrayEndsAfterItsLastAllowedElement) {
    std::string content = "[";
    // Two items more than an array may hold, numbered from 0 so that a value also tells its
    // position.
    for (std::size_t i = 0; i < limits::max_array_operand_items + 2; ++i)
        content += std::to_string(i) + " ";
    content += "]";
    auto operands = operands_of(content);
    // The array closed by the limit, then the two numbers left over.
    ASSERT_EQ(operands.size(), 3u);
    const auto* first = std::get_if<OperandArray>(&operands[0].value);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->items.size(), limits::max_array_operand_items);
    EXPECT_EQ(first->items.back(), number(double(limits::max_array_operand_items - 1)));
    // The later tokens are ordinary operands; the final "]" is ignored.
    EXPECT_EQ(operands[1], number(double(limits::max_array_operand_items)));
    EXPECT_EQ(operands[2], number(double(limits::max_array_operand_items + 1)));
}

TEST(ContentOperands, Dictionaries) {
    using Entries = std::vector<std::pair<std::string, Operand>>;
    auto dictionary = [](Entries entries) { return Operand{OperandDictionary{std::move(entries)}}; };
    struct Case {
        std::string_view content;
        std::vector<Operand> operands;
    };
    // Reading alternates between a key and its value. In "/A [1 /B 2]" the "[" is taken as the
    // unusable value of A, 1 is skipped as a key that is no name, and /B 2 becomes an entry. A key
    // with no value before ">>" or the end of the data is dropped.
    const Case cases[] = {
        {"<< >>", {dictionary({})}},
        {"<< /A 1 /B /N /C (s) /D <41> /E true /F false >>",
         {dictionary({{"A", number(1)}, {"B", name("N")}, {"C", string("s")}, {"D", string("A")},
                      {"E", number(1)}, {"F", number(0)}})}},
        {"<< 1 (x) /A 2 >>", {dictionary({{"A", number(2)}})}},  // non-name keys are skipped
        {"<< /A >>", {dictionary({})}},
        {"<< /A", {dictionary({})}},
        {"<< /A 1 /B", {dictionary({{"A", number(1)}})}},
        // A value of another kind drops its key and is consumed.
        {"<< /A null /B 2 >>", {dictionary({{"B", number(2)}})}},
        {"<< /A [1 /B 2] >>", {dictionary({{"B", number(2)}})}},
        // The inner ">>" ends the dictionary; what follows is read as operands.
        {"<< /A << /B 1 >> /C 3 >>", {dictionary({{"B", number(1)}}), name("C"), number(3)}},
        {"<< /A q /B 2 >>", {dictionary({{"B", number(2)}})}},
        {"<< /A#20B 1 >>", {dictionary({{"A B", number(1)}})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(operands_of(c.content), c.operands);
    }
}

TEST(ContentOperands, DictionaryEndsAfterItsLastAllowedEntry) {
    std::string content = "<<";
    // Keys run from K0 up to one past the limit, so the last pair finds the dictionary already
    // closed and its key and value land on the stack separately.
    for (std::size_t i = 0; i < limits::max_dictionary_operand_entries + 1; ++i)
        content += " /K" + std::to_string(i) + " " + std::to_string(i);
    content += " >>";
    auto operands = operands_of(content);
    ASSERT_EQ(operands.size(), 3u);
    const auto* first = std::get_if<OperandDictionary>(&operands[0].value);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->entries.size(), limits::max_dictionary_operand_entries);
    // Written as literals, so this holds only while the limit is 100: entries K0 to K99 fit and
    // K100 is the first outside. Changing the limit means changing these three lines.
    EXPECT_EQ(first->entries.back().first, "K99");
    EXPECT_EQ(operands[1], name("K100"));
    EXPECT_EQ(operands[2], number(100));
}

TEST(ContentOperands, FullStackDropsFurtherOperands) {
    std::string content;
    for (std::size_t i = 0; i < limits::max_operands; ++i)
        content += std::to_string(i) + " ";
    // One operand of each kind, because each must respect the limit; the top of the stack has to
    // stay the last number of the loop.
    content += "/late (late) [1] << /K 1 >> true 1.5";
    auto operands = operands_of(content);
    ASSERT_EQ(operands.size(), limits::max_operands);
    EXPECT_EQ(operands.back(), number(double(limits::max_operands - 1)));
}

TEST(ContentOperands, FullStackStillReadsCollectionsToTheirEnd) {
    std::string content;
    for (std::size_t i = 0; i < limits::max_operands; ++i)
        content += "0 ";
    // The array's keyword must not run, and the dictionary's 1 2 3 4 5 6 must
    // not reach cm, once the stack has been emptied by the first keyword.
    content += "[1 2 3 4 5 6 cm] << /A 1 >> n 1 0 0 1 5 5 cm";
    ContentRun run;
    run.interpret(content);
    // Only the final cm may have run: n empties the stack, then 1 0 0 1 5 5 gives a plain
    // translation. A cm run from inside the array would have altered the matrix first.
    EXPECT_EQ(run.run.graphics.state.ctm, (core::Transform{1, 0, 0, 1, 5, 5}));
}

TEST(PopNumbers, TakesTheTopInStackOrder) {
    ContentRun content;
    content.interpret("1 2 3");
    double out[2] = {};
    // Takes the top two of 1 2 3 but writes them from the deeper one up, so out holds 2, 3 in the
    // order they were written, and 1 stays.
    EXPECT_TRUE(pop_numbers(content.run, out, 2));
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 3);
    EXPECT_EQ(content.run.operands, std::vector<Operand>{number(1)});
}

TEST(PopNumbers, TooFewRemovesNothingAndANonNumberRemovesAll) {
    ContentRun content;
    content.interpret("/x 1 2");
    double out[4] = {};
    // Four are wanted and three are there, so the count check fails before anything is removed.
    EXPECT_FALSE(pop_numbers(content.run, out, 4));
    EXPECT_EQ(content.run.operands.size(), 3u);
    // Now the count fits but /x is among the three, and the failed call empties the stack, the
    // valid 1 and 2 included.
    EXPECT_FALSE(pop_numbers(content.run, out, 3));
    EXPECT_TRUE(content.run.operands.empty());
    // Asking for no numbers succeeds even on an empty stack.
    EXPECT_TRUE(pop_numbers(content.run, out, 0));

    // Reuses the same run, which works because the failed pop above left no operands behind.
    content.interpret("7 8");
    auto pair = pop_operands<2>(content.run);
    ASSERT_TRUE(pair);
    EXPECT_EQ(*pair, (std::array<double, 2>{7, 8}));
}

}  // namespace operand_test
}  // namespace zarn::pdf
