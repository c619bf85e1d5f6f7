/*
 * Checks how xls_read_record walks a stream header by header and returns each record with its
 * CONTINUE payloads already joined. A test lays out bytes with the builder helpers, runs an
 * XlsRecordReader over them with a RecordingSink, and compares the records, the join offsets, the
 * warnings and the reader's own position and header count. Damaged input is expected to yield
 * whatever could be read plus a single warning, while passing the header limit is expected to be
 * an error. That last case needs its own loop, because read_all counts an error as a test failure.
 */
#include "xls/src/records.h"

#include "xls/tests/record_builder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zarn::xls {
namespace records_test {

using test::Bytes;
using test::RecordingSink;

// A record's payload as owned bytes, to compare with the expected ones.
Bytes payload(const XlsRecord& record) { return Bytes(record.data.begin(), record.data.end()); }

// Every record of the stream until the end, failing the test on an error.
std::vector<XlsRecord> read_all(XlsRecordReader& reader) {
    std::vector<XlsRecord> out;
    for (;;) {
        auto record = xls_read_record(reader);
        // EXPECT_TRUE does not leave the function, so the next check has to end the loop on an
        // error. The ternary keeps error() from being called on a good result.
        EXPECT_TRUE(record.ok()) << (record.ok() ? "" : record.error().text());
        // An error and an empty optional, the normal end, both stop here. The short circuit means
        // value() is reached only on a good result, and records read before an error are still
        // returned.
        if (!record.ok() || !record.value())
            return out;
        out.push_back(std::move(*std::move(record).value()));
    }
}

// An 8-byte record and a bare 4-byte header make 12 bytes. A reader that stops exactly there must
// not take the end for a truncated header.
TEST(XlsRecords, PlainRecordsComeInOrderAndAnExactEndIsSilent) {
    Bytes stream;
    test::put_record(stream, 0x0809, test::bytes({0x00, 0x06, 0x05, 0x00}));
    test::put_record(stream, 0x000A, {});
    RecordingSink sink;
    XlsRecordReader reader(stream, sink);
    const std::vector<XlsRecord> records = read_all(reader);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].record_type, 0x0809);
    EXPECT_EQ(payload(records[0]), test::bytes({0x00, 0x06, 0x05, 0x00}));
    EXPECT_TRUE(records[0].continue_offsets.empty());
    EXPECT_EQ(records[1].record_type, 0x000A);
    EXPECT_TRUE(records[1].data.empty());
    EXPECT_EQ(reader.position, stream.size());
    EXPECT_EQ(reader.record_count, 2u);
    EXPECT_TRUE(sink.warnings.empty());
}

TEST(XlsRecords, StrayBytesAtTheEndAreOneWarningWithTheirOffset) {
    // A header takes four bytes, so one to three left over cannot form one. The record before them
    // fills 4 + 6 = 10 bytes, hence offset 10 in the message and in the warning.
    for (std::size_t stray = 1; stray <= 3; ++stray) {
        SCOPED_TRACE(stray);
        Bytes stream;
        test::put_record(stream, 0x0809, test::filled(6));
        stream.insert(stream.end(), stray, 0x11);
        RecordingSink sink;
        XlsRecordReader reader(stream, sink);
        EXPECT_EQ(read_all(reader).size(), 1u);
        EXPECT_EQ(reader.position, 10u);  // left at the stray bytes
        ASSERT_EQ(sink.warnings.size(), 1u);
        EXPECT_EQ(sink.kinds()[0], "truncated_record_header");
        EXPECT_EQ(sink.warnings[0].message,
                  "truncated record header at offset 10 (" + std::to_string(stray) + " bytes remaining, need 4)");
        EXPECT_EQ(sink.warnings[0].offset, 10u);
    }
}

TEST(XlsRecords, ALengthPastTheEndIsCutToTheRemainingBytes) {
    Bytes stream;
    test::put_record(stream, 0x0809, test::filled(4));
    // The first record takes 4 + 4 = 8 bytes, so this header starts at offset 8. The warning names
    // the header's offset, not that of its payload.
    test::put_header(stream, 0x00FC, 100);
    stream.insert(stream.end(), {1, 2, 3});
    RecordingSink sink;
    XlsRecordReader reader(stream, sink);
    const std::vector<XlsRecord> records = read_all(reader);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].record_type, 0x00FC);
    EXPECT_EQ(payload(records[1]), test::bytes({1, 2, 3}));
    ASSERT_EQ(sink.warnings.size(), 1u);
    EXPECT_EQ(sink.kinds()[0], "record_length_exceeds_data");
    EXPECT_EQ(sink.warnings[0].message, "record type 0x00fc at offset 8 has length 100 but only 3 bytes remain");
    EXPECT_EQ(sink.warnings[0].offset, 8u);
}

