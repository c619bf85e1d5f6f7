// PDF tables end to end: the real program on the documents of
// pdf/tests/data/tables, made by make_fixtures.py there. Each table-bearing
// PDF has the TSV that `zarn tables` should print beside it; the spreadsheet's
// own CSV export stands for the bordered sheet with merged cells.
#include "app/tests/e2e/run_zarn.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace zarn::app::testing {
namespace pdf_tables_test {

std::string fixture(const std::string& name) { return source_file("pdf/tests/data/tables/" + name); }

std::string read_fixture(const std::string& name) { return read_source_file("pdf/tests/data/tables/" + name); }

using Grid = std::vector<std::vector<std::string>>;

std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == separator)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// One table of an expected-tables file: its "# Table" line and its rows.
struct TsvTable {
    std::string title;
    Grid rows;
};

std::vector<TsvTable> parse_tables_tsv(const std::string& text) {
    std::vector<TsvTable> tables;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("# Table "))
            tables.push_back({line, {}});
        else if (!line.empty() && !tables.empty())
            tables.back().rows.push_back(split(line, '\t'));
    }
    return tables;
}

// Comma-separated values with double-quoted fields ("" inside stands for ").
Grid parse_csv(const std::string& text) {
    Grid rows;
    std::vector<std::string> row(1);
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                row.back() += text[++i];
            else if (c == '"')
                quoted = false;
            else
                row.back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.emplace_back();
        } else if (c == '\n') {
            rows.push_back(std::move(row));
            row.assign(1, "");
        } else if (c != '\r') {
            row.back() += c;
        }
    }
    if (row.size() > 1 || !row[0].empty())
        rows.push_back(std::move(row));
    return rows;
}

// Every table object of a JSON document, in document order.
void collect_tables(const nlohmann::json& value, std::vector<nlohmann::json>& tables) {
    if (value.is_object() && value.value("type", "") == "table" && value.contains("table")) {
        tables.push_back(value["table"]);
        return;
    }
    if (value.is_structured())
        for (const nlohmann::json& element : value)
            collect_tables(element, tables);
}

std::vector<nlohmann::json> json_tables(const std::string& file) {
    RunOutput run = run_zarn({"-j", fixture(file)});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    std::vector<nlohmann::json> tables;
    collect_tables(nlohmann::json::parse(run.out), tables);
    return tables;
}

