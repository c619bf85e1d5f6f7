// Excel 97-2003 extraction end to end: the real program on the workbooks of
// xls/tests/data, written by xlwt, LibreOffice and Gnumeric (see
// make_fixtures.py for what each holds, and reference/
// for what xls2csv and LibreOffice make of them) in every output mode, and on
// the damaged copies of xlwt.xls that make_hostile.py writes, which end with
// their error or open with their warning.
#include "app/tests/e2e/run_zarn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zarn::app::testing {
namespace xls_extract_test {

std::string fixture(const std::string& name) { return std::string(ZARN_SOURCE_DIR) + "/xls/tests/data/" + name; }

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int k = 0; k < times; ++k)
        out += text;
    return out;
}

TEST(XlsExtractE2e, SheetsInEveryMode) {
    const std::string xlwt = fixture("xlwt.xls");
    const std::string formulas = fixture("formulas.xls");
    const std::string chart = fixture("chart.xls");
    const OutputCase cases[] = {
        // Every cell kind xlwt writes; the hidden sheet follows the first.
        {{xlwt},
         {"1\t-7\t536870911\t12.34\t-0.05\n", "TRUE\tFALSE\t\t#ERR7\t#ERR42\n",
          "2024-01-31\t12:30:00\t01:02:30\t36:00:00\t12.50%\n", "merged 2x2", "merged 1x3",
          "in hidden sheet\t3"},
         {}},
        // LibreOffice stores the results of the formulas it computed, the
        // strings in STRING records after their FORMULA.
        {{formulas},
         {"name\tqty\tprice\ttotal\tlabel\tflag\n", "apple\t3\t0.5\t1.5\tAPPLE-3\tFALSE\n",
          "pear\t10\t0.25\t2.5\tPEAR-10\tTRUE\n", "sum\t20\t\t11.875\tbig\t#ERR7\n", "date\t2024-02-29\t29 Feb 2024",
          "long\t" + repeated("ab", 150) + "\t", "Καλημέρα\tΚαλημέρα κόσμε"},
         {}},
        // The merged range after the chart keeps its span: its other columns
        // and the row it covers below are empty fields. The empty rows
        // between stay.
        {{"-t", chart},
         {"# Table 1 (page 1: Chart, 3 columns, 11 rows)\nname\tcount\t\nitem 1\t10\t\n",
          "item 5\t50\t\n\t\t\nmerged after chart\t\t\n\t\t\n\t\t\nlast\t\t\n"},
         {}},
        {{"-j", xlwt},
         {"\"text\":\"merged 2x2\",\"style\":{}}]}],\"col_span\":2,\"row_span\":2",
          "\"text\":\"merged 1x3\",\"style\":{}}]}],\"col_span\":3,\"row_span\":1", "\"type\":\"page_break\"",
          "\"text\":\"in hidden sheet\"", "\"page_count\":2"},
         {}},
        {{"-j", chart},
         {"\"text\":\"merged after chart\",\"style\":{}}]}],\"col_span\":3,\"row_span\":2", "\"author\":\"openpyxl\"",
          "\"page_count\":1"},
         {}},
        // --max-pages 1 gives the first sheet alone.
        {{"--max-pages", "1", "-t", xlwt}, {"# Table 1", "merged 1x3"}, {"# Table 2", "in hidden sheet"}},
        // A selection converts its sheets alone, each a page named after it.
        {{"-p", "2", "-j", xlwt},
         {"\"text\":\"Hidden\"", "\"text\":\"in hidden sheet\"",
          "\"pages\":[{\"index\":1,\"width\":0.0,\"height\":0.0,\"rotation\":0,\"origin_x\":0.0,\"origin_y\":0.0,"
          "\"name\":\"Hidden\"}]",
          "\"page_count\":2"},
         {"merged 2x2"}},
        {{"-J", formulas},
         {"\"format\":\"XLS\"", "\"author\":\"openpyxl\"", "\"page_count\":2", "APPLE-3", "\"type\":\"page_break\"",
          "Καλημέρα κόσμε"},
         {}},
        {{"-m", chart}, {"| name | count |  |\n| --- | --- | --- |\n| item 1 | 10 |  |\n", "| last |  |  |"}, {}},
        {{"-O", "chunks", "--chunk-by", "page", xlwt},
         {"\"text\":\"Values\\n1\\t-7\\t536870911", "\"chunk_index\":0", "\"text\":\"Hidden\\nin hidden sheet\\t3\"",
          "\"chunk_index\":1"},
         {"\"chunk_index\":2"}},
        // Gnumeric writes rich text as RSTRING records.
        {{"-t", fixture("gnumeric.xls")},
         {"# Table 1 (page 1: Features, 9 columns, 9 rows)\nLabel\tDate\tDateTime\tTime\tPct\tMoney\tSci\tBool\tFormula\n",
          "alpha\t2024-01-31\t2024-01-31T12:30:00\t12:30:00\t12.5%\t1234.5\t0.000123\tTRUE\t2469\n",
          "Example link", "plain bold and italic", "Ünïcödé ✓ 中文", "# Table 2", "hidden sheet text",
          "# Table 3 (page 3: Sparse, 26 columns, 500 rows)\ntop\t", std::string(25, '\t') + "far away"},
         {}},
        // The 1904 date system moves the epoch.
        {{fixture("date1904.xls")}, {"2024-01-31\t1904-01-02\t10"}, {}},
    };
    expect_outputs(cases);
}

