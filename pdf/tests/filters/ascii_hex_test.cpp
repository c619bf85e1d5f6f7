/*
 * Checks the ASCIIHex decoder against a table of short inputs and a long run of bad bytes,
 * comparing both the output and the warnings collected by a recording sink. A byte that is no
 * digit is reported and skipped, so the digits around it still pair up.
 */
#include "pdf/src/object/filters/ascii_hex.h"

#include "pdf/tests/filters/filter_test_support.h"

#include <gtest/gtest.h>

namespace zarn::pdf {
namespace ascii_hex_test {

using test::Bytes;
using test::bytes_of;
using test::RecordingWarnings;

TEST(AsciiHex, DecodesDigitPairs) {
    struct Case {
        std::string_view input;
        Bytes expected;
        std::vector<std::string> warnings;
    };
    // An odd last digit counts as the high half of its byte, so "7>" gives 0x70. In "4G1" the 4
    // waits across the bad G and pairs with the 1. The NUL literal is split in two because "\01"
    // would be read as one octal escape.
    const Case cases[] = {
        {"48 65 6C 6C 6F>", bytes_of("Hello"), {}},
        {"48656c6C6f", bytes_of("Hello"), {}},  // no end marker, mixed case
        {"7>", {0x70}, {}},
        {"4\t\n\f\r 1>41", {0x41}, {}},  // white space inside a pair; nothing after ">"
        {"4G1", {0x41}, {"ASCIIHexDecode: invalid hex byte 0x47"}},
        {std::string_view("4\0" "1", 3), {0x41}, {"ASCIIHexDecode: invalid hex byte 0x00"}},
        {">", {}, {}},
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        RecordingWarnings warnings;
        EXPECT_EQ(decode_ascii_hex(bytes_of(c.input), warnings), c.expected);
        EXPECT_EQ(warnings.messages(), c.warnings);
        for (const auto& record : warnings.records)
            EXPECT_EQ(record.first, FilterWarningKind::DecodeError);
    }
}

// 1000 is the largest run in which each bad byte still has a warning of its own; past it the
// decoder reports a count instead.
TEST(AsciiHex, WarnsOncePerBadByte) {
    RecordingWarnings warnings;
    EXPECT_EQ(decode_ascii_hex(Bytes(1000, 'x'), warnings), Bytes{});
    EXPECT_EQ(warnings.records.size(), 1000u);
}

}  // namespace ascii_hex_test
}  // namespace zarn::pdf
