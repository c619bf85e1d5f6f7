// Sheets and slides as pages, end to end: one three-sheet workbook saved as
// XLSX, XLS and ODS (app/tests/data/sheets, made by its make_fixtures.py)
// must give the same pages in every spreadsheet format; a selection
// converts the sheets or slides it names; a page past the last fails in
// every format, the one-page formats included.
#include "app/tests/e2e/run_zarn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::app::testing {
namespace sheets_and_slides_as_pages_test {

std::string source(const std::string& path) { return std::string(ZARN_SOURCE_DIR) + "/" + path; }

const char* const workbooks[] = {"xlsx", "xls", "ods"};

std::string workbook(const std::string& extension) {
    return source("app/tests/data/sheets/three_sheets." + extension);
}

TEST(SheetsAsPagesE2e, EveryWorkbookFormatGivesTheSamePages) {
    const std::string costs = "Item\tQty\tPrice\nPaper\t20\t5\nToner\t3\t70\n";
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> fragments;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        // Each sheet opens with its name.
        {{}, {"# Summary\n\nQuarter\tTotal\n", "# Costs\n\n" + costs, "# Team Notes\n\nAsk for"}, {}},
        {{"-p", "2"}, {"# Costs\n\n" + costs}, {"Summary", "Q1", "Team Notes"}},
        {{"-p", "2-3"}, {"# Costs\n\n", "# Team Notes\n\n"}, {"Summary"}},
        {{"-p", "1,3"}, {"# Summary\n\n", "# Team Notes\n\n"}, {"Costs", "Paper"}},
        // The TSV header names the sheet after its page number.
        {{"-t"},
         {"# Table 1 (page 1: Summary, 2 columns, 2 rows)\n", "# Table 2 (page 2: Costs, 3 columns, 3 rows)\n" + costs,
          "# Table 3 (page 3: Team Notes, 1 columns, 1 rows)\n"},
         {"page ?"}},
        {{"-t", "-p", "3"}, {"# Table 1 (page 3: Team Notes, 1 columns, 1 rows)\nAsk for a second printer\n"},
         {"# Table 2"}},
        // JSON pages carry the sheet's own index and its name.
        {{"-j", "-p", "2"},
         {"\"pages\":[{\"index\":1,\"width\":0.0,\"height\":0.0,\"rotation\":0,\"origin_x\":0.0,\"origin_y\":0.0,"
          "\"name\":\"Costs\"}]",
          "\"page_count\":3"},
         {"Summary"}},
        {{"-m", "-p", "2"}, {"# Costs\n", "| Item | Qty | Price |"}, {"Summary"}},
        {{"-O", "chunks", "--chunk-by", "page", "-p", "2-3"},
         {"\"text\":\"Costs\\nItem\\tQty\\tPrice", "\"page\":1", "\"text\":\"Team Notes\\nAsk for a second printer\"",
          "\"page\":2"},
         {"Summary"}},
    };
    for (const char* extension : workbooks) {
        for (const Case& c : cases) {
            std::vector<std::string> arguments = c.options;
            arguments.push_back(workbook(extension));
            SCOPED_TRACE(::testing::PrintToString(arguments));
            RunOutput run = run_zarn(arguments);
            EXPECT_EQ(run.exit_status, 0) << run.err;
            EXPECT_EQ(run.err, "");
            expect_in_order(run.out, c.fragments);
            for (const std::string& part : c.absent)
                EXPECT_EQ(count_of(run.out, part), 0u) << part;
        }
    }
}

TEST(SheetsAsPagesE2e, SlidesOfASelection) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> fragments;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {{"-p", "2", source("pptx/tests/data/placeholders.pptx")}, {"# Second Slide\n", "Cell A1\tCell B1"},
         {"Slide One Title", "Note one"}},
        {{"-p", "1", source("pptx/tests/data/placeholders.pptx")}, {"# Slide One Title", "Notes:\nNote one"},
         {"Second Slide"}},
        {{"-p", "2", source("odf/tests/data/libreoffice.odp")}, {"# Second Slide", "First point"}, {"Deck Title"}},
        {{"-p", "1", "-j", source("odf/tests/data/libreoffice.odp")},
         {"\"text\":\"Deck Title\"", "\"role\":\"notes\"", "\"pages\":[{\"index\":0,\"width\":793.702,"},
         {"Second Slide", "\"name\""}},
        {{"-p", "4", source("ppt/tests/data/deck.ppt")}, {"Figures\nRegion"}, {"Quarterly Review", "Outlook"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        RunOutput run = run_zarn(c.arguments);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        expect_in_order(run.out, c.fragments);
        for (const std::string& part : c.absent)
            EXPECT_EQ(count_of(run.out, part), 0u) << part;
    }
}

// A page past the last fails before anything is written, with the number
// asked for and the pages there are; one-page formats have one page.
TEST(SheetsAsPagesE2e, PagePastTheLastFailsInEveryFormat) {
    struct Case {
        std::string path;
        std::string page;
        int pages;
    };
    const Case cases[] = {
        {"app/tests/data/sheets/three_sheets.xlsx", "4", 3},
        {"app/tests/data/sheets/three_sheets.xls", "4", 3},
        {"app/tests/data/sheets/three_sheets.ods", "4", 3},
        {"pptx/tests/data/placeholders.pptx", "3", 2},
        {"ppt/tests/data/deck.ppt", "5", 4},
        {"odf/tests/data/libreoffice.odp", "3", 2},
        {"docx/tests/data/libreoffice.docx", "2", 1},
        {"doc/tests/data/features.doc", "2", 1},
        {"odf/tests/data/libreoffice.odt", "2", 1},
        {"rtf/tests/data/libreoffice.rtf", "2", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string path = source(c.path);
        RunOutput run = run_zarn({"-p", c.page, path});
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "zarn: " + path + ": page " + c.page + " out of range: the document has " +
                               std::to_string(c.pages) + " pages\n");
    }
}

// A one-page format is page 0, its blocks assigned to it, so tables and
// chunks cite it.
TEST(SheetsAsPagesE2e, OnePageFormatsArePageOne) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> fragments;
    };
    const Case cases[] = {
        {{"-t", source("doc/tests/data/features.doc")}, {"# Table 1 (page 1, 2 columns, 2 rows)\n"}},
        {{"-j", source("docx/tests/data/libreoffice.docx")},
         {"\"pages\":[{\"index\":0,\"width\":0.0,\"height\":0.0,\"rotation\":0,\"origin_x\":0.0,\"origin_y\":0.0}]",
          "\"page_assignments\":{\""}},
        {{"-O", "chunks", "--chunk-by", "page", source("odf/tests/data/libreoffice.odt")}, {"\"citation\":{\"page\":0,\"source\":"}},
        {{"-J", source("rtf/tests/data/libreoffice.rtf")}, {"\"page\":0,"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        RunOutput run = run_zarn(c.arguments);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        expect_in_order(run.out, c.fragments);
    }
}

}  // namespace sheets_and_slides_as_pages_test
}  // namespace zarn::app::testing