TEST(XlsRecords, ContinueRecordsJoinAnyRecordAndRememberWhereTheyBegan) {
    // The outcome must be the same for each type, since joining depends on the CONTINUE that
    // follows and not on the record it extends.
    for (const std::uint16_t type : {std::uint16_t(0x00FC), std::uint16_t(0x0203), std::uint16_t(0x003C)}) {
        SCOPED_TRACE(type);
        Bytes stream;
        test::put_record(stream, type, test::bytes({1, 2, 3}));
        test::put_record(stream, record_continue, test::bytes({4, 5}));
        test::put_record(stream, record_continue, {});
        test::put_record(stream, record_continue, test::bytes({6}));
        test::put_record(stream, 0x000A, {});
        RecordingSink sink;
        XlsRecordReader reader(stream, sink);
        const std::vector<XlsRecord> records = read_all(reader);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].record_type, type);
        EXPECT_EQ(payload(records[0]), test::bytes({1, 2, 3, 4, 5, 6}));
        // Offsets count joined payload bytes without headers. The first piece begins after 3 bytes
        // and adds 2, the empty one begins at 5, and the last also begins at 5, so an empty piece
        // leaves a repeated offset.
        EXPECT_EQ(records[0].continue_offsets, (std::vector<std::uint32_t>{3, 5, 5}));
        EXPECT_EQ(records[1].record_type, 0x000A);
        // The count is of headers, not of returned records: one opening record, three CONTINUE and
        // the closing record.
        EXPECT_EQ(reader.record_count, 5u);
        EXPECT_TRUE(sink.warnings.empty());
    }
}

TEST(XlsRecords, AReaderStartsWhereItIsToldAndJoinsNothingBeforeIt) {
    Bytes stream;
    test::put_record(stream, 0x0809, test::filled(4));
    // Offset 8, the start of the second record, is passed as the reader's starting position. The
    // count of 1 below shows that the skipped record is not counted either.
    const std::size_t sheet = stream.size();
    test::put_record(stream, 0x0809, test::bytes({0, 6, 0x10, 0}));
    RecordingSink sink;
    XlsRecordReader reader(stream, sink, sheet);
    const std::vector<XlsRecord> records = read_all(reader);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(payload(records[0]), test::bytes({0, 6, 0x10, 0}));
    EXPECT_EQ(reader.record_count, 1u);
}

TEST(XlsRecords, ATruncatedContinueKeepsWhatIsThere) {
    Bytes stream;
    test::put_record(stream, 0x00FC, test::bytes({1, 2}));
    // This header sits at offset 6, after a 4-byte header and 2 payload bytes. It declares 10
    // bytes but 3 follow, and those are still joined, giving 5 in all.
    test::put_header(stream, record_continue, 10);
    stream.insert(stream.end(), {3, 4, 5});
    RecordingSink sink;
    XlsRecordReader reader(stream, sink);
    const std::vector<XlsRecord> records = read_all(reader);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(payload(records[0]), test::bytes({1, 2, 3, 4, 5}));
    EXPECT_EQ(records[0].continue_offsets, (std::vector<std::uint32_t>{2}));
    ASSERT_EQ(sink.warnings.size(), 1u);
    EXPECT_EQ(sink.kinds()[0], "continue_truncated");
    EXPECT_EQ(sink.warnings[0].message, "CONTINUE record truncated: expected 10 bytes, have 3");
    EXPECT_EQ(sink.warnings[0].offset, 6u);
}

