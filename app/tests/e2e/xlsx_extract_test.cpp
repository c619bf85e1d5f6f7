// XLSX extraction end to end: the real program on the workbooks of
// xlsx/tests/data (see its README for what each holds). Every output mode
// carries the sheets in order, hidden ones included; merged cells span in
// the JSON; links and styling reach the JSON; the page limits and the page
// selection hold; hostile files end with their warning or error.
#include "app/tests/e2e/run_zarn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::app::testing {
namespace xlsx_extract_test {

std::string fixture(const std::string& name) { return std::string(ZARN_SOURCE_DIR) + "/xlsx/tests/data/" + name; }

TEST(XlsxExtractE2e, SheetsInEveryMode) {
    const OutputCase cases[] = {
        {{fixture("libreoffice.xlsx")},
         {"Item\tQty\tPrice\tTotal\tTall note\nApples\t3\t0.5\t1.5\t\n", "plain bold and italic\tzarn site",
          "Apples & Pears\tFALSE\t#DIV/0!\t1", "Second sheet\t13"},
         {}},
        // LibreOffice's CSV row 2024-01-31,12.5%,1234.5,12:30:00,2024-01-31 12:30.
        {{"-t", fixture("dates.xlsx")},
         {"# Table 1 (page 1: dates, 6 columns, 7 rows)\n",
          "2024-01-31\t12.50%\t1234.5\t12:30:00\t2024-01-31T12:30:00\tplain\n"},
         {}},
        {{"-j", fixture("libreoffice.xlsx")},
         {"\"text\":\"Tall note\"", "\"row_span\":3", "\"text\":\"Sum\"", "\"col_span\":3",
          "\"url\":\"https://example.org/zarn\"", "\"type\":\"page_break\"", "\"text\":\"Second sheet\"",
          "\"hyperlinks\":[\"https://example.org/zarn\"]"},
         {}},
        {{"-j", fixture("openpyxl_cells.xlsx")},
         {"\"text\":\"Wide heading\"", "\"col_span\":3", "\"text\":\"Alert\",\"style\":{\"bold\":true}",
          "\"text\":\"Merged block\"", "\"col_span\":2,\"row_span\":2", "\"url\":\"https://example.org/docs\"",
          "\"color\":{\"r\":255,\"g\":0,\"b\":0},\"background_color\":{\"r\":255,\"g\":255,\"b\":0}",
          "\"alignment\":\"center\""},
         {}},
        // The hidden and very hidden sheets are extracted; the empty first
        // sheet gives no table and no break.
        {{"-t", fixture("openpyxl_sheets.xlsx")},
         {"# Table 1 (page 2: Visible, 2 columns, 1 rows)\nshown\t1\n", "# Table 2", "hidden text\t2\n", "# Table 3",
          "very hidden text\t3\n"},
         {"# Table 4"}},
        {{"--max-pages", "2", "-t", fixture("openpyxl_sheets.xlsx")}, {"shown\t1\n"}, {"hidden text", "# Table 2"}},
        // A selection converts its sheets alone, each a page named after it.
        {{"-p", "2", "-j", fixture("libreoffice.xlsx")},
         {"\"text\":\"Notes\"", "\"text\":\"Second sheet\"", "\"index\":1,", "\"name\":\"Notes\"",
          "\"page_count\":2"},
         {"Apples"}},
        {{"-p", "1", "-t", fixture("libreoffice.xlsx")}, {"# Table 1 (page 1: Orders, 5 columns, 6 rows)"},
         {"# Table 2"}},
        {{"-J", fixture("openpyxl_sheets.xlsx")},
         {"\"format\":\"XLSX\"", "shown", "\"type\":\"page_break\"", "hidden text", "\"type\":\"page_break\"",
          "very hidden text"},
         {}},
        {{"-m", fixture("libreoffice.xlsx")},
         {"| Item | Qty | Price | Total | Tall note |\n| --- | --- | --- | --- | --- |\n", "| Second sheet | 13 |"},
         {}},
        {{"-O", "chunks", "--chunk-by", "page", fixture("openpyxl_sheets.xlsx")},
         {"\"text\":\"Empty\"", "\"chunk_index\":0", "\"text\":\"Visible\\nshown\\t1\"", "\"chunk_index\":1",
          "\"text\":\"Hidden\\nhidden text\\t2\"", "\"chunk_index\":2", "\"text\":\"VeryHidden\\nvery hidden text\\t3\"",
          "\"chunk_index\":3"},
         {}},
        {{"-j", fixture("openpyxl_1904.xlsx")}, {"\"text\":\"2024-01-31\"", "\"text\":\"1904-01-01\""}, {}},
    };
    expect_outputs(cases);
}

TEST(XlsxExtractE2e, HostileFilesEndWithTheirWarningOrError) {
    struct Case {
        std::string name;
        int exit_status;
        std::vector<std::string> out;
        std::vector<std::string> err;
    };
    const Case cases[] = {
        {"zip_bomb.xlsx", 1, {}, {"reading sheet 'Sheet1'", "compression ratio"}},
        {"sheets_1001.xlsx", 0, {"same part"}, {"workbook has more than 1000 sheets, truncating"}},
        {"bad_merges.xlsx", 0, {"anchor\t\tc1\t\n"}, {"overlapping merge region: B2:C3", "invalid merge cell reference: Q:Z9"}},
        {"sst_out_of_range.xlsx", 0, {"first\tsecond"}, {"shared string index 2 out of range (have 2)"}},
        // Too wide to walk column by column: the columns empty in every row
        // are left out, and the rest keep their places.
        {"sparse_xfd.xlsx", 0, {"1\tfar right\n2\t\n3\t\n"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOutput run = run_zarn({"-v", fixture(c.name)});
        EXPECT_EQ(run.exit_status, c.exit_status) << run.err;
        expect_in_order(run.out, c.out);
        expect_in_order(run.err, c.err);
    }
    // A thousand sheets, each one table after a break.
    RunOutput run = run_zarn({"-t", fixture("sheets_1001.xlsx")});
    EXPECT_EQ(count_of(run.out, "# Table "), 1000u);
}

}  // namespace xlsx_extract_test
}  // namespace zarn::app::testing
