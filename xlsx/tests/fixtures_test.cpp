// The reader on the real workbooks of xlsx/tests/data (see its README for
// what each holds and which program made it): every sheet's text against
// the expected text worked out beside it, and the hostile files ending with
// their warning or error.
#include "core/src/document/sheet_table.h"
#include "core/src/diagnostics.h"
#include "core/src/document/content.h"
#include "xlsx/src/build.h"
#include "xlsx/src/document.h"
#include "xlsx/src/page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace zarn::xlsx {
namespace fixtures_test {

const std::string data_dir = std::string(ZARN_SOURCE_DIR) + "/xlsx/tests/data/";

// This returns a value, so it can't use ASSERT. A file that won't open is recorded as a failure
// with its path, and the caller carries on with an empty vector.
std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << path;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Taking the warnings empties the sink, so call this after the last step whose warnings matter.
std::vector<std::string> messages(core::DiagnosticsCollector& sink) {
    std::vector<std::string> out;
    for (const core::Warning& warning : sink.take_warnings())
        out.push_back(warning.message);
    return out;
}

bool holds(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// expected/NAME-SHEET.tsv holds the text of sheet SHEET of NAME.xlsx.
TEST(XlsxFixtures, EverySheetTextIsTheExpectedText) {
    // Counted so that a directory with too few expected files fails at the end instead of passing
    // with little compared.
    std::size_t checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data_dir + "expected")) {
        std::string stem = entry.path().stem().string();
        SCOPED_TRACE(stem);
        // Sheet names hold no "-" here; workbook names may.
        std::size_t dash = stem.rfind('-');
        // Without this stop, a name lacking a dash would go on with npos: dash + 1 wraps to 0 and
        // the whole stem becomes both workbook and sheet. The last dash splits, so a stem a-b-Data
        // gives workbook a-b and sheet Data.
        ASSERT_NE(dash, std::string::npos);
        std::string workbook = stem.substr(0, dash);
        std::string sheet = stem.substr(dash + 1);
        auto sink = std::make_shared<core::DiagnosticsCollector>();
        auto document = xlsx_open(read_bytes(data_dir + workbook + ".xlsx"), sink);
        ASSERT_TRUE(document.ok()) << document.error().text();
        auto& sheets = document.value().sheets;
        auto found = std::find_if(sheets.begin(), sheets.end(), [&](const SheetEntry& s) { return s.name == sheet; });
        ASSERT_NE(found, sheets.end());
        // Sheets are loaded by position, so the entry found by name is turned into its index.
        auto view = xlsx_load_sheet(document.value(), std::uint64_t(found - sheets.begin()));
        ASSERT_TRUE(view.ok()) << view.error().text();
        // The temporary stream lives until the end of the full expression, long enough for the
        // string to read its buffer. Binary mode keeps the line ends as stored, since the
        // comparison is exact.
        std::string expected(std::istreambuf_iterator<char>(std::ifstream(entry.path(), std::ios::binary).rdbuf()), {});
        EXPECT_EQ(xlsx_sheet_text(view.value()), expected);
        ++checked;
    }
    EXPECT_GE(checked, 12u);
}

TEST(XlsxFixtures, FaultsEndWithTheirWarnings) {
    struct Case {
        const char* file;
        std::vector<std::string> warnings;
    };
    // 4294967296 is 2^32: cut to 32 bits it would become 0, a valid index into the two shared
    // strings, so the warning must carry the full number.
    const Case cases[] = {
        {"bad_merges.xlsx",
         {"overlapping merge region: B2:C3", "invalid merge cell reference: Q:Z9",
          "invalid merge cell reference: A1:B2:C3"}},
        {"sst_out_of_range.xlsx",
         {"shared string index 2 out of range (have 2)", "shared string index 99 out of range (have 2)",
          "non-numeric shared string index: x", "shared string index 4294967296 out of range (have 2)"}},
        {"sheets_1001.xlsx", {"workbook has more than 1000 sheets, truncating"}},
        {"openpyxl_sheets.xlsx", {"extracting Hidden sheet: Hidden", "extracting VeryHidden sheet: VeryHidden"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto sink = std::make_shared<core::DiagnosticsCollector>();
        auto document = xlsx_open(read_bytes(data_dir + c.file), sink);
        ASSERT_TRUE(document.ok()) << document.error().text();
        // Load each sheet before taking the warnings, so that those raised by opening and by
        // loading are checked together.
        for (std::uint64_t i = 0; i < document.value().sheets.size(); ++i)
            ASSERT_TRUE(xlsx_load_sheet(document.value(), i).ok());
        std::vector<std::string> got = messages(*sink);
        // This tests presence alone: extra warnings, repeats and a different order all pass.
        for (const std::string& warning : c.warnings)
            EXPECT_TRUE(holds(got, warning)) << warning;
    }
}

TEST(XlsxFixtures, ZipBombFailsTheOpening) {
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    auto document = xlsx_open(read_bytes(data_dir + "zip_bomb.xlsx"), sink);
    ASSERT_FALSE(document.ok());
    // Limited to position 0, rfind can match just at the start, which makes this a prefix test.
    EXPECT_EQ(document.error().text().rfind("reading sheet 'Sheet1': ", 0), 0u) << document.error().text();
    EXPECT_NE(document.error().text().find("compression ratio"), std::string::npos);
}

// A few thousand cells with one in the last column: the document keeps the
// stored cells, not sixteen million empty ones.
TEST(XlsxFixtures, StrayLastColumnCellBuildsASparseTable) {
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    auto document = xlsx_open(read_bytes(data_dir + "sparse_xfd.xlsx"), sink);
    ASSERT_TRUE(document.ok()) << document.error().text();
    // The document is moved into the build, so it must not be used after this line.
    auto built = xlsx_build_document(std::move(document).value(), *sink, 100);
    // Sheet tables are compact; the checks read ordinary rows.
    if (built.ok())
        core::expand_sheet_tables(built.value().content);
    ASSERT_TRUE(built.ok()) << built.error().text();
    ASSERT_EQ(built.value().content.size(), 2u);  // the sheet's heading, then its table
    // Index 1 relies on the size check above, and std::get throws if that block holds something
    // other than a table.
    const auto& table = std::get<core::TableBlock>(built.value().content[1].value).table;
    EXPECT_EQ(table.rows.size(), 1000u);
    // A dense row reaching column XFD would hold 16,384 cells.
    EXPECT_EQ(table.rows[0].cells.size(), 2u);
    EXPECT_LT(built.value().next_node_id.load(), 10'000u);
}

}  // namespace fixtures_test
}  // namespace zarn::xlsx
