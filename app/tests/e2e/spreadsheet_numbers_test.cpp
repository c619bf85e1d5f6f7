// One workbook saved by LibreOffice as XLSX, XLS and ODS (made from
// app/tests/data/numbers/numbers.fods by make_fixtures.sh beside it): each
// format shows every cell alike, as its number format says, whatever the
// file stores (a serial or a duration, 15 digits or the exact double).
#include "app/tests/e2e/run_zarn.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zarn::app::testing {
namespace spreadsheet_numbers_test {

// The rows of the TSV output, heading lines left out.
std::vector<std::string> tsv_rows(std::string_view out) {
    std::vector<std::string> rows;
    while (!out.empty()) {
        std::size_t end = out.find('\n');
        std::string_view line = out.substr(0, end);
        if (!line.starts_with("# ") && !line.empty())
            rows.emplace_back(line);
        out.remove_prefix(end == std::string_view::npos ? out.size() : end + 1);
    }
    return rows;
}

TEST(SpreadsheetNumbersE2e, XlsxXlsAndOdsShowEveryCellAlike) {
    const std::vector<std::string> expected = {
        "Kind\tValue",
        "date\t2024-03-15",
        "date-time\t2024-03-15T14:30:00",
        "time\t08:30:00",
        "time hh:mm\t17:45:00",
        "elapsed\t36:15:00",
        "percent 0.00%\t12.50%",
        "percent 0%\t13%",
        "currency\t1234.5",
        "decimal\t3.25",
        "third\t0.333333333333333",
        "integer\t42",
        "negative\t-7.25",
        "large\t98765432101",
        "huge\t100000000000000000000",
    };
    for (const char* format : {"xlsx", "xls", "ods"}) {
        SCOPED_TRACE(format);
        const RunOutput run = run_zarn({"-O", "tsv", source_file(std::string("app/tests/data/numbers/numbers.") + format)},
                                       bounded());
        ASSERT_EQ(run.exit_status, 0) << run.err;
        const std::vector<std::string> rows = tsv_rows(run.out);
        ASSERT_EQ(rows.size(), expected.size()) << run.out;
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i], expected[i]);
    }
}

}  // namespace spreadsheet_numbers_test
}  // namespace zarn::app::testing
