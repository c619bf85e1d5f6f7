/*
 * Exercises ZIP archives built in memory: how entry names are decoded and sanitised, how entries
 * are looked up, and which reads are refused. The tests make the bytes with build_zip, open them
 * with zip_open and read through read_entry or read_entry_text; warnings go to a collector handed
 * over at opening, or a null pointer is passed where a test does not look at them. The reads of
 * one archive share a running total of decompressed bytes, so the order of reads decides which one
 * goes over the limit. Error texts are compared whole, so a change of wording fails these tests.
 */
#include "containers/src/zip/archive.h"

#include "containers/tests/zip/zip_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

namespace zarn::containers {
namespace zip_archive_test {

using testing::build_zip;
using testing::Bytes;
using testing::deflated_entry;
using testing::stored_entry;
using testing::TestEntry;

std::string as_text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(ZipNames, Sanitising) {
    struct Case {
        std::string_view name;
        std::string_view sanitised;
        bool warns;
    };
    // Backslashes count as separators, and empty and "." segments vanish silently. A ".." segment
    // removes the segment before it, if there is one, and causes the warning: in "a/../../b" the
    // first takes away "a", the second finds nothing left, and "b" remains. Dots inside a longer
    // segment, as in "..b", are ordinary characters. A name with no segments left becomes "_", so
    // the result is not empty.
    const Case cases[] = {
        {"../../etc/passwd", "etc/passwd", true},
        {"a/./b//c", "a/b/c", false},
        {"dir\\x.xml", "dir/x.xml", false},
        {"/", "_", false},
        {"", "_", false},
        {"..", "_", true},
        {"a/../../b", "b", true},
        {"///abs/path", "abs/path", false},
        {"a\\..\\..\\b", "b", true},
        {"word/document.xml", "word/document.xml", false},
        {"a/..b/c..", "a/..b/c..", false},
        {"./.", "_", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::DiagnosticsCollector sink;
        EXPECT_EQ(sanitize_entry_name(c.name, sink), c.sanitised);
        auto warnings = sink.warnings_snapshot();
        // Has to be an ASSERT, because warnings[0] is read below. The expected count is one even
        // for names with two ".." segments, so the warning is per name and not per segment.
        ASSERT_EQ(warnings.size(), c.warns ? 1u : 0u);
        if (c.warns) {
            EXPECT_EQ(core::warning_kind_name(warnings[0].kind), "ZipSlipPath");
            // The message quotes the name as it was passed in, backslashes and all, not the
            // sanitised form.
            EXPECT_EQ(warnings[0].message, "path traversal in entry name: " + std::string(c.name));
            EXPECT_FALSE(warnings[0].offset.has_value());
        }
    }
}

TEST(ZipNames, Cp437UpperHalf) {
    struct Case {
        std::uint8_t byte;
        std::string_view utf8;
    };
    // Bytes below 0x80 pass through unchanged, including the control byte 0x07, which does not
    // turn into a CP437 glyph. The upper half is mapped to Unicode and written as UTF-8, so one
    // input byte can give two or three output bytes.
    const Case cases[] = {
        {0x41, "A"},         {0x07, "\x07"},          {0x80, "\u00C7"}, {0x82, "\u00E9"},
        {0x9E, "\u20A7"},    {0xA9, "\u2310"},        {0xB0, "\u2591"}, {0xC5, "\u253C"},
        {0xDB, "\u2588"},    {0xE1, "\u00DF"},        {0xE6, "\u00B5"}, {0xF9, "\u2219"},
        {0xFE, "\u25A0"},    {0xFF, "\u00A0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.byte));
        const std::uint8_t bytes[] = {c.byte};
        EXPECT_EQ(decode_cp437_name(bytes), c.utf8);
    }
}

TEST(ZipNames, FlagChoosesTheDecoding) {
    // No flag is set on this entry, so byte 0x82 is read as CP437 and gives U+00E9.
    TestEntry cp437 = stored_entry("caf\x82.txt", "x");
    TestEntry utf8 = stored_entry("bad\xFF.txt", "y");
    // Flag 0x0800 marks the name as UTF-8. The byte FF cannot occur in UTF-8, and it becomes
    // U+FFFD instead of making zip_open fail or fall back to CP437.
    utf8.flags = 0x0800;
    TestEntry good_utf8 = stored_entry("caf\xC3\xA9.txt", "z");
    good_utf8.flags = 0x0800;
    Bytes bytes = build_zip({cp437, utf8, good_utf8});
    auto archive = zip_open(bytes, nullptr, default_zip_limits);
    ASSERT_TRUE(archive.ok()) << archive.error().text();
    const auto& entries = archive.value().entries();
    EXPECT_EQ(entries[0].name, "caf\u00E9.txt");
    EXPECT_EQ(entries[1].name, "bad\uFFFD.txt");
    EXPECT_EQ(entries[2].name, "caf\u00E9.txt");
}

TEST(ZipNames, TraversalInAnArchiveIsSanitisedAndWarned) {
    Bytes bytes = build_zip({stored_entry("../../etc/passwd", "root")});
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    auto archive = zip_open(bytes, sink, default_zip_limits);
    ASSERT_TRUE(archive.ok()) << archive.error().text();
    EXPECT_EQ(archive.value().entries()[0].name, "etc/passwd");
    // Lookup works on the sanitised name, so a caller finds the entry under the name that
    // entries() shows.
    EXPECT_NE(archive.value().find_entry("etc/passwd"), nullptr);
    ASSERT_EQ(sink->warnings_snapshot().size(), 1u);
}

TEST(ZipLookup, ExactAndCaseInsensitive) {
    // Names that differ only in case are not duplicates, hence no warning, but they do compete in
    // the case-insensitive lookup.
    Bytes bytes = build_zip({stored_entry("A.xml", "upper"), stored_entry("a.xml", "lower")});
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    auto opened = zip_open(bytes, sink, default_zip_limits);
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    const ZipArchive& archive = opened.value();
    EXPECT_TRUE(sink->warnings_snapshot().empty());
    EXPECT_EQ(find_entry(archive, "a.xml"), &archive.entries()[1]);
    EXPECT_EQ(find_entry(archive, "A.xml"), &archive.entries()[0]);
    EXPECT_EQ(find_entry_ci(archive, "A.XML"), &archive.entries()[0]);
    // The case-insensitive lookup returns the first match in archive order, even though entry 1
    // matches "a.xml" exactly. A caller who prefers the exact name has to try find_entry first.
    EXPECT_EQ(find_entry_ci(archive, "a.xml"), &archive.entries()[0]);
    EXPECT_EQ(find_entry(archive, "A.XML"), nullptr);
    EXPECT_EQ(find_entry(archive, "/a.xml"), nullptr);  // callers strip the slash
    EXPECT_EQ(find_entry_ci(archive, "b.xml"), nullptr);
}

TEST(ZipLookup, DuplicateNamesWarnOnceAndTheFirstWins) {
    // The second name turns into "a.xml" only once it is sanitised, so duplicates must be detected
    // after that step. This also fixes the order of the warnings: the path warning comes first,
    // then the duplicate.
    Bytes bytes = build_zip({stored_entry("a.xml", "first"), stored_entry("dir/../a.xml", "second")});
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    auto opened = zip_open(bytes, sink, default_zip_limits);
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    const ZipArchive& archive = opened.value();
    // The later duplicate stays in the list and can be reached by index; only lookup by name
    // passes over it.
    ASSERT_EQ(archive.entries().size(), 2u);
    EXPECT_EQ(find_entry(archive, "a.xml"), &archive.entries()[0]);
    EXPECT_EQ(find_entry_ci(archive, "A.XML"), &archive.entries()[0]);
    auto warnings = sink->warnings_snapshot();
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(core::warning_kind_name(warnings[0].kind), "ZipSlipPath");
    EXPECT_EQ(core::warning_kind_name(warnings[1].kind), "ZipDuplicateEntry");
    EXPECT_EQ(warnings[1].message, "duplicate entry name: a.xml");
    EXPECT_FALSE(warnings[1].offset.has_value());
}

TEST(ZipRead, ArchiveTotalLimitFailsThisAndEveryLaterRead) {
    const std::string block(400, 'x');
    Bytes bytes = build_zip(
        {stored_entry("a", block), stored_entry("b", block), stored_entry("c", block), stored_entry("empty", "")});
    // The fields are the limit for one entry, the limit for the whole archive and the highest
    // compression ratio. Two blocks make 800 bytes, and the third brings the total to 1200, past
    // 1000.
    ZipLimits limits{1000, 1000, 100};
    auto opened = zip_open(bytes, nullptr, limits);
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    const ZipArchive& archive = opened.value();
    const auto& entries = archive.entries();
    ASSERT_TRUE(read_entry(archive, entries[0]).ok());
    ASSERT_TRUE(read_entry(archive, entries[1]).ok());
    EXPECT_EQ(read_entry(archive, entries[2]).error().text(),
              "ZIP error: archive decompressed total 1200 exceeds limit 1000 (triggered by entry 'c')");
    // Reading the empty entry adds nothing, yet it fails, because the bytes of the refused read
    // stay in the total. Once over the limit, an archive does not recover.
    EXPECT_EQ(read_entry(archive, entries[3]).error().text(),
              "ZIP error: archive decompressed total 1200 exceeds limit 1000 (triggered by entry 'empty')");
    EXPECT_EQ(archive.total_decompressed(), 1200u);
}

TEST(ZipRead, ArchiveTotalStopsAnEntryWhileItInflates) {
    const Bytes zeros(3000, 0);
    Bytes bytes = build_zip({deflated_entry("a", zeros), deflated_entry("b", zeros)});
    // The limit of 10,000 for one entry is well above 3000, so only the archive limit can stop the
    // second read.
    auto opened = zip_open(bytes, nullptr, ZipLimits{10'000, 5000, 100});
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    const ZipArchive& archive = opened.value();
    ASSERT_TRUE(read_entry(archive, archive.entries()[0]).ok());
    // 2,000 bytes of room: inflation stops one byte past it, not at the end of the entry.
    EXPECT_EQ(read_entry(archive, archive.entries()[1]).error().text(),
              "ZIP error: archive decompressed total 5001 exceeds limit 5000 (triggered by entry 'b')");
    // 3000 bytes from the first entry and 2001 from the second. The one extra byte proves that the
    // limit was passed and not just reached.
    EXPECT_EQ(archive.total_decompressed(), 5001u);
}

TEST(ZipRead, EntriesSharingBytesAreRefused) {
    // Each entry: a 30-byte local header, a one-byte name and 400 stored bytes.
    const std::string block(400, 'x');
    struct Case {
        const char* label;
        std::optional<std::uint32_t> second_offset;  // where b's central record says its header lies
        std::vector<std::string> reads;              // of a, b, c
    };
    // An entry takes 30 + 1 + 400 = 431 bytes, so a covers offsets 0 to 430 and b normally starts
    // at 431. An offset of 0 or 100 puts b inside a. Both entries of the overlapping pair are
    // refused, also a, which is read first, while c keeps its own bytes and still reads.
    const Case cases[] = {
        {"each entry its own bytes", std::nullopt, {"read", "read", "read"}},
        {"b points at a's header", 0,
         {"ZIP error: at offset 0: entry data overlaps that of entry 'b'\n  while reading ZIP entry 'a'",
          "ZIP error: at offset 0: entry data overlaps that of entry 'a'\n  while reading ZIP entry 'b'", "read"}},
        // Refused before its unreadable header is looked at.
        {"b's header inside a's data", 100,
         {"ZIP error: at offset 0: entry data overlaps that of entry 'b'\n  while reading ZIP entry 'a'",
          "ZIP error: at offset 100: entry data overlaps that of entry 'a'\n  while reading ZIP entry 'b'", "read"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TestEntry b = stored_entry("b", block);
        // When this is empty, the entry keeps the offset at which the builder really placed it, as
        // the first case needs.
        b.local_header_offset = c.second_offset;
        Bytes bytes = build_zip({stored_entry("a", block), b, stored_entry("c", block)});
        auto opened = zip_open(bytes, nullptr, default_zip_limits);
        // Overlap does not make opening fail; it shows up only when one of the affected entries is
        // read.
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        std::vector<std::string> reads;
        for (const ZipEntry& entry : opened.value().entries()) {
            auto read = read_entry(opened.value(), entry);
            reads.push_back(read.ok() ? "read" : read.error().text());
        }
        EXPECT_EQ(reads, c.reads);
    }
}

TEST(ZipRead, TotalIsExactAcrossThreads) {
    Bytes bytes = build_zip({stored_entry("a", "0123456789")});
    auto opened = zip_open(bytes, nullptr, default_zip_limits);
    ASSERT_TRUE(opened.ok());
    const ZipArchive& archive = opened.value();
    // The threads read the same entry through one const archive, so they all update its total at
    // once. A lost update would leave the sum below 2000.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                EXPECT_TRUE(read_entry(archive, archive.entries()[0]).ok());
        });
    // The joins must come before the total is checked, and before the archive that the threads
    // hold by reference goes away.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(archive.total_decompressed(), 4u * 50u * 10u);
}

TEST(ZipRead, FailedReadsCarryTheEntryContext) {
    TestEntry unknown = stored_entry("x", "abc");
    // An unknown method does not stop zip_open, so other entries of such an archive could still be
    // listed and read.
    unknown.method = 12;
    Bytes bytes = build_zip({unknown});
    auto opened = zip_open(bytes, nullptr, default_zip_limits);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(read_entry(opened.value(), opened.value().entries()[0]).error().text(),
              "ZIP error: unsupported compression method 12\n  while reading ZIP entry 'x'");
    // The method is refused before there is any output, so nothing is added to the archive total.
    EXPECT_EQ(opened.value().total_decompressed(), 0u);
}

TEST(ZipRead, TextMustBeUtf8) {
    Bytes bytes = build_zip({stored_entry("good.xml", "\xEF\xBB\xBF<a>\u00E9</a>"), stored_entry("bad.xml", "ab\xC3("),
                             stored_entry("cut.xml", "ab\xE2\x82")});
    auto opened = zip_open(bytes, nullptr, default_zip_limits);
    ASSERT_TRUE(opened.ok());
    const ZipArchive& archive = opened.value();
    auto good = read_entry_text(archive, archive.entries()[0]);
    ASSERT_TRUE(good.ok()) << good.error().text();
    EXPECT_EQ(good.value(), "\xEF\xBB\xBF<a>\u00E9</a>");  // the byte-order mark stays
    // C3 starts a two-byte sequence, but "(" cannot continue it, so one byte at index 2 is
    // invalid. In cut.xml the text ends after two bytes of a three-byte sequence, which is
    // reported as incomplete instead.
    EXPECT_EQ(read_entry_text(archive, archive.entries()[1]).error().text(),
              "ZIP error: entry 'bad.xml' is not valid UTF-8: invalid utf-8 sequence of 1 bytes from index 2");
    EXPECT_EQ(read_entry_text(archive, archive.entries()[2]).error().text(),
              "ZIP error: entry 'cut.xml' is not valid UTF-8: incomplete utf-8 byte sequence from index 2");
    // Only the text reader checks the encoding; read_entry hands out the same bytes untouched.
    EXPECT_EQ(as_text(read_entry(archive, archive.entries()[1]).value()), "ab\xC3(");
}

TEST(ZipOpen, Zip64CountBeyondWhatTheEndRecordHolds) {
    // 70,000 entries: the plain end record saturates its 16-bit count and
    // the ZIP64 end record carries the real one.
    constexpr std::size_t count = 70'000;
    std::vector<TestEntry> entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        entries.push_back(stored_entry("d/" + std::to_string(i) + ".txt", std::to_string(i * 3)));
    testing::TestEnd end;
    end.zip64 = true;
    Bytes bytes = build_zip(entries, end);
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    auto opened = zip_open(bytes, sink, default_zip_limits);
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    const ZipArchive& archive = opened.value();
    ASSERT_EQ(archive.entries().size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        if (archive.entries()[i].name != "d/" + std::to_string(i) + ".txt") {
            ADD_FAILURE() << "entry " << i << " is " << archive.entries()[i].name;
            // One wrong entry usually means that the following ones are wrong too, so the loop
            // reports the first and stops.
            break;
        }
    }
    // 65,535 is the largest value a 16-bit count can hold and 65,536 the first that would wrap to
    // 0. The first and last entries cover the two ends of the list.
    for (std::size_t i : {std::size_t(0), std::size_t(65'535), std::size_t(65'536), count - 1}) {
        SCOPED_TRACE(i);
        const ZipEntry* entry = find_entry(archive, "d/" + std::to_string(i) + ".txt");
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(as_text(read_entry(archive, *entry).value()), std::to_string(i * 3));
    }
    EXPECT_TRUE(sink->warnings_snapshot().empty());
}

}  // namespace zip_archive_test
}  // namespace zarn::containers
