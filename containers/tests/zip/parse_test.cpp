/*
 * Checks how zip_open finds the end record, follows it or its ZIP64 counterpart to the central
 * directory, and turns the records there into entries. Tests build a small archive in memory,
 * override end-record values through end_with or patch single bytes at known offsets, then compare
 * entries, warnings or the full error text with its context lines. The ZIP64 extra field parser
 * and the local header reader are also called directly. Many expected offsets rest on one layout,
 * a.txt holding "hello": 40 bytes of local header, name and data, a 51-byte directory record and a
 * 22-byte end record, 113 bytes in total.
 */
#include "containers/src/zip/parse.h"

#include "containers/tests/zip/zip_builder.h"

#include <gtest/gtest.h>

#include <memory>

namespace zarn::containers {
namespace parse_test {

using testing::build_zip;
using testing::Bytes;
using testing::stored_entry;
using testing::TestEnd;
using testing::TestEntry;

// Describes the end of an archive for build_zip. A nullopt leaves the value that fits the archive,
// while a given number is written even if it contradicts the contents, which is how the error
// cases are made. With zip64 set, a ZIP64 record and its locator go in front of the end record.
TestEnd end_with(std::optional<std::uint64_t> count, std::optional<std::uint64_t> size = std::nullopt,
                 std::optional<std::uint64_t> offset = std::nullopt, bool zip64 = false, std::string comment = "") {
    TestEnd end;
    end.entry_count = count;
    end.directory_size = size;
    end.directory_offset = offset;
    end.zip64 = zip64;
    end.comment = std::move(comment);
    return end;
}

// Gives the full error text, context lines included, or the word "opened" on success. That way an
// archive that wrongly opens shows up as a readable mismatch, and error() is not asked of a good
// result.
std::string open_error(const Bytes& bytes) {
    auto archive = zip_open(bytes, std::make_shared<core::NullDiagnostics>(), default_zip_limits);
    if (archive.ok())
        return "opened";
    return archive.error().text();
}

TEST(ZipParse, EndRecordSearchFailures) {
    // The end record has a fixed part of 22 bytes. With 21 the size check fails before any search;
    // with 22 zeros the size is enough and the missing signature is what gets reported.
    EXPECT_EQ(open_error(Bytes(21, 0)),
              "ZIP error: data too small to be a ZIP archive\n"
              "  while scanning for end of central directory\n  while opening ZIP archive");
    EXPECT_EQ(open_error(Bytes(22, 0)),
              "ZIP error: could not find end of central directory signature\n"
              "  while scanning for end of central directory\n  while opening ZIP archive");
}

TEST(ZipParse, EmptyArchiveHasNoEntries) {
    Bytes bytes = build_zip({});
    // An archive without entries is just the end record, so 22 bytes is the smallest input that
    // opens. The null sink used here and below is accepted by zip_open.
    ASSERT_EQ(bytes.size(), 22u);
    auto archive = zip_open(bytes, nullptr, default_zip_limits);
    ASSERT_TRUE(archive.ok()) << archive.error().text();
    EXPECT_TRUE(archive.value().entries().empty());
}

TEST(ZipParse, LongestCommentStillFindsTheEndRecord) {
    // 0xFFFF is the largest length the 16-bit comment field can hold. The end record then starts
    // 22 + 65,535 = 65,557 bytes before the end, and each byte appended below moves it one further
    // away.
    Bytes bytes = build_zip({stored_entry("a.txt", "hello")},
                            end_with(std::nullopt, std::nullopt, std::nullopt, false, std::string(0xFFFF, 'c')));
    auto archive = zip_open(bytes, nullptr, default_zip_limits);
    ASSERT_TRUE(archive.ok()) << archive.error().text();
    EXPECT_EQ(archive.value().entries().size(), 1u);
    // The search reaches 65,558 bytes back: one trailing byte is still found,
    // two put the record out of reach.
    bytes.push_back(0);
    EXPECT_TRUE(zip_open(bytes, nullptr, default_zip_limits).ok());
    bytes.push_back(0);
    EXPECT_EQ(zip_open(bytes, nullptr, default_zip_limits).error().text(),
              "ZIP error: could not find end of central directory signature\n"
              "  while scanning for end of central directory\n  while opening ZIP archive");
}

TEST(ZipParse, TrailingDataWarnsWithItsLengthAndOffset) {
    Bytes bytes = build_zip({stored_entry("a.txt", "hello")});
    // Must be taken before the extra bytes are added: the warning's offset is where the end record
    // stops, not where the data stops.
    const std::uint64_t record_end = bytes.size();
    bytes.insert(bytes.end(), 10, 0x41);
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    auto archive = zip_open(bytes, sink, default_zip_limits);
    ASSERT_TRUE(archive.ok()) << archive.error().text();
    auto warnings = sink->warnings_snapshot();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(core::warning_kind_name(warnings[0].kind), "ZipTrailingData");
    EXPECT_EQ(warnings[0].message, "10 bytes of trailing data after EOCD");
    EXPECT_EQ(warnings[0].offset, record_end);
    EXPECT_EQ(warnings[0].level, core::WarningLevel::Warning);
}

TEST(ZipParse, EndRecordWhoseCommentRunsPastTheDataIsSkipped) {
    Bytes bytes = build_zip({stored_entry("a.txt", "hello")}, end_with(std::nullopt, std::nullopt, std::nullopt, false, "note"));
    // A second signature near the end whose comment length points past the data.
    Bytes fake = {0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 9, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0x00};
    // The appended 22 bytes declare a comment of 0x00FF = 255 bytes with nothing behind them, so
    // they cannot be a complete end record. The genuine one, with its comment "note", has to be
    // chosen, and the whole decoy is then counted as trailing data. Its entry count of 9 would not
    // match the single entry found.
    bytes.insert(bytes.end(), fake.begin(), fake.end());
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    auto archive = zip_open(bytes, sink, default_zip_limits);
    ASSERT_TRUE(archive.ok()) << archive.error().text();
    ASSERT_EQ(archive.value().entries().size(), 1u);
    EXPECT_EQ(archive.value().entries()[0].name, "a.txt");
    auto warnings = sink->warnings_snapshot();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message, "22 bytes of trailing data after EOCD");
}

// Every case keeps the same one-entry archive and changes only what its end claims. The directory
// starts at 40 and its single record ends at 91, so a claimed second entry is looked for at offset
// 91, in whatever follows the directory.
TEST(ZipParse, DirectoryBoundsAndCountErrors) {
    struct Case {
        const char* label;
        TestEnd end;
        std::string text;
    };
    // In the first case 40 plus 0xFFFFFFFFFFFFFFF0 would wrap to 24 and seem to lie inside the
    // archive, so the sum itself has to be checked. In the second, 40 + 1000 = 1040 is past the
    // 113 bytes present. Sizes or counts too large for the plain end record's fields need the
    // ZIP64 form.
    const Case cases[] = {
        {"offset plus size overflows", end_with(std::nullopt, 0xFFFF'FFFF'FFFF'FFF0, std::nullopt, true),
         "ZIP error: central directory offset + size overflow\n  while opening ZIP archive"},
        {"directory past the end", end_with(std::nullopt, 1000),
         "ZIP error: at offset 40: central directory extends beyond archive (offset 40 + size 1000 > 113)\n"
         "  while opening ZIP archive"},
        {"too many entries", end_with(1'000'001, std::nullopt, std::nullopt, true),
         "resource limit: ZIP claims 1000001 entries, exceeds limit of 1000000\n  while opening ZIP archive"},
        // At the limit the count passes and the walk fails at the first missing record.
        {"entries at the limit", end_with(1'000'000, std::nullopt, std::nullopt, true),
         "ZIP error: at offset 91: expected central directory signature at entry 1, got 504B0606\n"
         "  while opening ZIP archive"},
        // 0xFFFF without a locator is a plain count of 65,535.
        {"saturated count without ZIP64", end_with(0xFFFF),
         "ZIP error: at offset 91: central directory entry 1 truncated\n  while opening ZIP archive"},
        {"next record is the end record", end_with(2, std::nullopt, std::nullopt, false, std::string(30, 'c')),
         "ZIP error: at offset 91: expected central directory signature at entry 1, got 504B0506\n"
         "  while opening ZIP archive"},
    };
    // What follows the directory decides which error the walk meets at offset 91. A bare end
    // record leaves 22 bytes, fewer than the 46 a directory record needs, hence "truncated". A
    // 30-byte comment raises that to 52, so the signature is read and found to be wrong.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Bytes bytes = build_zip({stored_entry("a.txt", "hello")}, c.end);
        EXPECT_EQ(open_error(bytes), c.text);
    }
}

TEST(ZipParse, Zip64RecordReplacesTheSaturatedValues) {
    Bytes bytes = build_zip({stored_entry("a.txt", "hello"), stored_entry("b.txt", "world")}, end_with(std::nullopt, std::nullopt, std::nullopt, true));
    auto archive = zip_open(bytes, nullptr, default_zip_limits);
    ASSERT_TRUE(archive.ok()) << archive.error().text();
    // The size must hold before entry 1 is indexed. Looking at the second name shows that the walk
    // moved on past the first record.
    ASSERT_EQ(archive.value().entries().size(), 2u);
    EXPECT_EQ(archive.value().entries()[1].name, "b.txt");
}

TEST(ZipParse, Zip64RecordFaults) {
    Bytes base = build_zip({stored_entry("a.txt", "hello")}, end_with(std::nullopt, std::nullopt, std::nullopt, true));
    // The three positions are counted back from the end, which works because this archive has no
    // comment: 22 bytes of end record, 20 of locator and 56 of ZIP64 record. With 189 bytes in
    // total they come to 167, 147 and 91.
    const std::size_t end_record = base.size() - 22;
    const std::size_t locator = end_record - 20;
    const std::size_t record = locator - 56;

    // The locator is left intact, so the reader follows it to the record and reports the damage at
    // the record's own offset.
    Bytes bad_signature = base;
    bad_signature[record] = 0;
    EXPECT_EQ(open_error(bad_signature),
              "ZIP error: at offset " + std::to_string(record) + ": invalid ZIP64 EOCD signature\n"
              "  while opening ZIP archive");

    Bytes truncated = base;
    // Point the locator 40 bytes before the end: 56 bytes no longer fit.
    std::uint64_t near_end = base.size() - 40;
    // The locator holds the record's position as eight bytes from offset 8, lowest byte first.
    // Here 189 - 40 = 149, so the first byte becomes 0x95 and the other seven become zero.
    for (int i = 0; i < 8; ++i)
        truncated[locator + 8 + i] = static_cast<std::uint8_t>(near_end >> (8 * i));
    EXPECT_EQ(open_error(truncated), "ZIP error: at offset " + std::to_string(near_end) +
                                         ": ZIP64 EOCD record truncated\n  while opening ZIP archive");

    // All ones is the largest 64-bit offset. Adding the record's 56 bytes would wrap round to 55
    // and look valid, so the bounds check must hold without relying on that sum.
    Bytes wrapping = base;
    for (int i = 0; i < 8; ++i)
        wrapping[locator + 8 + i] = 0xFF;
    EXPECT_EQ(open_error(wrapping),
              "ZIP error: at offset 18446744073709551615: ZIP64 EOCD record truncated\n  while opening ZIP archive");
}

TEST(ZipParse, CentralRecordFaults) {
    Bytes base = build_zip({stored_entry("a.txt", "hello")});
    const std::size_t directory = 40;  // local header, five name bytes, five payload bytes

    Bytes bad_signature = base;
    // Changes the last signature byte from 0x02 to 0x09. The message prints the four bytes in file
    // order, which is why it reads 504B0109.
    bad_signature[directory + 3] = 0x09;
    EXPECT_EQ(open_error(bad_signature),
              "ZIP error: at offset 40: expected central directory signature at entry 0, got 504B0109\n"
              "  while opening ZIP archive");

    // The name length sits at offset 28 of a directory record. The signature is still good, so the
    // fault arises while the record's fields are parsed, and the error gains a context line naming
    // the entry.
    Bytes long_name = base;
    long_name[directory + 28] = 0xFF;  // name length 0xFFFF
    long_name[directory + 29] = 0xFF;
    EXPECT_EQ(open_error(long_name),
              "ZIP error: at offset 40: entry name extends beyond data\n"
              "  while parsing central directory entry 0\n  while opening ZIP archive");
}

TEST(ZipParse, EntryFieldsComeFromTheCentralDirectory) {
    TestEntry entry = stored_entry("dir/a.txt", "hello");
    // 0x0808 sets bit 3, a data descriptor follows the data, and bit 11, the name is UTF-8. The
    // two flag checks below depend on one bit each.
    entry.flags = 0x0808;
    // Not the real checksum of "hello". Opening succeeds all the same and reports the value as
    // recorded in the entry.
    entry.crc = 0x12345678;
    // A method other than stored or deflate does not stop the archive from opening; its number is
    // kept in ZipOtherMethod.
    entry.method = 12;
    Bytes bytes = build_zip({entry});
    auto archive = zip_open(bytes, nullptr, default_zip_limits);
    ASSERT_TRUE(archive.ok()) << archive.error().text();
    const ZipEntry& e = archive.value().entries()[0];
    EXPECT_EQ(e.name, "dir/a.txt");
    EXPECT_EQ(e.crc32, 0x12345678u);
    EXPECT_EQ(e.method, ZipMethod(ZipOtherMethod{12}));
    EXPECT_TRUE(e.has_data_descriptor);
    EXPECT_TRUE(e.utf8_flag);
    EXPECT_EQ(e.compressed_size, 5u);
    EXPECT_EQ(e.local_header_offset, 0u);
}

// Builds an extra field with a ZIP64 block behind an unrelated five-byte one, so the parser has to
// step over a block it does not want. declared_size is written as given, independent of how many
// values follow, which lets a case claim too little or too much.
Bytes zip64_extra(std::initializer_list<std::uint64_t> values, std::uint16_t declared_size) {
    Bytes extra;
    testing::put16(extra, 0x5455);  // an unrelated block first
    testing::put16(extra, 1);
    extra.push_back(0);
    testing::put16(extra, 0x0001);
    testing::put16(extra, declared_size);
    for (std::uint64_t v : values)
        testing::put64(extra, v);
    return extra;
}

TEST(ZipParse, Zip64ExtraFieldFillsOnlySaturatedFields) {
    constexpr std::uint64_t sat = 0xFFFFFFFF;
    struct Case {
        const char* label;
        Bytes extra;
        std::uint64_t uncompressed, compressed, offset;  // before
        std::uint64_t want_uncompressed, want_compressed, want_offset;
    };
    // Values in the block have no fixed slots: they are taken in the order uncompressed,
    // compressed, offset, and only for fields that hold 0xFFFFFFFF. With an uncompressed size of
    // 10, the first value therefore goes to the compressed size. A declared length of 8 yields one
    // value even though 16 bytes are there, and a length of 40 over 8 real bytes still yields that
    // one. Three bytes cannot hold a block header, so nothing changes.
    const Case cases[] = {
        {"all three", zip64_extra({5'000'000'000, 6'000'000'000, 7'000'000'000}, 24), sat, sat, sat, 5'000'000'000,
         6'000'000'000, 7'000'000'000},
        {"only the offset", zip64_extra({7'000'000'000}, 8), 10, 20, sat, 10, 20, 7'000'000'000},
        {"compressed takes the first slot", zip64_extra({6'000'000'000}, 8), 10, sat, 30, 10, 6'000'000'000, 30},
        {"block shorter than its fields", zip64_extra({5'000'000'000, 6'000'000'000}, 8), sat, sat, 30,
         5'000'000'000, sat, 30},
        {"block runs past the field", zip64_extra({5'000'000'000}, 40), sat, 20, 30, 5'000'000'000, 20, 30},
        {"no ZIP64 block", Bytes{0x55, 0x54, 0x01, 0x00, 0x00}, sat, sat, sat, sat, sat, sat},
        {"header cut short", Bytes{0x01, 0x00, 0x08}, sat, sat, sat, sat, sat, sat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::uint64_t u = c.uncompressed, s = c.compressed, o = c.offset;
        // The three numbers are passed in and updated in place; a field for which the block has no
        // value keeps what it held.
        apply_zip64_extra(c.extra, u, s, o);
        EXPECT_EQ(u, c.want_uncompressed);
        EXPECT_EQ(s, c.want_compressed);
        EXPECT_EQ(o, c.want_offset);
    }
}

TEST(ZipParse, Zip64ExtraFieldInTheCentralDirectory) {
    TestEntry entry = stored_entry("a.txt", "hello");
    entry.compressed_size = 0xFFFFFFFF;
    entry.uncompressed_size = 0xFFFFFFFF;
    testing::put16(entry.central_extra, 0x0001);
    // The block is 16 bytes, two 64-bit sizes and no offset, because the offset field is not
    // saturated in this entry.
    testing::put16(entry.central_extra, 16);
    testing::put64(entry.central_extra, 5);
    testing::put64(entry.central_extra, 5);
    Bytes bytes = build_zip({entry});
    auto archive = zip_open(bytes, nullptr, default_zip_limits);
    ASSERT_TRUE(archive.ok()) << archive.error().text();
    EXPECT_EQ(archive.value().entries()[0].compressed_size, 5u);
    EXPECT_EQ(archive.value().entries()[0].uncompressed_size, 5u);
}

TEST(ZipParse, LocalHeaderFaults) {
    Bytes bytes = build_zip({stored_entry("a.txt", "hello")});
    // The result is where the entry's data begins: 30 bytes of fixed header plus the five of
    // "a.txt", with no extra field, make 35.
    auto data_start = read_local_header(bytes, 0);
    ASSERT_TRUE(data_start.ok());
    EXPECT_EQ(data_start.value(), 35u);

    // Starting 29 bytes before the end leaves one byte fewer than the fixed header needs.
    EXPECT_EQ(read_local_header(bytes, bytes.size() - 29).error().text(),
              "ZIP error: at offset " + std::to_string(bytes.size() - 29) + ": local header truncated");
    // Adding 30 to this offset would wrap to 24, inside the archive. The expected error shows that
    // such an offset is still recognised as out of range.
    EXPECT_EQ(read_local_header(bytes, UINT64_MAX - 5).error().text(),
              "ZIP error: at offset 18446744073709551610: local header truncated");
    EXPECT_EQ(read_local_header(bytes, 1).error().text(), "ZIP error: at offset 1: invalid local header signature");

    // In a local header offset 28 is the extra field's length, unlike in a directory record, where
    // it is the name's. The header itself fits, but 30 + 5 + 65,535 bytes run far past the 113
    // available.
    Bytes long_name = bytes;
    long_name[28] = 0xFF;  // extra length 0xFFFF
    long_name[29] = 0xFF;
    EXPECT_EQ(read_local_header(long_name, 0).error().text(),
              "ZIP error: at offset 0: local header name + extra extends beyond data");
}

}  // namespace parse_test
}  // namespace zarn::containers