// A record of `first` bytes followed by `pieces` full CONTINUE records and
// an EOF.
Bytes long_chain(std::size_t first, int pieces) {
    Bytes stream;
    test::put_record(stream, 0x00FC, test::filled(first, 0x01));
    // Each piece is filled with its own index, so the last byte of a joined payload tells which
    // piece was the last one kept.
    for (int i = 0; i < pieces; ++i)
        test::put_record(stream, record_continue, test::filled(65'535, std::uint8_t(i)));
    test::put_record(stream, 0x000A, {});
    return stream;
}

TEST(XlsRecords, AJoinedRecordStopsAtFourMebibytesAndDropsTheRestOfItsChain) {
    // 64 + 64 * 65,535 bytes is exactly the cap.
    RecordingSink fits_sink;
    const Bytes fits = long_chain(64, 64);
    XlsRecordReader fits_reader(fits, fits_sink);
    const std::vector<XlsRecord> whole = read_all(fits_reader);
    ASSERT_EQ(whole.size(), 2u);
    EXPECT_EQ(whole[0].data.size(), max_joined_record_bytes);
    EXPECT_EQ(whole[0].continue_offsets.size(), 64u);
    EXPECT_TRUE(fits_sink.warnings.empty());

    // One byte more: the 64th piece would pass the cap, so it and the two
    // after it are dropped, uncounted, and the EOF is the next record.
    RecordingSink sink;
    const Bytes stream = long_chain(65, 66);
    XlsRecordReader reader(stream, sink);
    const std::vector<XlsRecord> records = read_all(reader);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].data.size(), 65u + 63u * 65'535u);
    // Pieces are numbered from 0, so 62 marks the 63rd as the last one joined.
    EXPECT_EQ(records[0].data.back(), 62);
    // The refused 64th piece still leaves its offset, equal to the final data size. A consumer can
    // therefore meet an offset with no bytes after it.
    EXPECT_EQ(records[0].continue_offsets.size(), 64u);
    EXPECT_EQ(records[0].continue_offsets.back(), 65u + 63u * 65'535u);
    EXPECT_EQ(records[1].record_type, 0x000A);
    // The stream holds 68 headers and 66 are counted, so two of the dropped ones add nothing to
    // the limit on headers.
    EXPECT_EQ(reader.record_count, 1u + 64u + 1u);
    ASSERT_EQ(sink.warnings.size(), 1u);
    EXPECT_EQ(sink.kinds()[0], "record_size_exceeded");
    EXPECT_EQ(sink.warnings[0].message, "reassembled record type 0x00fc exceeds 4194304 bytes, truncating");
    // This is the header of the 64th CONTINUE: the first record takes 4 + 65 bytes and each of the
    // 63 joined pieces takes 4 + 65,535 = 65,539.
    EXPECT_EQ(sink.warnings[0].offset, 4u + 65u + 63u * 65'539u);
}

TEST(XlsRecords, DroppingAChainStopsAtTheEndOfAShortStream) {
    Bytes stream = long_chain(65, 66);
    stream.resize(stream.size() - 4 - 1000);  // the last CONTINUE loses its end and the EOF goes
    RecordingSink sink;
    XlsRecordReader reader(stream, sink);
    EXPECT_EQ(read_all(reader).size(), 1u);
    // The last CONTINUE declares 1,000 bytes more than remain. Skipping it must stop at the end of
    // the stream, and a dropped piece gives no truncation warning of its own.
    EXPECT_EQ(reader.position, stream.size());
    EXPECT_EQ(sink.kinds(), std::vector<std::string>{"record_size_exceeded"});
}

TEST(XlsRecords, ThePassEndsAtTheHeaderPastTwoMillion) {
    // Counted alike whether the headers start records or continue one.
    for (const std::uint16_t type : {std::uint16_t(0x0201), record_continue}) {
        SCOPED_TRACE(type);
        Bytes stream;
        test::put_record(stream, 0x0809, {});
        // With the record before the loop this makes one header more than the limit. Empty
        // payloads keep the joined size at zero, so the byte cap cannot step in first.
        for (std::uint32_t i = 1; i < max_records_per_pass + 1; ++i)
            test::put_record(stream, type, {});
        RecordingSink sink;
        XlsRecordReader reader(stream, sink);
        // Holds the result that ended the loop, so it can be examined after the loop's own
        // variable is gone.
        std::optional<core::Result<std::optional<XlsRecord>>> last;
        std::uint32_t records = 0;
        for (;;) {
            auto record = xls_read_record(reader);
            if (!record.ok() || !record.value()) {
                last.emplace(std::move(record));
                break;
            }
            ++records;
        }
        ASSERT_FALSE(last->ok());
        EXPECT_EQ(last->error().message(), "exceeded maximum record count (2000000)");
        // Separate records are returned one by one until the limit. In a CONTINUE chain the limit
        // is met while the first record is still being joined, so that record is never returned.
        EXPECT_EQ(records, type == record_continue ? 0u : max_records_per_pass);
        EXPECT_TRUE(sink.warnings.empty());
    }
}

}  // namespace records_test
}  // namespace zarn::xls