// All 6,000 strings of LibreOffice's shared-string table, which runs over
// many CONTINUE records, in row order, with the dates, percentages and times
// after them.
TEST(XlsExtractE2e, EverySharedStringInRowOrder) {
    RunOutput run = run_zarn({fixture("strings.xls")});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const std::string greek = "αβγδεζηθικλμνξοπρστυφχψω";
    std::vector<std::string> rows;
    for (int k = 0; k < 6000; ++k) {
        if (k % 10 == 0) {
            // Rotated by k letters of two bytes each.
            const std::size_t shift = std::size_t(k % 24) * 2;
            rows.push_back(greek.substr(shift) + greek.substr(0, shift) + " " + std::to_string(k) + "\t");
        } else {
            char text[16];
            std::snprintf(text, sizeof text, "string %05d\t", k);
            rows.push_back(text);
        }
    }
    rows.push_back("2024-01-31\t12.50%\t1234.5\t12:30:00\t2024-01-31T12:30:00\n");
    expect_in_order(run.out, rows);
    EXPECT_EQ(count_of(run.out, "string "), 5400u);
}

TEST(XlsExtractE2e, DamagedFilesEndWithTheirErrorOrWarning) {
    struct Case {
        std::string name;
        int exit_status;
        std::string code;  // of the error, for a file that does not open
        std::vector<std::string> out;
        std::vector<std::string> err;
    };
    const Case cases[] = {
        {"encrypted.xls", 1, "E_ENCRYPTION_REQUIRED", {},
         {"XLS file is encrypted (FILEPASS record present); decryption is not supported"}},
        {"biff5.xls", 2, "E_FORMAT_UNSUPPORTED", {}, {"BIFF5 not supported"}},
        {"no_workbook.xls", 1, "E_PARSE_ERROR", {}, {"no Workbook or Book stream found in CFB container"}},
        {"book_stream.xls", 0, "", {"1\t-7\t536870911", "in hidden sheet"},
         {"Workbook stream not found, falling back to Book stream (BIFF5/BIFF4 file?)"}},
        // A sheet that cannot be found warns and gives nothing; the next
        // sheet still comes out.
        {"sheet_offset.xls", 0, "", {"in hidden sheet\t3"},
         {"sheet Values offset 16777215 is out of bounds (stream len 4096)"}},
        {"sheet_not_bof.xls", 0, "", {"in hidden sheet\t3"},
         {"expected BOF at sheet offset 20, got record type 0x00e1"}},
        {"sst_out_of_range.xls", 0, "", {"2024-01-31", "merged 2x2", "in hidden sheet"},
         {"LABELSST isst=999 is out of bounds (SST has 4 entries)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOutput run = run_zarn({"--errors", "json", "-v", fixture(c.name)}, bounded());
        EXPECT_EQ(run.exit_status, c.exit_status) << run.err;
        if (!c.code.empty()) {
            EXPECT_TRUE(run.err.starts_with("{\"code\":\"" + c.code + "\"")) << run.err;
            EXPECT_EQ(run.out, "");
        }
        expect_in_order(run.out, c.out);
        expect_in_order(run.err, c.err);
    }
    // The damaged first sheet gives no text of its own.
    RunOutput run = run_zarn({fixture("sheet_offset.xls")});
    EXPECT_EQ(count_of(run.out, "536870911"), 0u);
}

}  // namespace xls_extract_test
}  // namespace zarn::app::testing
