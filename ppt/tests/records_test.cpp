/*
 * Checks how record headers, container bounds and record walks behave on byte streams built in
 * memory, with offsets and lengths that may not fit the stream. A record's data is cut at the end
 * of what holds it, while an incomplete header is an error. Most failures are compared by their
 * exact message, so rewording one in the reader breaks these tables. Walks go through walk_all,
 * which flattens each one into strings that a table can list.
 */
#include "ppt/src/records.h"

#include "ppt/src/ppt_common.h"
#include "ppt/tests/record_builder.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace zarn::ppt {
namespace records_test {

using test::Bytes;

std::string error_text(const core::Error& error) { return error.text(); }

// The stray 0xAA puts the header at offset 1, so a read that ignored the offset would fail.
// Version and instance share the first 16 bits: 0xF | 0xABC << 4 gives 0xABCF, stored as CF AB.
// The four distinct length bytes would expose a wrong byte order.
TEST(PptRecordHeader, DecodesVersionInstanceTypeAndLength) {
    const Bytes stream = test::concat({Bytes{0xAA}, test::header(0xF, 0xABC, 0x03E8, 0x01020304)});
    auto header = ppt_read_record_header(stream, 1);
    ASSERT_TRUE(header.ok()) << header.error().text();
    EXPECT_EQ(header.value(), (PptRecordHeader{0xF, 0xABC, 0x03E8, 0x01020304}));
}

TEST(PptRecordHeader, FailsWhenItsBytesAreNotAllThere) {
    const Bytes stream(20, 0);
    struct Case {
        std::uint64_t offset;
        std::string message;
    };
    // Offset 13 leaves 20 - 13 = 7 bytes, one too few. Offset 99 must report 0 bytes left, since
    // 20 - 99 in unsigned arithmetic would wrap to a huge count. The last offset plus 8 is exactly
    // 2^64, which wraps to 0, so it must give the overflow message and not a truncation.
    const Case cases[] = {
        {13, "truncated record header at offset 13: need 8 bytes, have 7"},
        {20, "truncated record header at offset 20: need 8 bytes, have 0"},
        {99, "truncated record header at offset 99: need 8 bytes, have 0"},
        {std::numeric_limits<std::uint64_t>::max() - 7,
         "record header offset overflow at 18446744073709551608"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        auto header = ppt_read_record_header(stream, c.offset);
        ASSERT_FALSE(header.ok());
        EXPECT_EQ(error_text(header.error()), c.message);
        EXPECT_TRUE(header.error().context().empty());
    }
}

TEST(PptContainerBounds, DataRangeIsCutAtTheStreamEnd) {
    struct Case {
        const char* name;
        Bytes stream;
        std::uint64_t offset;
        // Passed in directly, so the stream's zero bytes need not hold a matching header.
        PptRecordHeader header;
        // Set when the call should succeed; otherwise `error` holds the expected message.
        std::optional<PptDataRange> range;
        std::string error;
    };
    const Bytes twenty(20, 0);
    // Data starts 8 bytes after the offset: 4 + 8 = 12, and a length of 100 is cut to 20 - 12 = 8.
    // A start equal to the stream size is still valid for an empty container. In the last case max
    // - 12 + 8 = max - 4 still fits, but adding the length 6 does not.
    const Case cases[] = {
        {"whole", twenty, 4, {0xF, 0, 1000, 6}, PptDataRange{12, 6}, ""},
        {"cut at the end", twenty, 4, {0xF, 0, 1000, 100}, PptDataRange{12, 8}, ""},
        {"empty at the very end", twenty, 12, {0xF, 0, 1000, 0}, PptDataRange{20, 0}, ""},
        {"not a container", twenty, 4, {0x0, 0, 1000, 6}, std::nullopt,
         "record at offset 4 is not a container (rec_ver=0)"},
        {"start past the stream", twenty, 40, {0xF, 0, 1000, 6}, std::nullopt,
         "container data region [48..20] out of bounds (data len=20)"},
        {"start overflows", twenty, std::numeric_limits<std::uint64_t>::max() - 3, {0xF, 0, 1000, 6}, std::nullopt,
         "container data start overflow at offset 18446744073709551612"},
        {"end overflows", twenty, std::numeric_limits<std::uint64_t>::max() - 12, {0xF, 0, 1000, 6}, std::nullopt,
         "container data end overflow at offset 18446744073709551603: rec_len=6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto range = ppt_container_bounds(c.stream, c.offset, c.header);
        if (c.range) {
            ASSERT_TRUE(range.ok()) << range.error().text();
            EXPECT_EQ(range.value(), *c.range);
        } else {
            ASSERT_FALSE(range.ok());
            EXPECT_EQ(error_text(range.error()), c.error);
        }
    }
}

// Every record of a walk as (relative offset, type, data size), or the
// error that ended it as the last entry.
std::vector<std::string> walk_all(const Bytes& stream, PptDataRange range) {
    std::vector<std::string> out;
    PptRecordWalk walk = ppt_record_walk(stream, range);
    for (;;) {
        auto next = walk.next();
        if (!next.ok()) {
            out.push_back("error: " + next.error().text());
            return out;
        }
        // Success without a record is the normal end of a walk, so it adds no entry.
        if (!next.value())
            return out;
        const PptWalkRecord& record = *next.value();
        // The offset counts from the start of the range: atoms placed at stream offset 5 still
        // give 0 and 11.
        out.push_back(std::to_string(record.offset) + " " + std::to_string(record.header.rec_type) + " " +
                      std::to_string(ppt_record_data(stream, range, record).size()));
    }
}

TEST(PptRecordWalk, YieldsRecordsInOrderAndCutsTheLastAtTheRange) {
    const Bytes two_atoms = test::concat({test::atom(1, Bytes(3, 1)), test::atom(2, Bytes(0, 0))});
    const Bytes long_atom = test::concat({test::atom(1, Bytes(2, 1)), test::header(0, 0, 3, 50), Bytes(4, 0)});
    struct Case {
        const char* name;
        Bytes stream;
        PptDataRange range;
        std::vector<std::string> records;
    };
    // The first atom takes 8 + 3 = 11 bytes, so the second starts at 11 and ends at 19. A range of
    // 100 makes the walk look for another header at 19, where the stream has ended.
    const Case cases[] = {
        {"two atoms", two_atoms, {0, two_atoms.size()}, {"0 1 3", "11 2 0"}},
        // The second record runs past the range: given, its data cut, then the end.
        {"a record past its range", long_atom, {0, long_atom.size()}, {"0 1 2", "10 3 4"}},
        // Fewer than 8 bytes left end the walk without a word.
        {"stray bytes at the end", test::concat({two_atoms, Bytes(7, 0)}), {0, two_atoms.size() + 7},
         {"0 1 3", "11 2 0"}},
        {"a range inside the stream", test::concat({Bytes(5, 9), two_atoms}), {5, two_atoms.size()},
         {"0 1 3", "11 2 0"}},
        {"an empty range", two_atoms, {0, 0}, {}},
        // The range says more than the stream holds.
        {"a range past the stream", two_atoms, {0, 100}, {"0 1 3", "11 2 0", "error: truncated record header at offset 19: need 8 bytes, have 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(walk_all(c.stream, c.range), c.records);
    }
}

// A range far past the stream ends the walk with the header's error, once.
TEST(PptRecordWalk, ARangeOutsideTheStreamEndsWithTheHeaderError) {
    const Bytes stream = test::header(0, 0, 7, 0xFFFFFFFF);
    // Start plus length stays below 2^64, so the error comes from the missing header bytes and not
    // from overflow.
    const PptDataRange range{std::numeric_limits<std::uint64_t>::max() - 100, 50};
    PptRecordWalk walk = ppt_record_walk(stream, range);
    auto next = walk.next();
    ASSERT_FALSE(next.ok());
    EXPECT_NE(next.error().text().find("truncated record header"), std::string::npos) << next.error().text();
    EXPECT_TRUE(walk.next().ok());  // ended: no record, no error
}

TEST(PptCommon, WarningsCarryTheirKindAndOnlyAGivenOffset) {
    const core::Warning plain = ppt_warning("PptPersistCycle", "m");
    EXPECT_EQ(core::warning_kind_name(plain.kind), "PptPersistCycle");
    EXPECT_FALSE(plain.offset);
    EXPECT_EQ(ppt_warning("PptRecordCut", "m", 900).offset, 900u);
}

}  // namespace records_test
}  // namespace zarn::ppt
