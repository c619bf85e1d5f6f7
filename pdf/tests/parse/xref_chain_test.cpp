/*
 * Checks how walk_xref_chain follows cross-reference sections from the newest one back through
 * /Prev, and sideways through /XRefStm. The tests build small PDFs in memory, note the offset of
 * each section as it is written, and hand the bytes and a start offset to walk. That returns the
 * chain or its error beside the warnings the recording sink collected, and both are compared.
 * Offsets are taken while the bytes grow, so a later edit must not move anything that a recorded
 * offset still names.
 */
#include "pdf/src/parse/xref_chain.h"

#include "pdf/tests/support/mini_pdf.h"
#include "pdf/tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace xref_chain_test {

using namespace std::literals;
using testing::as_bytes;
using testing::ExpectedWarning;
using testing::expected_records;
using testing::MiniPdf;
using testing::RecordingSink;
using Kind = PdfWarningKind;

struct Walked {
    core::Result<XrefChain, PdfError> chain;
    std::vector<PdfWarning> warnings;
};

// `start` is the byte offset of the section to read first. The records are moved out of the sink
// only after the walk has returned, so they hold everything reported during it.
Walked walk(std::string_view bytes, std::uint64_t start) {
    auto sink = std::make_shared<RecordingSink>();
    auto chain = walk_xref_chain(as_bytes(bytes), sink, start);
    return {std::move(chain), std::move(sink->records)};
}

std::optional<XrefEntry> find(const XrefChain& chain, std::uint32_t number) { return chain.map.find(number); }

// Writes `offset` over the ten zeros of a "/Prev 0000000000" placeholder.
void patch_prev(std::string& bytes, std::uint64_t offset) {
    std::size_t at = bytes.find("/Prev 0000000000");
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but
    // carries on.
    ASSERT_NE(at, std::string::npos);
    std::string digits = std::to_string(offset);
    // "/Prev " takes 6 bytes and the field 10, so the digits are right-aligned: for 345 the write
    // starts at at + 13 and leaves 0000000345. The file keeps its length, so offsets recorded
    // earlier stay valid. An offset of more than ten digits would not fit.
    bytes.replace(at + 6 + 10 - digits.size(), digits.size(), digits);
}

TEST(WalkXrefChain, NewestSectionWinsAndFreeRowsCount) {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    pdf.object("(two)");
    std::uint64_t three = pdf.bytes().size();
    pdf.object("(three)");
    std::uint64_t first = pdf.xref_table("/Info (old)");
    // The update redefines object 2 and deletes object 3.
    std::uint64_t two_again = pdf.bytes().size();
    pdf.object("(two again)", 2);
    std::uint64_t update = pdf.bytes().size();
    // The subsection starts at object 2 and has two rows: 2 in use at its new offset, and 3 free
    // with generation 1. Objects 0 and 1 are left out, so they can reach the map only through
    // /Prev.
    pdf.raw("xref\n2 2\n" + MiniPdf::row(two_again, 0, 'n') + MiniPdf::row(0, 1, 'f') + "trailer\n<< /Size 4 /Prev " +
            std::to_string(first) + " >>\n");

    auto walked = walk(pdf.bytes(), update);
    ASSERT_TRUE(walked.chain.ok()) << walked.chain.error().text();
    const XrefChain& chain = walked.chain.value();
    EXPECT_EQ(chain.map.size(), 4u);
    EXPECT_EQ(*find(chain, 2), XrefEntry(xref::InUse{two_again, 0}));
    // A free row counts as an entry of its own, so it must hide the in-use row for object 3 in the
    // older table.
    EXPECT_EQ(*find(chain, 3), XrefEntry(xref::Free{0, 1}));
    EXPECT_NE(*find(chain, 3), XrefEntry(xref::InUse{three, 0}));
    EXPECT_EQ(*find(chain, 1), XrefEntry(xref::InUse{pdf.offset(1), 0}));
    // Only the newest trailer is kept; older entries are not merged in.
    EXPECT_EQ(chain.trailer.find("Info"), nullptr);
    EXPECT_TRUE(walked.warnings.empty()) << testing::describe(walked.warnings);
}

TEST(WalkXrefChain, StreamSectionsChain) {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    pdf.object("(two)");
    pdf.xref_stream();
    pdf.object("(two again)", 2);
    std::uint64_t newest = pdf.xref_stream();
    auto walked = walk(pdf.bytes(), newest);
    ASSERT_TRUE(walked.chain.ok()) << walked.chain.error().text();
    // Both streams know an object 2, and the walk meets the newest stream first, so the
    // redefinition is the one that stays.
    EXPECT_EQ(*find(walked.chain.value(), 2), XrefEntry(xref::InUse{pdf.offset(2), 0}));
    EXPECT_EQ(*find(walked.chain.value(), 1), XrefEntry(xref::InUse{pdf.offset(1), 0}));
    EXPECT_EQ(walked.chain.value().map.size(), 4u);  // 1, 2 and both stream objects
    EXPECT_TRUE(walked.warnings.empty()) << testing::describe(walked.warnings);
}

