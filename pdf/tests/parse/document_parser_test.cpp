/*
 * Checks how a PDF's header and cross-reference data are read, from a clean file to ones that open
 * only through a fallback. Several tests build a file with small_pdf, add a table or stream
 * section, damage the bytes and pass them to open, which returns the result with the warnings a
 * RecordingSink collected. Expected object offsets come from the builder, while error and warning
 * texts are written out in full, so rewording a message in the parser breaks these tests.
 */
#include "pdf/src/limits.h"
#include "pdf/src/parse/document_parser.h"

#include "pdf/tests/support/mini_pdf.h"
#include "pdf/tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace document_parser_test {

using namespace std::literals;
using testing::as_bytes;
using testing::ExpectedWarning;
using testing::expected_records;
using testing::MiniPdf;
using testing::RecordingSink;
using Kind = PdfWarningKind;

// A file can open and still warn, so both are kept. Check structure.ok() before calling value();
// on failure it holds the error.
struct Opened {
    core::Result<DocumentStructure, PdfError> structure;
    std::vector<PdfWarning> warnings;
};

Opened open(std::string_view bytes) {
    auto sink = std::make_shared<RecordingSink>();
    auto structure = parse_document_structure(as_bytes(bytes), sink);
    return {std::move(structure), std::move(sink->records)};
}

// Builds an expected warning with both optional fields empty and the kind fixed to MalformedXref.
// The result is compared as a whole value, which is why the alternate startxref case passes Info
// instead of the default level.
PdfWarning no_location(std::string message, core::WarningLevel level = core::WarningLevel::Warning) {
    return PdfWarning{std::nullopt, std::nullopt, std::move(message), Kind::MalformedXref, level};
}

// Its presence or absence tells the tests whether a file was opened by the repair scan or by
// something cheaper.
const PdfWarning repaired = no_location("all startxref offsets failed, rebuilt xref via repair scan");

