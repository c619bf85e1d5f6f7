/*
 * Builds compound files and record streams in memory and checks what opening them gives: the
 * document or the error, and the warnings left in the sink. Tests of xls_open pack a workbook
 * stream into a container, damaging some bytes where a failure is wanted; the size limit test uses
 * an untouched mapping instead. Tests of the shared string table skip the container and give a
 * bare record stream to xls_locate_sst. A RecordingSink collects the warnings, so a test can
 * compare the whole list of kinds and also notice a warning too many.
 */
#include "xls/src/open.h"

#include "xls/src/records.h"
#include "xls/tests/record_builder.h"
#include "xls/tests/workbook_builder.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <memory>
#include <string>
#include <vector>

namespace zarn::xls {
namespace open_test {

using test::Bytes;
using test::RecordingSink;
using test::Rec;

std::vector<std::string> texts(const XlsSharedStrings& sst) {
    std::vector<std::string> out;
    for (std::size_t k = 0; k < sst.size(); ++k)
        out.emplace_back(sst[k]);
    return out;
}

// A SummaryInformation property set with an 8-bit title, subject and author.
Bytes summary_stream(std::string_view title, std::string_view subject, std::string_view author) {
    const std::pair<std::uint32_t, std::string_view> properties[] = {{2, title}, {3, subject}, {4, author}};
    // The section starts with its size and property count, 8 bytes, then three id and offset pairs
    // of 8 bytes. The first value therefore lands at offset 32.
    Bytes section(8 + 8 * 3, 0);
    // Overwrites four bytes that already exist, low byte first. Fields are patched in place
    // because offsets and the section size become known while values are appended.
    auto set_u32 = [](Bytes& bytes, std::size_t at, std::uint32_t value) {
        for (int k = 0; k < 4; ++k)
            bytes[at + k] = std::uint8_t(value >> (8 * k));
    };
    set_u32(section, 4, 3);
    for (std::size_t k = 0; k < 3; ++k) {
        set_u32(section, 8 + 8 * k, properties[k].first);
        // The offset counts from the start of the section and has to be taken before the value is
        // appended. With the title Budget the title is at 32 and the subject at 48.
        set_u32(section, 12 + 8 * k, std::uint32_t(section.size()));
        Bytes value;
        test::put_u32(value, 0x1E);
        test::put_u32(value, std::uint32_t(properties[k].second.size() + 1));
        value.insert(value.end(), properties[k].second.begin(), properties[k].second.end());
        // Adds the terminating zero and pads to a multiple of four. Budget makes 8 + 6 = 14 bytes,
        // which grow to 16; Ann makes 11, which grow to 12.
        value.resize((value.size() + 1 + 3) / 4 * 4, 0);
        section.insert(section.end(), value.begin(), value.end());
    }
    set_u32(section, 0, std::uint32_t(section.size()));
    // A 48-byte header comes first: the byte order mark, the number of sections at 24 and, at 44,
    // the offset of the section, which is the header's own length.
    Bytes out(48, 0);
    out[0] = 0xFE;
    out[1] = 0xFF;
    set_u32(out, 24, 1);
    set_u32(out, 44, 48);
    out.insert(out.end(), section.begin(), section.end());
    return out;
}

TEST(XlsOpen, ReadsSheetsStringsAndMetadata) {
    // Two worksheets and a chart sheet: the chart is not a page.
    const Bytes stream = test::workbook_stream(
        {{"First", {test::sst_cell_rec(0, 0, 1)}, {}}, {"Second", {}, {}}},
        {test::boundsheet_rec(0, "Chart", 2), test::sst_rec({"alpha", "beta"})});
    struct Case {
        const char* stream_name;
        std::vector<std::pair<std::string, Bytes>> others;
        std::optional<std::string> title;
        std::optional<std::string> author;
        std::optional<std::string> subject;
    };
    // The stream name is matched without regard to case: WORKBOOK opens like Workbook, with no
    // fallback warning.
    const Case cases[] = {
        {"Workbook", {}, std::nullopt, std::nullopt, std::nullopt},
        {"WORKBOOK", {}, std::nullopt, std::nullopt, std::nullopt},
        {"Workbook",
         {{"\x05SummaryInformation", summary_stream("Budget", "Money", "Ann")}},
         "Budget",
         "Ann",
         "Money"},
        // A damaged property set is passed over without a word.
        {"Workbook", {{"\x05SummaryInformation", Bytes(20, 0)}}, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stream_name + std::string(c.others.empty() ? "" : " with summary"));
        auto sink = std::make_shared<RecordingSink>();
        auto opened = xls_open(test::compound_file(c.stream_name, stream, c.others), sink);
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        const XlsDocument& document = opened.value();
        ASSERT_EQ(document.sheets.size(), 2u);
        EXPECT_EQ(document.sheets[1].name, "Second");
        EXPECT_EQ(texts(document.sst), (std::vector<std::string>{"alpha", "beta"}));
        EXPECT_EQ(document.stream, stream);
        EXPECT_EQ(document.metadata.page_count, 2u);
        EXPECT_EQ(document.metadata.title, c.title);
        EXPECT_EQ(document.metadata.author, c.author);
        EXPECT_EQ(document.metadata.subject, c.subject);
        EXPECT_TRUE(document.metadata.properties.empty());
        EXPECT_TRUE(sink->warnings.empty());
        // The document keeps the caller's sink, into which later sheet loads report.
        EXPECT_EQ(document.sink, sink);
    }
}

TEST(XlsOpen, FailsWithoutAReadableWorkbook) {
    const Bytes good = test::workbook_stream({{"Sheet", {}, {}}});
    Bytes biff5 = good;
    biff5[4] = 0x00;  // BOF version 0x0500
    biff5[5] = 0x05;
    Bytes encrypted = test::workbook_stream({{"Sheet", {}, {}}}, {{0x002F, Bytes(6, 0)}});
    struct Case {
        const char* name;
        Bytes file;
        std::string error;
        std::vector<std::string> warnings;
    };
    // The Book case expects a warning as well as an error: the fallback is reported when the
    // stream is chosen, before its version is refused.
    const Case cases[] = {
        {"not a compound file", Bytes(600, 0x41), "opening CFB container", {}},
        {"no workbook stream", test::compound_file("Other", good),
         "no Workbook or Book stream found in CFB container", {}},
        {"BIFF5 in a Book stream", test::compound_file("Book", biff5), "BIFF5 not supported",
         {"workbook_stream_fallback"}},
        {"encrypted", test::compound_file("Workbook", encrypted), "XLS file is encrypted", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sink = std::make_shared<RecordingSink>();
        auto opened = xls_open(c.file, sink);
        ASSERT_FALSE(opened.ok());
        EXPECT_NE(opened.error().text().find(c.error), std::string::npos) << opened.error().text();
        EXPECT_EQ(sink->kinds(), c.warnings);
    }
}

void put_u32_at(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k)
        bytes[at + k] = std::uint8_t(value >> (8 * k));
}

// A Workbook stream of 4096 bytes and more lies along the FAT; its sheet
// starts in its second sector. Broken chains leave it short: the globals may
// still parse, but a workbook whose every sheet was lost is no empty success.
TEST(XlsOpen, AWorkbookCutShortBeforeEverySheetFails) {
    // The 600 replaces the sheet offset that the builder would store. It lies past the first
    // 512-byte sector, so a stream cut there has lost the sheet.
    Bytes stream = test::workbook_stream({{"Sheet", {test::number_rec(0, 0, 7)}, std::uint32_t(600)}});
    // If the builder's stream were longer than 600 bytes, the resize below would cut it instead of
    // padding it up to the announced offset.
    ASSERT_LT(stream.size(), 600u);
    stream.resize(600, 0);
    const Bytes sheet = test::records({test::bof_rec(0x0010), test::number_rec(0, 0, 7), test::eof_rec()});
    stream.insert(stream.end(), sheet.begin(), sheet.end());
    stream.resize(4096, 0);
    struct Case {
        const char* name;
        // Zero is a marker for the sector's own number, which is looked up after the build.
        std::uint32_t next_of_first;  // FAT entry of the stream's first sector
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"chain loops on its first sector", 0, {"CfbFATCycle", "CfbStreamShort"}},
        {"chain ends after its first sector", containers::testing::CfbBuilder::end, {"CfbStreamShort"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        containers::testing::CfbBuilder builder;
        const std::uint32_t id = builder.add_stream("Workbook", stream);
        Bytes file = builder.build();
        const auto& layout = builder.layout();
        const std::uint32_t first = layout.start_sectors[id];
        // An entry that names its own sector makes a loop of length one. The end marker stops the
        // chain at the same place, so both cases leave one sector, 512 bytes.
        const std::uint32_t next = c.next_of_first == 0 ? first : c.next_of_first;
        const std::size_t at = layout.fat_entry_offset(first);
        put_u32_at(file, at, next);
        auto sink = std::make_shared<RecordingSink>();
        auto opened = xls_open(file, sink);
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error().error_kind(), core::ErrorKind::Malformed);
        EXPECT_EQ(opened.error().message(),
                  "Workbook stream damaged: only 512 of its 4096 bytes could be read and no sheet starts within them");
        EXPECT_EQ(sink->kinds(), c.warnings);
    }
}

// A short stream that still holds a sheet's start gives what it holds.
TEST(XlsOpen, AWorkbookCutShortAfterItsSheetOpensWithAWarning) {
    // With no offset given, the sheet stays where the builder puts it, within the 512 bytes that
    // survive the cut.
    Bytes stream = test::workbook_stream({{"Sheet", {test::number_rec(0, 0, 7)}, {}}});
    stream.resize(4096, 0);
    containers::testing::CfbBuilder builder;
    const std::uint32_t id = builder.add_stream("Workbook", stream);
    Bytes file = builder.build();
    const std::size_t at = builder.layout().fat_entry_offset(builder.layout().start_sectors[id]);
    put_u32_at(file, at, containers::testing::CfbBuilder::end);
    auto sink = std::make_shared<RecordingSink>();
    auto opened = xls_open(file, sink);
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    EXPECT_EQ(opened.value().sheets.size(), 1u);
    EXPECT_EQ(sink->kinds(), (std::vector<std::string>{"CfbStreamShort"}));
}

// The size is checked before a byte is read: a mapping one byte past the
// limit, never touched, stands in for the file.
TEST(XlsOpen, AFileOverTheLimitIsRefusedUnread) {
    const std::size_t size = max_xls_file_size + 1;
    // MAP_NORESERVE and the lack of any access keep this cheap: no page of the 256 MiB is ever
    // filled.
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto opened = xls_open(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(mapped), size),
                           std::make_shared<RecordingSink>());
    // Unmapped before the next ASSERT, since a failing ASSERT leaves the test at once and would
    // skip the release.
    munmap(mapped, size);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().text(), "XLS file too large (268435457 bytes, max 268435456 bytes)");
    EXPECT_EQ(opened.error().error_kind(), core::ErrorKind::ResourceLimit);
}

