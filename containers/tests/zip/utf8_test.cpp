/*
 * Runs tables of byte strings through the UTF-8 checks: where the first ill-formed sequence starts
 * and how long it is, how that fault is worded, and what the text becomes once each bad sequence
 * turns into U+FFFD. The tests share no state, and a failing row is identified by its printed
 * bytes.
 */
#include "containers/src/zip/utf8.h"

#include <gtest/gtest.h>

namespace zarn::containers {
namespace utf8_test {

TEST(ZipUtf8, FirstFaultAndItsLength) {
    struct Case {
        std::string_view bytes;
        std::optional<std::size_t> index;
        std::size_t length;  // 0: incomplete
    };
    // In the row E2 82 ( the lead asks for two continuation bytes; 82 fits and the bracket does
    // not, so the fault covers 2 bytes from index 0.
    const Case cases[] = {
        {"plain", std::nullopt, 0},
        {"\u00E9\u20AC\U0001F600", std::nullopt, 0},
        {"a\x80", 1, 1},
        {"a\xC0\x80", 1, 1},          // overlong lead
        {"\xE0\x80\x80", 0, 1},       // overlong three-byte form
        {"\xED\xA0\x80", 0, 1},       // surrogate
        {"\xE2\x82(", 0, 2},          // third byte wrong
        {"\xF0\x9F\x98(", 0, 3},      // fourth byte wrong
        {"\xF4\x90\x80\x80", 0, 1},   // above U+10FFFF
        {"\xF5", 0, 1},
        {"ab\xE2\x82", 2, 0},         // input ends inside
        {"\xF0\x9F", 0, 0},
        {"\xC3", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        auto fault = find_utf8_fault(c.bytes);
        // Ends the test on a mismatch, because *c.index below needs both optionals to hold a
        // value.
        ASSERT_EQ(fault.has_value(), c.index.has_value());
        if (!fault)
            continue;
        EXPECT_EQ(fault->index, *c.index);
        EXPECT_EQ(fault->length, c.length);
    }
}

TEST(ZipUtf8, FaultText) {
    EXPECT_EQ(utf8_fault_text({5, 2}), "invalid utf-8 sequence of 2 bytes from index 5");
    EXPECT_EQ(utf8_fault_text({7, 0}), "incomplete utf-8 byte sequence from index 7");
}

TEST(ZipUtf8, ReplacementPerBadSequence) {
    struct Case {
        std::string_view bytes;
        std::string_view repaired;
    };
    // C0 can never start a sequence, so AF is judged alone and the pair gives two replacements,
    // while E2 82 gives one.
    const Case cases[] = {
        {"ok", "ok"},
        {"a\xFF" "b", "a\uFFFD" "b"},
        {"\xE2\x82(", "\uFFFD("},
        {"\xF0\x9F\x98(", "\uFFFD("},
        {"\xC0\xAF", "\uFFFD\uFFFD"},
        {"x\xE2\x82", "x\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(utf8_with_replacement(bytes), c.repaired);
    }
}

}  // namespace utf8_test
}  // namespace zarn::containers