// The words of a text one space apart, so that a table row reads the same
// whether its cells are parted by tabs or by the spaces of running text.
std::string single_spaced(const std::string& text) {
    std::istringstream words(text);
    std::string out;
    for (std::string word; words >> word;)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

std::string page_text(const std::string& file, int page) {
    RunOutput run = run_zarn({"--no-tables", "--pages", std::to_string(page), fixture(file)});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    return single_spaced(run.out);
}

// The fixtures with an expected-tables file.
const char* const tsv_fixtures[] = {"latex_ruled", "latex_booktabs", "borderless", "latex_para", "writer_break",
                                    "writer_wrapped"};

// The expected tables must describe the committed PDFs: every expected row
// stands, words in order, on the page its table is said to be on. This
// catches a PDF made again without its expected tables, or the other way
// round.
TEST(PdfTablesE2e, ExpectedTablesMatchTheTextOfTheirPages) {
    const auto& names = tsv_fixtures;
    for (const char* name : names) {
        const std::vector<TsvTable> tables = parse_tables_tsv(read_fixture(std::string(name) + ".tables.tsv"));
        ASSERT_FALSE(tables.empty()) << name;
        // Rows whose cells wrap are not lines of the running text; their
        // cells' words are on the page.
        const bool wrapped = std::string(name) == "latex_para" || std::string(name) == "writer_wrapped";
        for (const TsvTable& table : tables) {
            SCOPED_TRACE(std::string(name) + ": " + table.title);
            const int page = std::stoi(table.title.substr(table.title.find("(page ") + 6));
            const std::string text = page_text(std::string(name) + ".pdf", page);
            for (const auto& row : table.rows) {
                std::string line;
                for (const std::string& cell : row)
                    line += (line.empty() ? "" : " ") + cell;
                if (!wrapped) {
                    EXPECT_NE(text.find(single_spaced(line)), std::string::npos) << line;
                    continue;
                }
                std::istringstream words(line);
                for (std::string word; words >> word;)
                    EXPECT_NE(text.find(word), std::string::npos) << word;
            }
        }
    }
    // The sheets' merged and wrapped cells break their rows apart in running
    // text; each cell's words still show on the page.
    for (const char* name : {"calc_borders", "calc_plain"}) {
        SCOPED_TRACE(name);
        const std::string text = page_text(std::string(name) + ".pdf", 1);
        for (const auto& row : parse_csv(read_fixture(std::string(name) + ".csv")))
            for (const std::string& cell : row) {
                std::istringstream words(cell);
                for (std::string word; words >> word;)
                    EXPECT_NE(text.find(word), std::string::npos) << word;
            }
    }
}

// Wrapped cells (a LaTeX p{} column, a Writer table) come back one row per
// record, their lines joined in the cell.
TEST(PdfTablesE2e, TablesCommandPrintsTheExpectedTables) {
    const auto& names = tsv_fixtures;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        RunOutput run = run_zarn({"tables", fixture(std::string(name) + ".pdf")});
        EXPECT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, read_fixture(std::string(name) + ".tables.tsv"));
    }
}