// Catalog, page tree and one page, with a table.
MiniPdf small_pdf(std::string_view header = "%PDF-1.7\n") {
    // Objects are numbered in the order they are added, so 2 0 R and 3 0 R hold only while these
    // calls keep their order. No section or startxref is written here: the caller adds one, or
    // leaves it out to force the repair scan.
    MiniPdf pdf(header);
    pdf.object("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
    return pdf;
}

// A header away from the start still parses but costs a warning at offset 0 that names the real
// position. The minor version is one digit: 1.10 reads as 1.1 and the last 0 is ignored.
TEST(ParsePdfHeader, VersionsAndErrors) {
    struct Case {
        std::string input;
        PdfVersion version;
        std::string error;  // empty for success
        std::vector<ExpectedWarning> warnings = {};
    };
    // With 1019 spaces the five bytes %PDF- fill offsets 1019 to 1023 and end exactly at 1024. In
    // the last case the raw byte E9 comes back as C3 A9, the UTF-8 form of U+00E9.
    const Case cases[] = {
        {"%PDF-1.7\n", {1, 7}, ""},
        {"%PDF-1.10", {1, 1}, ""},
        {"0123456789%PDF-2.0", {2, 0}, "", {{0, Kind::GarbageBytes, "PDF header found at offset 10, expected offset 0"}}},
        {std::string(1019, ' ') + "%PDF-1.4", {1, 4}, "",
         {{0, Kind::GarbageBytes, "PDF header found at offset 1019, expected offset 0"}}},
        // Wherever it stands.
        {std::string(100'000, ' ') + "%PDF-1.4", {1, 4}, "",
         {{0, Kind::GarbageBytes, "PDF header found at offset 100000, expected offset 0"}}},
        {"%PD", {}, "invalid structure: PDF header (%PDF-X.Y) not found\n  while parsing PDF header"},
        {"%PDF-1.", {}, "invalid structure: PDF header truncated: version number missing\n  while parsing PDF header"},
        {"%PDF-x.y", {},
         "parse error at offset 5: expected version number (e.g., 1.7), found x.y\n  while parsing PDF header"},
        {"%PDF-1,\xe9", {},
         "parse error at offset 5: expected version number (e.g., 1.7), found 1,\xc3\xa9\n  while parsing PDF header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 20));
        auto sink = std::make_shared<RecordingSink>();
        auto version = parse_pdf_header(as_bytes(c.input), sink);
        if (!c.error.empty()) {
            ASSERT_FALSE(version.ok());
            EXPECT_EQ(version.error().text(), c.error);
            continue;
        }
        ASSERT_TRUE(version.ok()) << version.error().text();
        EXPECT_EQ(version.value(), c.version);
        EXPECT_EQ(sink->records, expected_records(c.warnings));
    }
}

// Candidates are listed in the order to try them. A value that is missing, negative, too large to
// hold or not below the file length is dropped without an error, so the list may be empty.
TEST(StartxrefCandidates, LastKeywordFirstAndBadValuesDropped) {
    struct Case {
        std::string tail;
        std::vector<std::uint64_t> candidates;
    };
    // The cases are appended to 100 bytes of padding, so offsets below 100
    // lie inside the file.
    const Case cases[] = {
        {"startxref\n12\n%%EOF", {12}},
        {"startxref 12 startxref\r\n\t40", {40, 12}},
        {"startxref -5", {}},
        {"startxref", {}},
        {"startxref\n", {}},
        {"startxref 99999", {}},
        {"startxref 118", {}},  // the file's own length
        {"startxref 117", {117}},
        {"startxref 99999999999999999999999", {}},
        {"startxrefstartxref 3", {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        std::string file = std::string(100, '.') + c.tail;
        // These tails are 13 bytes long and give a file of 113. Padding it to 118 puts offset 117
        // on the last byte and 118 just past it, which tests both sides of the limit.
        if (c.tail == "startxref 118" || c.tail == "startxref 117")
            file.resize(118, ' ');
        EXPECT_EQ(startxref_candidates(as_bytes(file)), c.candidates);
    }
    // Only the last 4 KiB are searched, and a tail of 8 bytes holds nothing.
    EXPECT_TRUE(startxref_candidates(as_bytes("startxref 1" + std::string(4096, ' '))).empty());
    EXPECT_TRUE(startxref_candidates(as_bytes("startxre")).empty());
}

TEST(ParseDocumentStructure, CleanFile) {
    MiniPdf pdf = small_pdf();
    pdf.xref_table();
    auto opened = open(pdf.bytes());
    ASSERT_TRUE(opened.structure.ok()) << opened.structure.error().text();
    const DocumentStructure& structure = opened.structure.value();
    EXPECT_EQ(structure.version, (PdfVersion{1, 7}));
    // Three objects plus the entry for object 0, which agrees with /Size 4.
    EXPECT_EQ(structure.xref.size(), 4u);
    for (std::uint32_t n = 1; n <= 3; ++n)
        EXPECT_EQ(structure.xref.find(n), XrefEntry(xref::InUse{pdf.offset(n), 0}));
    EXPECT_EQ(display(PdfObject(structure.trailer)), "<< /Size 4 /Root 1 0 R >>");
    EXPECT_TRUE(opened.warnings.empty()) << testing::describe(opened.warnings);
}

TEST(ParseDocumentStructure, AlternateStartxref) {
    MiniPdf pdf = small_pdf();
    std::uint64_t section = pdf.xref_table();
    // As the last keyword this one is tried first. Offset 5 falls on the version digits of the
    // header, where no section starts, so the parser must go back to the startxref written by
    // xref_table.
    pdf.raw("startxref\n5\n%%EOF\n");
    auto opened = open(pdf.bytes());
    ASSERT_TRUE(opened.structure.ok()) << opened.structure.error().text();
    EXPECT_EQ(opened.structure.value().xref.size(), 4u);
    EXPECT_EQ(opened.warnings,
              std::vector<PdfWarning>{no_location("primary startxref failed, recovered using alternate startxref at "
                                                  "offset " + std::to_string(section),
                                                  core::WarningLevel::Info)});
}

// Damaged variants of one small file: each still opens, through the
// fallback the damage calls for.
TEST(ParseDocumentStructure, DamagedFilesOpen) {
    enum class Section { Table, Stream };
    // damage edits the finished bytes in place and is given the offset where the section starts.
    // repaired says whether opening must go as far as the repair scan.
    struct Case {
        std::string name;
        Section section;
        std::function<void(std::string&, std::uint64_t section)> damage;
        bool repaired;
    };
    auto replace = [](std::string& bytes, std::string_view from, std::string_view to) {
        // Searches from the end because the section and its startxref are written last. The
        // assertion leaves only this lambda: a missing pattern fails the test, but the loop goes
        // on with the bytes unchanged.
        std::size_t at = bytes.rfind(from);
        ASSERT_NE(at, std::string::npos) << from;
        bytes.replace(at, from.size(), to);
    };
    // In the wrong row case, 9 skips the lines "xref" and "0 4" with their line ends and 20 skips
    // the row for object 0, so the ten digits replaced are the offset of object 1.
    const Case cases[] = {
        // Offsets are counted from the header.
        {"prepended junk", Section::Table, [](std::string& b, std::uint64_t) { b.insert(0, "JUNK\r\n"); }, false},
        {"prepended junk before a stream", Section::Stream, [](std::string& b, std::uint64_t) { b.insert(0, "JUNK\r\n"); },
         false},
        {"startxref off by one", Section::Table,
         [&](std::string& b, std::uint64_t at) {
             replace(b, "startxref\n" + std::to_string(at), "startxref\n" + std::to_string(at + 1));
         },
         true},
        {"truncated before trailer", Section::Table, [](std::string& b, std::uint64_t) { b.resize(b.find("trailer")); },
         true},
        {"no startxref", Section::Table, [](std::string& b, std::uint64_t) { b.resize(b.find("startxref")); }, true},
        // Rows are not checked against the objects they name.
        {"wrong row offset", Section::Table,
         [](std::string& b, std::uint64_t at) { b.replace(at + 9 + 20, 10, "0000000001"); }, false},
        // The parser finds "endstream" and corrects the length.
        {"wrong stream /Length", Section::Stream, [&](std::string& b, std::uint64_t) { replace(b, "/Length 28", "/Length 7"); },
         false},
        {"stream past its section", Section::Stream,
         [&](std::string& b, std::uint64_t) {
             // The false length runs past the end, and the cut removes both the keyword that could
             // correct it and the startxref behind it. With no candidate left, the scan must run.
             replace(b, "/Length 28", "/Length 9999");
             b.resize(b.rfind("endstream"));
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MiniPdf pdf = small_pdf();
        std::uint64_t section = c.section == Section::Table ? pdf.xref_table() : pdf.xref_stream();
        std::string bytes = pdf.bytes();
        c.damage(bytes, section);
        auto opened = open(bytes);
        ASSERT_TRUE(opened.structure.ok()) << opened.structure.error().text();
        EXPECT_NE(opened.structure.value().trailer.find("Root"), nullptr);
        // A lower bound, because a table rebuilt by the scan may hold just the three objects
        // found, without an entry for object 0.
        EXPECT_GE(opened.structure.value().xref.size(), 3u);
        bool saw_repair = std::find(opened.warnings.begin(), opened.warnings.end(), repaired) != opened.warnings.end();
        EXPECT_EQ(saw_repair, c.repaired) << testing::describe(opened.warnings);
    }
}

TEST(ParseDocumentStructure, PrependedJunkCountsOffsetsFromTheHeaderOrTheFirstByte) {
    const PdfWarning junk_warning = pdf_warning_at(0, Kind::GarbageBytes, "PDF header found at offset 6, expected offset 0");
    for (bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "stream" : "table");
        // A file with junk put before it: its offsets count from the header.
        MiniPdf moved = small_pdf();
        stream ? moved.xref_stream() : moved.xref_table();
        auto from_header = open("JUNK\r\n" + moved.bytes());
        ASSERT_TRUE(from_header.structure.ok()) << from_header.structure.error().text();
        // The builder counted from the header, but entries in the result count from the first byte
        // of the file, so the six bytes of junk are added.
        EXPECT_EQ(from_header.structure.value().xref.find(3), XrefEntry(xref::InUse{moved.offset(3) + 6, 0}));
        EXPECT_EQ(from_header.warnings, std::vector<PdfWarning>{junk_warning});

        // A writer that counted from the first byte, junk included.
        MiniPdf counted = small_pdf("JUNK\r\n%PDF-1.7\n");
        stream ? counted.xref_stream() : counted.xref_table();
        auto from_start = open(counted.bytes());
        ASSERT_TRUE(from_start.structure.ok()) << from_start.structure.error().text();
        // Here the junk was part of the builder's own header, so its offsets already include it
        // and nothing is added.
        EXPECT_EQ(from_start.structure.value().xref.find(3), XrefEntry(xref::InUse{counted.offset(3), 0}));
        ASSERT_FALSE(from_start.warnings.empty());
        EXPECT_EQ(from_start.warnings.front(), junk_warning);
        EXPECT_EQ(std::find(from_start.warnings.begin(), from_start.warnings.end(), repaired),
                  from_start.warnings.end());
    }
}

TEST(ParseDocumentStructure, RepairTakesLastDefinition) {
    // An update appended without a table: the repair scan must see the newer
    // object 2, not the first one.
    MiniPdf pdf = small_pdf();
    // The size before the append is the offset where the new object 2 will start.
    std::uint64_t newer = pdf.bytes().size();
    pdf.object("<< /Type /Pages /Kids [] /Count 0 >>", 2);
    auto opened = open(pdf.bytes());
    ASSERT_TRUE(opened.structure.ok()) << opened.structure.error().text();
    const DocumentStructure& structure = opened.structure.value();
    EXPECT_EQ(structure.xref.find(2), XrefEntry(xref::InUse{newer, 0}));
    // The file has no trailer, so the scan builds one: /Root names the catalog it found and /Size
    // is the highest object number, 3, plus one. The second object 2 does not raise it.
    EXPECT_EQ(display(PdfObject(structure.trailer)), "<< /Size 4 /Root 1 0 R >>");
    EXPECT_EQ(opened.warnings, std::vector<PdfWarning>{repaired});
}

TEST(ParseDocumentStructure, Failures) {
    struct Case {
        std::string name;
        std::string input;
        std::string error;
    };
    // In the last case offset 9 follows the nine bytes of the header line, where an object starts
    // but holds a string. When the scan fails too, the candidate's own error is returned instead
    // of the general message.
    const Case cases[] = {
        {"no header", "hello", "invalid structure: PDF header (%PDF-X.Y) not found\n"
                               "  while parsing PDF header"},
        {"nothing to find", "%PDF-1.7\nnothing here\n", "invalid structure: no startxref keyword found and repair "
                                                        "scan failed"},
        // The candidate fails and the scan finds neither trailer nor catalog.
        {"last candidate error", "%PDF-1.7\n1 0 obj (x) endobj\nstartxref\n9\n%%EOF",
         "parse error at offset 9: expected stream object, found string\n  while parsing xref stream at offset 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto opened = open(c.input);
        ASSERT_FALSE(opened.structure.ok());
        EXPECT_EQ(opened.structure.error().text(), c.error);
    }
}

TEST(ParseDocumentStructure, HugeFileIsNeverScanned) {
    // 256 MiB and one byte of nothing: the scan would find the object below,
    // but a file this size is refused instead of scanned.
    std::string file = "%PDF-1.7\n1 0 obj << /Type /Catalog >> endobj\n";
    // The expected text is the same as for a scan that finds nothing, so it is the catalog in this
    // input that shows the scan did not run.
    file.resize(limits::max_repair_file_size + 1, ' ');
    auto opened = open(file);
    ASSERT_FALSE(opened.structure.ok());
    EXPECT_EQ(opened.structure.error().text(), "invalid structure: no startxref keyword found and repair scan failed");
}

}  // namespace document_parser_test
}  // namespace zarn::pdf
