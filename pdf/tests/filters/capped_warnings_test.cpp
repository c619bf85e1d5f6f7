/*
 * Checks that a filter step reports a bounded number of warnings, however damaged its input is.
 * The first test goes through the real hex and base-85 decoders, the second drives the capping
 * wrapper directly over a recording sink. In both, faults up to the cap arrive one by one, and a
 * single closing message then counts the rest.
 */
#include "pdf/src/limits.h"
#include "pdf/src/object/filters/capped_warnings.h"

#include "pdf/src/object/filters/ascii85.h"
#include "pdf/src/object/filters/ascii_hex.h"
#include "pdf/tests/filters/filter_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::pdf {
namespace capped_warnings_test {

using test::Bytes;
using test::RecordingWarnings;

// A long run of damage reports its first 1,000 faults and then their count,
// so expanded garbage costs bounded time and memory.
TEST(CappedFilterWarnings, TextFiltersReportAThousandFaultsThenACount) {
    using Decode = std::vector<std::uint8_t> (*)(std::span<const std::uint8_t>, FilterWarnings&);
    struct Case {
        const char* name;
        Decode decode;
        Bytes input;
        std::string first;
        // Equal to `first` when the cap was not passed; the size check below uses that to expect
        // 1000 messages instead of 1001.
        std::string last;  // after the first 1,000
    };
    auto repeat = [](std::string_view unit, std::size_t times) {
        Bytes out;
        for (std::size_t i = 0; i < times; ++i)
            out.insert(out.end(), unit.begin(), unit.end());
        return out;
    };
    // The count is the number of faults less 1000: 2500 bad bytes leave 1500, and 1200 overflowing
    // groups leave 200. Exactly 1000 faults add no closing message.
    const Case cases[] = {
        {"hex at the cap", decode_ascii_hex, Bytes(1000, 'x'), "ASCIIHexDecode: invalid hex byte 0x78",
         "ASCIIHexDecode: invalid hex byte 0x78"},
        {"hex past the cap", decode_ascii_hex, Bytes(2500, 0), "ASCIIHexDecode: invalid hex byte 0x00",
         "ASCIIHexDecode: 1500 more errors not reported"},
        {"base-85 bytes", decode_ascii85, Bytes(1001, 'v'), "ASCII85Decode: invalid byte 0x76",
         "ASCII85Decode: 1 more errors not reported"},
        {"base-85 groups", decode_ascii85, repeat("uuuuu", 1200), "ASCII85Decode: group overflow",
         "ASCII85Decode: 200 more errors not reported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWarnings warnings;
        (void)c.decode(c.input, warnings);
        auto messages = warnings.messages();
        ASSERT_EQ(messages.size(), c.first == c.last ? 1000u : 1001u);
        EXPECT_EQ(messages.front(), c.first);
        // Index 999 is the last fault reported by itself, so the count may not take its place.
        EXPECT_EQ(messages[999], c.first);
        EXPECT_EQ(messages.back(), c.last);
    }
}

TEST(CappedFilterWarnings, CountsOnlyWhatTheCapHeldBack) {
    RecordingWarnings inner;
    // The second argument is the prefix of the closing message, as the expected "RL: 3 more"
    // shows.
    CappedFilterWarnings capped(inner, "RL");
    for (std::uint64_t i = 0; i < limits::max_filter_step_warnings + 3; ++i)
        capped.report(FilterWarningKind::DecodeError, [] { return std::string("fault"); });
    // The count is known only once the step has ended, so it is sent by `finish` and not by
    // `report`.
    capped.finish();
    capped.finish();  // the count is reported once
    ASSERT_EQ(inner.records.size(), limits::max_filter_step_warnings + 1);
    EXPECT_EQ(inner.records.back().second, "RL: 3 more errors not reported");
    EXPECT_EQ(inner.records.back().first, FilterWarningKind::DecodeError);
}

}  // namespace capped_warnings_test
}  // namespace zarn::pdf