// The merged cells come back as one cell each with its spans, which the
// TSV lays out on the grid, so the table equals the sheet's own CSV. Without borders the same
// holds: a narrow column of right-aligned numbers keeps to itself beside
// the names, and a description wrapped at the foot of its cells joins the
// row below it.
TEST(PdfTablesE2e, SheetsEqualTheirCsvExport) {
    struct Case {
        const char* file;
        const char* csv;
    };
    // The bordered sheet also drawn a quarter turn round on a landscape
    // page that /Rotate shows upright: read where its text stands upright.
    const Case cases[] = {{"calc_borders.pdf", "calc_borders.csv"},
                          {"calc_plain.pdf", "calc_plain.csv"},
                          {"calc_rotated.pdf", "calc_borders.csv"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = c.file;
        RunOutput run = run_zarn({"tables", fixture(file)});
        ASSERT_EQ(run.exit_status, 0) << run.err;
        const std::vector<TsvTable> printed = parse_tables_tsv(run.out);
        const std::vector<nlohmann::json> tables = json_tables(file);
        ASSERT_EQ(printed.size(), 1u) << run.out;
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(printed[0].title, "# Table 1 (page 1, 5 columns, 6 rows)");
        ASSERT_EQ(printed[0].rows.size(), tables[0]["rows"].size());
        EXPECT_EQ(printed[0].rows, parse_csv(read_fixture(c.csv)));
        EXPECT_EQ(tables[0]["header_row_count"], 1);
    }
}

// A heading row is a header when it is set in bold (the TeX fixtures' bold
// face, CMBX10, as much as LiberationSans-Bold), or when a rule of its own
// sets it apart (booktabs); a ruled table reaching within 36 points of the
// page's bottom or top edge may go on across the page break, a table found
// by alignment alone never does.
TEST(PdfTablesE2e, JsonCarriesHeadersAndContinuation) {
    struct Expected {
        std::uint64_t rows;
        std::uint64_t num_columns;
        std::uint64_t header_row_count;
        bool from_previous;
        bool to_next;
    };
    struct Case {
        const char* file;
        std::vector<Expected> tables;
    };
    const Case cases[] = {
        {"calc_borders.pdf", {{6, 5, 1, false, false}}},
        {"writer_break.pdf", {{43, 3, 1, false, true}, {19, 3, 1, true, false}}},
        {"latex_ruled.pdf", {{5, 3, 1, false, false}}},
        {"latex_booktabs.pdf", {{7, 3, 1, false, false}}},
        {"borderless.pdf", {{6, 3, 1, false, false}}},
        {"latex_para.pdf", {{5, 3, 1, false, false}}},
        {"writer_wrapped.pdf", {{5, 3, 1, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<nlohmann::json> tables = json_tables(c.file);
        ASSERT_EQ(tables.size(), c.tables.size());
        for (std::size_t i = 0; i < tables.size(); ++i) {
            SCOPED_TRACE("table " + std::to_string(i + 1));
            const Expected& expected = c.tables[i];
            EXPECT_EQ(tables[i]["rows"].size(), expected.rows);
            EXPECT_EQ(tables[i]["num_columns"], expected.num_columns);
            EXPECT_EQ(tables[i]["header_row_count"], expected.header_row_count);
            EXPECT_EQ(tables[i]["may_continue_from_previous"], expected.from_previous);
            EXPECT_EQ(tables[i]["may_continue_to_next"], expected.to_next);
        }
    }
}

// Text that lines up in columns without being a table stays text: two
// pages of two-column prose, lists with hanging markers, a contents page,
// numbered code, a list of arguments, a title page's authors side by side,
// an index and a reference list in two columns, a report's nested lists.
TEST(PdfTablesE2e, TextInColumnsIsNoTable) {
    const char* names[] = {"prose_two_column",    "not_list",          "not_contents", "not_numbered_code",
                           "not_definition_list", "not_title_authors", "not_index",    "not_references",
                           "not_writer_list"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string file = std::string(name) + ".pdf";
        RunOutput tables = run_zarn({"tables", fixture(file)});
        EXPECT_EQ(tables.exit_status, 0) << tables.err;
        EXPECT_EQ(tables.err, "");
        EXPECT_EQ(tables.out, "");
        EXPECT_TRUE(json_tables(file).empty());
    }
    // The document is the two pages of text it is meant to be.
    EXPECT_NE(page_text("prose_two_column.pdf", 2).find("Discussion"), std::string::npos);
}

// The words of a text, as a multiset: white space parts them, and the
// marks plain text sets round emphasis and headings are not theirs.
std::map<std::string, int> word_counts(const std::string& text) {
    std::map<std::string, int> counts;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        const std::size_t first = word.find_first_not_of("*#|");
        const std::size_t last = word.find_last_not_of("*#|");
        if (first != std::string::npos)
            ++counts[word.substr(first, last - first + 1)];
    }
    return counts;
}

// Every word of a page is printed once whether tables are found or not: a
// line goes either to a table, whole, or to the text. Checked on every PDF
// of the table and text fixtures.
TEST(PdfTablesE2e, TablesShowEveryWordOnce) {
    std::vector<std::string> files;
    for (const char* folder : {"pdf/tests/data/tables", "pdf/tests/data/text", "pdf/tests/data/annotations"})
        for (const auto& entry : std::filesystem::directory_iterator(source_file(folder)))
            if (entry.path().extension() == ".pdf")
                files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 40u);
    // One batch each way keeps the test quick; only when the batches
    // disagree is each file run alone, to name the ones at fault.
    std::vector<std::string> without_tables = files;
    without_tables.insert(without_tables.begin(), "--no-tables");
    RunOutput with_tables = run_zarn(files);
    RunOutput without = run_zarn(without_tables);
    EXPECT_EQ(with_tables.exit_status, without.exit_status);
    if (word_counts(with_tables.out) == word_counts(without.out))
        return;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        EXPECT_EQ(word_counts(run_zarn({file}).out), word_counts(run_zarn({"--no-tables", file}).out));
    }
    ADD_FAILURE() << "the batches' words differ";
}

}  // namespace pdf_tables_test
}  // namespace zarn::app::testing