TEST(WalkXrefChain, PrevLoopStopsWithBothSectionsKept) {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    pdf.xref_table("/Prev 0000000000");
    pdf.object("(two)");
    std::uint64_t newer = pdf.xref_table();
    // The older table can be pointed at the newer one only now that the newer offset is known.
    // This closes the loop newer, older, newer.
    patch_prev(pdf.bytes(), newer);

    auto walked = walk(pdf.bytes(), newer);
    ASSERT_TRUE(walked.chain.ok()) << walked.chain.error().text();
    EXPECT_TRUE(find(walked.chain.value(), 1).has_value());
    EXPECT_TRUE(find(walked.chain.value(), 2).has_value());
    // The warning is placed at the offset met for the second time, not at the section whose /Prev
    // led there.
    EXPECT_EQ(walked.warnings,
              expected_records({{newer, Kind::MalformedXref,
                                 "circular /Prev reference at offset " + std::to_string(newer) +
                                     ", stopping chain walk"}}));
}

TEST(WalkXrefChain, DepthLimitReadsSixtyFourSections) {
    MiniPdf pdf;
    std::vector<std::uint64_t> sections;
    for (int i = 0; i < 70; ++i) {
        pdf.object("(object)");
        // Section i lists object i + 1, which lets the checks below tell from an object number
        // whether a section was read.
        sections.push_back(pdf.xref_table());
    }
    auto walked = walk(pdf.bytes(), sections.back());
    ASSERT_TRUE(walked.chain.ok()) << walked.chain.error().text();
    // Sections 69 down to 6 are read; each lists one object, and the first
    // section also lists 0, which is not reached.
    EXPECT_EQ(walked.chain.value().map.size(), 64u);
    // Object 6 belongs to section 5, the first one past the limit, and object 7 to section 6, the
    // last one read. The warning names the offset of the unread section 5.
    EXPECT_FALSE(find(walked.chain.value(), 6).has_value());
    EXPECT_TRUE(find(walked.chain.value(), 7).has_value());
    EXPECT_EQ(walked.warnings,
              expected_records({{sections[5], Kind::MalformedXref,
                                 "xref chain depth limit (64) reached, stopping chain walk"}}));
}

