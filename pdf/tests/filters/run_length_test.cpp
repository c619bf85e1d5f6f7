/*
 * Feeds hand-written byte runs to decode_run_length and compares the output, the success state and
 * the recorded warnings. Damaged input is expected to succeed with the bytes found so far plus a
 * warning, while going over the configured output limit is expected to fail. Each decode gets a
 * fresh RecordingWarnings, so messages from one case cannot reach the next.
 */
#include "pdf/src/object/filters/run_length.h"

#include "pdf/tests/filters/filter_test_support.h"

#include <gtest/gtest.h>

namespace zarn::pdf {
namespace run_length_test {

using test::Bytes;
using test::bytes_of;
using test::RecordingWarnings;

TEST(RunLength, DecodesRuns) {
    struct Case {
        const char* name;
        Bytes input;
        Bytes expected;
        std::vector<std::string> warnings;
    };
    // A length byte n below 0x80 copies the next n + 1 bytes, one above 0x80 repeats the next byte
    // 257 - n times, and 0x80 ends the data. So 0x02 copies ABC, and 0xFE repeats D 257 - 254 = 3
    // times.
    const Case cases[] = {
        {"literal, repeat, end", {0x02, 'A', 'B', 'C', 0xFE, 'D', 0x80}, bytes_of("ABCDDD"), {}},
        {"bytes after the end", {0x00, 'A', 0x80, 0x00, 'B'}, bytes_of("A"), {}},
        {"no end marker", {0x00, 'A', 0xFF, 'B'}, bytes_of("ABB"), {}},
        {"longest repeat", {0x81, 'x'}, Bytes(128, 'x'), {}},
        {"repeat without its byte",
         {0x00, 'A', 0xFE},
         bytes_of("A"),
         {"RunLengthDecode: truncated repeat run (missing data byte)"}},
        {"literal cut short",
         {0x05, 'A', 'B'},
         bytes_of("AB"),
         {"RunLengthDecode: truncated literal run (need 6 bytes, have 2)"}},
        {"empty", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWarnings warnings;
        auto out = decode_run_length(c.input, StreamLimits{}, warnings);
        ASSERT_TRUE(out.ok());
        EXPECT_EQ(out.value(), c.expected);
        EXPECT_EQ(warnings.messages(), c.warnings);
    }
}

TEST(RunLength, OutputCapStopsBombs) {
    StreamLimits limits;
    limits.max_decompressed_size = 256;
    struct Case {
        std::size_t repeats;
        bool ok;
    };
    // Each repeat run gives 128 bytes: two fit exactly, three do not.
    for (auto c : {Case{2, true}, Case{3, false}, Case{1'000'000, false}}) {
        SCOPED_TRACE(c.repeats);
        Bytes input;
        for (std::size_t i = 0; i < c.repeats; ++i) {
            input.push_back(0x81);
            input.push_back(0);
        }
        RecordingWarnings warnings;
        auto out = decode_run_length(input, limits, warnings);
        // Going over the limit is an error, not a warning with shortened output.
        ASSERT_EQ(out.ok(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(out.error().message(), "decompressed size limit (256 bytes) exceeded");
        }
    }
}

}  // namespace run_length_test
}  // namespace zarn::pdf
