/*
 * Checks repair_scan(), which finds objects by looking for "n g obj" headers in the raw bytes and
 * takes or makes up a trailer. scan() runs it with a recording sink, and numbers() reduces the
 * rows to object numbers in the order found. The tests settle which bytes count as a header, how
 * stream data is stepped over, where the trailer comes from and when there is no result. The last
 * one turns such rows into a map, where repeated numbers collapse into one.
 */
#include "pdf/src/limits.h"
#include "pdf/src/parse/repair.h"

#include "pdf/tests/support/mini_pdf.h"
#include "pdf/tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace repair_test {

using namespace std::literals;
using testing::as_bytes;
using testing::RecordingSink;
using Kind = PdfWarningKind;

// The result is empty when the scan found too little to go on: no objects, or objects without a
// trailer, a catalog or an object stream.
struct Scanned {
    std::optional<RepairResult> result;
    std::vector<PdfWarning> warnings;
};

Scanned scan(std::string_view bytes) {
    auto sink = std::make_shared<RecordingSink>();
    auto result = repair_scan(as_bytes(bytes), sink);
    return {std::move(result), std::move(sink->records)};
}

// Nothing is sorted and repeats are kept, so the expected lists check the order as well.
std::vector<std::uint32_t> numbers(const RepairResult& result) {
    std::vector<std::uint32_t> out;
    for (const auto& row : result.objects)
        out.push_back(row.first);
    return out;
}

TEST(RepairScan, HeadersAndSynthesisedTrailer) {
    std::string file = "%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                       "% comment\n2 0 obj << >> endobj\n3 0 obj (three) endobj\n" +
                       std::string(40, ' ');
    auto scanned = scan(file);
    ASSERT_TRUE(scanned.result);
    EXPECT_EQ(numbers(*scanned.result), (std::vector<std::uint32_t>{1, 2, 3}));
    // Offsets name the object number itself, not the comment before it.
    EXPECT_EQ(scanned.result->objects[1].second, XrefEntry(xref::InUse{file.find("2 0 obj"), 0}));
    // The file has no trailer, so one is made up: /Size is the highest object number plus one, 3 +
    // 1, and /Root is the catalog found.
    EXPECT_EQ(display(PdfObject(scanned.result->trailer)), "<< /Size 4 /Root 1 0 R >>");
}

// Number and generation must fit 32 and 16 bits, so 4294967295 65535 is the last pair accepted.
// The two integers right before "obj" are the ones that count: "1 2 3 obj" is object 2, not 1.
TEST(RepairScan, WhichHeadersCount) {
    struct Case {
        std::string_view body;
        std::vector<std::uint32_t> numbers;
    };
    const Case cases[] = {
        {"5 70000 obj", {}},
        {"x 5 0 obj", {5}},
        {"7 obj", {}},
        {"-1 0 obj 4294967296 0 obj 4294967295 65535 obj", {4294967295u}},
        {"1 2 3 obj", {2}},
        {"4 0 R obj", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // The catalog in object 9 gives each row a result, even where its own body holds no
        // header. The 40 spaces keep it clear of the end of the file, where CatalogWindow expects
        // one to be missed.
        auto scanned = scan("9 0 obj << /Type /Catalog >> endobj " + std::string(c.body) + std::string(40, ' '));
        ASSERT_TRUE(scanned.result);
        std::vector<std::uint32_t> found = numbers(*scanned.result);
        // Rows come in file order, so the catalog's is the first.
        found.erase(found.begin());  // the catalog
        EXPECT_EQ(found, c.numbers);
    }
}

// Object 3 has to be found after the stream in each row, and the "9 0 obj" inside the data must
// not be.
TEST(RepairScan, StreamDataIsSteppedOver) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::uint32_t> numbers;
    };
    const std::string catalog = "%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    const Case cases[] = {
        // An unbalanced "(" in the data would read the next header as string bytes.
        {"open parenthesis", catalog + "2 0 obj << /Length 3 >>\nstream\n(x<\nendstream\nendobj\n3 0 obj 1 endobj\n",
         {1, 2, 3}},
        {"header-like bytes inside the data",
         catalog + "2 0 obj << >>\nstream\n9 0 obj\nendstream endobj 3 0 obj 1 endobj\n", {1, 2, 3}},
        // Without any "endstream" the next header ends the data.
        {"no endstream", catalog + "2 0 obj << >>\nstream\n3 0 obj 1 endobj\n", {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto scanned = scan(c.file + std::string(40, ' '));
        ASSERT_TRUE(scanned.result);
        EXPECT_EQ(numbers(*scanned.result), c.numbers);
    }
}

