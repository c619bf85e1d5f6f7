/*
 * Checks the ASCII85 decoder by running short literal inputs and one large run of 'z' through it.
 * Each run hands the decoder a recording sink, so the output bytes and the exact list of warnings
 * are compared together. Damaged input is expected to yield the bytes that could still be decoded,
 * not an error.
 */
#include "pdf/src/object/filters/ascii85.h"

#include "pdf/tests/filters/filter_test_support.h"

#include <gtest/gtest.h>

namespace zarn::pdf {
namespace ascii85_test {

using test::Bytes;
using test::bytes_of;
using test::RecordingWarnings;

TEST(Ascii85, DecodesGroupsAndReportsDamage) {
    struct Case {
        std::string_view input;
        Bytes expected;
        std::vector<std::string> warnings;
    };
    // A last group of n characters gives n - 1 bytes: "87cUR" is "Hell" and "DZ" adds "o", while a
    // lone "D" adds nothing and warns. In "!!z" the open group is closed first, one zero byte, and
    // 'z' then adds four. The input holding a NUL passes its length, as a string_view made from
    // the bare literal would end there.
    const Case cases[] = {
        {"87cURDZ~>", bytes_of("Hello"), {}},
        {"87cUR DZ\r\n~>", bytes_of("Hello"), {}},
        {"87cURDZ", bytes_of("Hello"), {}},  // no end marker
        {"87cURDZ~", bytes_of("Hello"), {}},  // "~" alone ends it too
        {"87cURDZ~>garbage", bytes_of("Hello"), {}},
        {"z", {0, 0, 0, 0}, {}},
        {"!!z", {0, 0, 0, 0, 0}, {"'z' in middle of ASCII85 group"}},
        {"s8W-!", {0xFF, 0xFF, 0xFF, 0xFF}, {}},
        {"uuuuu", {}, {"ASCII85Decode: group overflow"}},
        {"87cURD", bytes_of("Hell"), {"ASCII85Decode: single trailing character (invalid)"}},
        {"87cURDZ{", bytes_of("Hello"), {"ASCII85Decode: invalid byte 0x7b"}},
        {std::string_view("87\0cURDZ", 8), bytes_of("Hello"), {"ASCII85Decode: invalid byte 0x00"}},
        {"87v\xE9\x63URDZ",
         bytes_of("Hello"),
         {"ASCII85Decode: invalid byte 0x76", "ASCII85Decode: invalid byte 0xe9"}},
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        RecordingWarnings warnings;
        EXPECT_EQ(decode_ascii85(bytes_of(c.input), warnings), c.expected);
        EXPECT_EQ(warnings.messages(), c.warnings);
        for (const auto& record : warnings.records)
            EXPECT_EQ(record.first, FilterWarningKind::DecodeError);
    }
}

TEST(Ascii85, EndlessZerosStayWithinFourTimesTheInput) {
    const Bytes input(1 << 20, 'z');
    RecordingWarnings warnings;
    Bytes out = decode_ascii85(input, warnings);
    EXPECT_EQ(out.size(), input.size() * 4);
    EXPECT_TRUE(warnings.records.empty());
}

}  // namespace ascii85_test
}  // namespace zarn::pdf