TEST(WalkXrefChain, BadPrevEndsTheWalk) {
    struct Case {
        std::string extra;
        std::string message;  // "{}" stands for the section offset
        bool at_prev = false;  // the warning's location is the /Prev value
    };
    // Only the first value is a usable offset, but it lies past the end of the file, so reading
    // there fails and the warning carries that offset. The others are refused before any read and
    // are reported at the section holding them. An indirect reference such as 1 0 R is not
    // resolved.
    const Case cases[] = {
        {"/Prev 99999", "failed to parse xref section at offset 99999, stopping chain walk", true},
        {"/Prev -4", "/Prev value is negative (-4)"},
        {"/Prev (12)", "/Prev is not an integer"},
        {"/Prev 1 0 R", "/Prev is not an integer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        MiniPdf pdf;
        pdf.object("<< /Type /Catalog >>");
        std::uint64_t section = pdf.xref_table(c.extra);
        auto walked = walk(pdf.bytes(), section);
        ASSERT_TRUE(walked.chain.ok()) << walked.chain.error().text();
        // Objects 0 and 1 of the section already read are kept; a bad /Prev costs only the older
        // history.
        EXPECT_EQ(walked.chain.value().map.size(), 2u);
        EXPECT_EQ(walked.warnings,
                  expected_records({{c.at_prev ? 99999 : section, Kind::MalformedXref, c.message}}));
    }
}

TEST(WalkXrefChain, FirstSectionFailureIsTheError) {
    std::string bytes = "%PDF-1.7\nxref\n0 1\n";
    // The header line is 9 bytes long, so "xref" starts at 9 and the file ends at 18. The one
    // declared row is absent, and the error comes from the search for "trailer". With no section
    // read there is nothing to keep, so this is an error and not a warning.
    auto table = walk(bytes, 9);
    ASSERT_FALSE(table.chain.ok());
    EXPECT_EQ(table.chain.error().text(),
              "parse error at offset 18: expected 'trailer' keyword, found end of file\n"
              "  while parsing xref section at offset 9");
    // White space before "xref" makes it a stream section.
    auto stream = walk(bytes, 8);
    ASSERT_FALSE(stream.chain.ok());
    EXPECT_EQ(stream.chain.error().text(),
              "parse error at offset 8: expected object number, found keyword 'xref'\n"
              "  while parsing xref stream at offset 8");
}

// A table whose trailer names a cross-reference stream, as hybrid writers
// make them: objects 3 and 4 live in object stream 5, the table lists 3 as
// free and does not list 4.
struct Hybrid {
    std::string bytes;
    std::uint64_t table = 0;
    std::uint64_t stream = 0;
};

// An empty override selects the well-formed stream. Any other text takes its place at the same
// offset, and the table's /XRefStm points there in both cases.
Hybrid hybrid(std::string_view stream_body_override = "") {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    pdf.object("(two)");
    Hybrid out;
    out.stream = pdf.bytes().size();
    // With /W [1 4 2] each row has 7 bytes: type 2, object stream 5, then the index in it. /Index
    // [3 2] gives the rows to objects 3 and 4. Object 5 itself is never written, as these tests
    // check only the entries and not what they lead to.
    std::string rows = MiniPdf::binary_row(2, 5, 0) + MiniPdf::binary_row(2, 5, 1);
    pdf.raw(stream_body_override.empty()
                ? "6 0 obj\n<< /Type /XRef /Size 7 /W [1 4 2] /Index [3 2] /Length " + std::to_string(rows.size()) +
                      " >>\nstream\n" + rows + "\nendstream\nendobj\n"
                : std::string(stream_body_override));
    out.table = pdf.bytes().size();
    pdf.raw("xref\n0 4\n" + MiniPdf::row(0, 65535, 'f') + MiniPdf::row(9, 0, 'n') +
            MiniPdf::row(30, 0, 'n') + MiniPdf::row(0, 0, 'f') + "trailer\n<< /Size 7 /Root 1 0 R /XRefStm " +
            std::to_string(out.stream) + " >>\n");
    out.bytes = pdf.bytes();
    return out;
}

TEST(WalkXrefChain, HybridStreamRowsReplaceFreeTableRows) {
    Hybrid file = hybrid();
    auto walked = walk(file.bytes, file.table);
    ASSERT_TRUE(walked.chain.ok()) << walked.chain.error().text();
    const XrefChain& chain = walked.chain.value();
    // For object 3 the table says free and the stream says compressed, and the stream must win.
    // Object 4 appears in the stream alone.
    EXPECT_EQ(*find(chain, 3), XrefEntry(xref::Compressed{5, 0}));
    EXPECT_EQ(*find(chain, 4), XrefEntry(xref::Compressed{5, 1}));
    EXPECT_EQ(*find(chain, 0), XrefEntry(xref::Free{0, 65535}));  // not in the stream
    EXPECT_EQ(*find(chain, 2), XrefEntry(xref::InUse{30, 0}));
    EXPECT_TRUE(walked.warnings.empty()) << testing::describe(walked.warnings);
}

TEST(WalkXrefChain, BadXRefStmLeavesTheTable) {
    // The override is an object without stream data, so the offset is valid but parsing there
    // fails. The table's free row for object 3 then stands.
    Hybrid dictionary = hybrid("6 0 obj\n<< /Type /XRef >>\nendobj\n");
    auto walked = walk(dictionary.bytes, dictionary.table);
    ASSERT_TRUE(walked.chain.ok()) << walked.chain.error().text();
    EXPECT_EQ(*find(walked.chain.value(), 3), XrefEntry(xref::Free{0, 0}));
    EXPECT_EQ(walked.warnings,
              expected_records({{dictionary.stream, Kind::MalformedXref,
                                 "failed to parse /XRefStm at offset " + std::to_string(dictionary.stream) +
                                     ": parse error at offset " + std::to_string(dictionary.stream) +
                                     ": expected stream object, found dictionary"}}));

    for (std::string value : {"-1"s, "999999"s}) {
        SCOPED_TRACE(value);
        Hybrid file = hybrid();
        std::string stated = "/XRefStm " + std::to_string(file.stream);
        // The new value may differ in length, which is harmless here: it sits in the trailer,
        // behind the start of the table, so file.table still holds.
        file.bytes.replace(file.bytes.find(stated), stated.size(), "/XRefStm " + value);
        auto bad = walk(file.bytes, file.table);
        ASSERT_TRUE(bad.chain.ok());
        EXPECT_EQ(bad.chain.value().map.size(), 4u);
        // One value is negative and the other is past the end of the file, so the warning is
        // placed at the table instead of at the stated offset.
        EXPECT_EQ(bad.warnings,
                  expected_records({{file.table, Kind::MalformedXref, "/XRefStm offset " + value + " is invalid"}}));
    }
}

}  // namespace xref_chain_test
}  // namespace zarn::pdf