// The result is discarded: what counts is the warning, which is given although the workbook holds
// no sheets and its version is patched to BIFF5.
TEST(XlsOpen, FallbackWarningText) {
    auto sink = std::make_shared<RecordingSink>();
    Bytes stream = test::workbook_stream({});
    stream[5] = 0x05;
    stream[4] = 0x00;
    (void)xls_open(test::compound_file("Book", stream), sink);
    ASSERT_EQ(sink->warnings.size(), 1u);
    EXPECT_EQ(sink->warnings[0].message,
              "Workbook stream not found, falling back to Book stream (BIFF5/BIFF4 file?)");
    EXPECT_FALSE(sink->warnings[0].offset);
}

TEST(XlsLocateSst, FindsTheTableOnlyInTheGlobals) {
    const Rec sst = test::sst_rec({"one"});
    const Rec sheet_bof = test::bof_rec(0x0010);
    const Rec chart_bof = test::bof_rec(0x0020);
    // An SST payload opens with two four-byte counts; seven bytes are one short of them.
    Rec short_sst{0x00FC, Bytes(7, 0)};
    struct Case {
        const char* name;
        std::vector<Rec> list;
        std::vector<std::string> strings;
        std::vector<std::string> warnings;
    };
    // A missing table is not a fault and gives an empty result without a warning. The one case
    // with a warning has the record in the right place but cannot read its counts.
    const Case cases[] = {
        {"before the globals EOF", {test::bof_rec(5), {0x0042, {0xE4, 0x04}}, sst, test::eof_rec()}, {"one"}, {}},
        // Only a worksheet's BOF ends the search; a chart's does not.
        {"after a chart BOF", {test::bof_rec(5), chart_bof, sst}, {"one"}, {}},
        {"after the globals EOF", {test::bof_rec(5), test::eof_rec(), sst}, {}, {}},
        {"after a worksheet BOF", {test::bof_rec(5), sheet_bof, sst}, {}, {}},
        {"stream not opened by a BOF", {sst}, {}, {}},
        {"no SST", {test::bof_rec(5)}, {}, {}},
        {"SST under 8 bytes", {test::bof_rec(5), short_sst}, {}, {"sst_parse_error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        EXPECT_EQ(texts(xls_locate_sst(test::records(c.list), sink)), c.strings);
        EXPECT_EQ(sink.kinds(), c.warnings);
    }
    RecordingSink sink;
    (void)xls_locate_sst(test::records({test::bof_rec(5), short_sst}), sink);
    ASSERT_EQ(sink.warnings.size(), 1u);
    EXPECT_EQ(sink.warnings[0].message, "failed to parse SST: SST record too short (need at least 8 bytes)");
    EXPECT_FALSE(sink.warnings[0].offset);
}

// More string bytes than one joined record may hold: the table is walked
// record by record, so every string is kept.
TEST(XlsLocateSst, ReadsATableLargerThanOneJoinedRecord) {
    // 300,000 strings of 15 to 20 characters, each with 3 bytes in front, come to 6,788,890 bytes.
    constexpr std::uint32_t count = 300'000;
    Bytes stream = test::records({test::bof_rec(5)});
    Bytes payload;
    test::put_u32(payload, count);
    test::put_u32(payload, count);
    bool first = true;
    // The first chunk goes out as the SST record, the later ones as CONTINUE records. Clearing the
    // payload starts the next chunk.
    auto flush = [&] {
        test::put_record(stream, first ? 0x00FC : 0x003C, payload);
        payload.clear();
        first = false;
    };
    std::size_t total = 0;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::string text = "string number " + std::to_string(k);
        // 8224 bytes is the largest payload of a BIFF8 record. Flushing before a string that would
        // not fit keeps strings whole, so none needs a second flag byte at the start of a CONTINUE
        // record.
        if (payload.size() + 3 + text.size() > 8224)
            flush();
        test::put_u16(payload, std::uint16_t(text.size()));
        payload.push_back(0);
        payload.insert(payload.end(), text.begin(), text.end());
        total += text.size() + 3;
    }
    flush();
    test::put_record(stream, 0x000A, {});
    // Guards the test itself: with a smaller table it would pass without reaching the limit.
    ASSERT_GT(total, max_joined_record_bytes);

    RecordingSink sink;
    const XlsSharedStrings sst = xls_locate_sst(stream, sink);
    EXPECT_TRUE(sink.warnings.empty());
    ASSERT_EQ(sst.size(), count);
    EXPECT_EQ(sst[0], "string number 0");
    EXPECT_EQ(sst[count - 1], "string number 299999");
}

// A length past the end of the stream cuts the last segment to what is
// there instead of reading beyond it.
TEST(XlsLocateSst, CutsASegmentAtTheEndOfTheStream) {
    // The SST is the last record, so bytes taken off the end come out of its payload while its
    // header still states the full length.
    Bytes stream = test::records({test::bof_rec(5), test::sst_rec({"ab", "cd"})});
    stream.resize(stream.size() - 2);  // "cd" loses its characters
    RecordingSink sink;
    const XlsSharedStrings sst = xls_locate_sst(stream, sink);
    // What becomes of the second string is left open; the test requires that the first one
    // survives.
    ASSERT_GE(sst.size(), 1u);
    EXPECT_EQ(sst[0], "ab");
}

}  // namespace open_test
}  // namespace zarn::xls