// The last dictionary wins as a whole and nothing is merged: /Root from the first trailer does not
// appear beside /Size 7. In the second file the array and the bare keyword after the good trailer
// are passed over. Its /Size 1 stays as written, although a made-up trailer would say 2 for object
// 1.
TEST(RepairScan, LastGoodTrailerWins) {
    std::string objects = "1 0 obj << >> endobj\n";
    auto two = scan(objects + "trailer << /Root 1 0 R /Size 1 >>\ntrailer << /Size 7 >>\n");
    ASSERT_TRUE(two.result);
    EXPECT_EQ(display(PdfObject(two.result->trailer)), "<< /Size 7 >>");

    auto damaged = scan(objects + "trailer << /Size 1 >>\ntrailer [1 2]\ntrailer");
    ASSERT_TRUE(damaged.result);
    EXPECT_EQ(display(PdfObject(damaged.result->trailer)), "<< /Size 1 >>");
}

// The words /Type and /Catalog need not belong together, only lie close enough to the header, so
// "/Catalog 5 /Type /Pages" counts too. These files have no trailer, so a catalog that is missed
// means no result at all.
TEST(RepairScan, CatalogWindow) {
    struct Case {
        std::string name;
        std::string file;
        bool found;
    };
    const std::string tail(40, ' ');
    const Case cases[] = {
        {"within 200 bytes", "1 0 obj << /Type /Catalog >> endobj" + tail, true},
        {"words apart", "1 0 obj << /Catalog 5 /Type /Pages >> endobj" + tail, true},
        {"beyond 200 bytes", "1 0 obj << /Pad (" + std::string(200, 'x') + ") /Type /Catalog >> endobj" + tail, false},
        {"too near the end", "1 0 obj << /Type /Catalog >>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto scanned = scan(c.file);
        EXPECT_EQ(scanned.result.has_value(), c.found);
    }

    // A short object's window ends at its endobj, before the catalog after it.
    auto scanned = scan("4 0 obj 612 endobj\n7 0 obj << /Type /Catalog /Pages 2 0 R >> endobj" + tail);
    ASSERT_TRUE(scanned.result);
    // Object 4 must not become the root, although /Catalog lies within 200 bytes of its header.
    // /Size is 7 + 1.
    EXPECT_EQ(display(PdfObject(scanned.result->trailer)), "<< /Size 8 /Root 7 0 R >>");
}

TEST(RepairScan, StreamDictionariesObjectStreamsAndPages) {
    // A cross-reference stream's dictionary is a trailer; object streams and
    // page objects are listed for the layers that can open and walk them.
    const std::string file = "%PDF-1.7\n"
                             "1 0 obj << /Type /ObjStm /N 1 /First 4 /Length 9 >>\nstream\n5 0 (x)\n\nendstream endobj\n"
                             "2 0 obj << /Type /Page /Parent 3 0 R >> endobj\n"
                             "3 0 obj << /Type /Pages /Kids [2 0 R] /Count 1 >> endobj\n"
                             "4 0 obj << /Type /Pagesque >> endobj\n"
                             "6 0 obj << /Contents 2 0 R /Type\n/Page >> endobj\n"
                             "7 0 obj << /Type /XRef /Size 8 /Root 9 0 R /W [1 1 1] /Length 0 >>\nstream\n\nendstream "
                             "endobj\n";
    auto scanned = scan(file);
    ASSERT_TRUE(scanned.result);
    EXPECT_EQ(scanned.result->object_streams, std::vector<std::uint32_t>{1});
    // /Page has to match as a whole name, so /Pages and /Pagesque are not listed, while a line end
    // between /Type and /Page makes no difference.
    EXPECT_EQ(scanned.result->pages, (std::vector<std::uint32_t>{2, 6}));
    // Object 9 has no header in the file, so this root comes from the dictionary of object 7.
    const PdfObject* root = scanned.result->trailer.find("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(*root, PdfObject(ObjRef{9, 0}));

    // An object stream alone is enough to go on: the catalog may be inside.
    auto packed = scan("%PDF-1.7\n1 0 obj << /Type /ObjStm /N 1 /First 4 /Length 9 >>\nstream\n5 0 (x)\n\nendstream "
                       "endobj\n");
    ASSERT_TRUE(packed.result);
    EXPECT_EQ(display(PdfObject(packed.result->trailer)), "<< /Size 2 >>");
}

// A trailer is no use without objects, nor an object without a trailer, catalog or object stream
// to start from.
TEST(RepairScan, Failures) {
    EXPECT_FALSE(scan("no objects at all trailer << /Size 1 >>").result);
    EXPECT_FALSE(scan("1 0 obj (not a catalog) endobj" + std::string(40, ' ')).result);
}

TEST(RepairScan, ObjectLimit) {
    // The trailer stands first because the scan stops at the limit and would not reach one at the
    // end.
    std::string file = "trailer << /Size 1 >>\n";
    // The headers share one number, so the limit counts rows, not distinct objects.
    for (int i = 0; i < 600'000; ++i)
        file += "1 0 obj\n";
    auto scanned = scan(file);
    ASSERT_TRUE(scanned.result);
    EXPECT_EQ(scanned.result->objects.size(), limits::max_repair_objects);
    ASSERT_EQ(scanned.warnings.size(), 1u);
    EXPECT_EQ(scanned.warnings[0].kind, Kind::ResourceLimit);
    EXPECT_EQ(scanned.warnings[0].message, "repair scan hit object limit (500000), stopping");
    // The trailer line takes 22 bytes and each header 8. The 1 taken off is the last header's line
    // end, so the offset, 4,000,021, is right after its "obj".
    EXPECT_EQ(scanned.warnings[0].offset, 22u + 500'000u * 8u - 1u);
}

TEST(RepairScan, StreamWithoutEndstreamEndsAtItsObject) {
    // Object 1's "endstream" is missing: its data must not run on to object
    // 3's "endstream" and hide object 2, nor end the scan.
    const std::string file = "%PDF-1.7\n1 0 obj << /Length 99 >>\nstream\n(unbalanced\nendobj\n"
                             "2 0 obj << /Type /Catalog >> endobj\n"
                             "3 0 obj << /Length 3 >>\nstream\nabc\nendstream\nendobj\n"
                             "4 0 obj << >>\nstream\n(cut short, no end: the scan stops here";
    auto scanned = scan(file);
    ASSERT_TRUE(scanned.result);
    // Object 4 is listed although its stream is cut short, as its header was read before the data.
    EXPECT_EQ(numbers(*scanned.result), (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(display(PdfObject(scanned.result->trailer)), "<< /Size 5 /Root 2 0 R >>");
}

TEST(RepairScan, RepeatedTrailerKeywordsStayLinear) {
    // Each "trailer" parses a dictionary that the next keyword breaks off; a
    // parse that ran on to the end of the file each time would take hours.
    std::string file = "1 0 obj << /Type /Catalog >> endobj\n";
    for (int i = 0; i < 50'000; ++i)
        file += "trailer << /A ";
    // The file is about 700,000 bytes long. Nothing measures the time, so a slow scan shows only
    // in how long the test runs.
    auto scanned = scan(file);
    ASSERT_TRUE(scanned.result);
}

// The later header of object 1 replaces the earlier one, offset and generation together.
TEST(RepairedXrefMap, LastHeaderWins) {
    std::vector<XrefRow> rows = {{1, xref::InUse{10, 0}}, {2, xref::InUse{20, 0}}, {1, xref::InUse{30, 1}}};
    XrefMap map = repaired_xref_map(rows);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.find(1), XrefEntry(xref::InUse{30, 1}));
}

}  // namespace repair_test
}  // namespace zarn::pdf
