// Lists and headings end to end: one report, written once and converted by
// LibreOffice to DOCX, ODT, RTF and DOC (app/tests/data/report, with the script
// that made them), reads the same in every format: headings without the
// bold of their style, a numbered list whose nested level is lettered and
// whose next item numbers on, a bulleted list with a nested level, and the
// page header and footer. A python-docx file whose lists come only from
// list paragraph styles keeps them as lists.
#include "app/tests/e2e/run_zarn.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zarn::app::testing {
namespace lists_headings_test {

std::string report(const std::string& extension) { return source_file("app/tests/data/report/report." + extension); }

std::string run_ok(const std::vector<std::string>& arguments) {
    const RunOutput out = run_zarn(arguments, bounded());
    EXPECT_EQ(out.exit_status, 0) << out.err;
    return out.out;
}

constexpr const char* report_text = "Widget Works internal\n"
                                    "\n"
                                    "# Widget Production Report\n"
                                    "\n"
                                    "This report covers the **first** quarter.\n"
                                    "\n"
                                    "## Production steps\n"
                                    "\n"
                                    "1. Gather materials\n"
                                    "   a. Steel sheets\n"
                                    "   b. Plastic caps\n"
                                    "2. Assemble the widgets\n"
                                    "3. Inspect every batch\n"
                                    "\n"
                                    "## Safety notes\n"
                                    "\n"
                                    "- Wear protection\n"
                                    "  - Gloves\n"
                                    "  - Goggles\n"
                                    "- Keep the floor clear\n"
                                    "\n"
                                    "Output rose by a tenth.\n"
                                    "\n"
                                    "Prepared by the plant office\n";

// Markdown numbers with digits only; the nested list sits at its item's
// text so that it belongs to the item.
constexpr const char* report_markdown = "Widget Works internal\n"
                                        "\n"
                                        "# Widget Production Report\n"
                                        "\n"
                                        "This report covers the **first** quarter.\n"
                                        "\n"
                                        "## Production steps\n"
                                        "\n"
                                        "1. Gather materials\n"
                                        "   1. Steel sheets\n"
                                        "   2. Plastic caps\n"
                                        "2. Assemble the widgets\n"
                                        "3. Inspect every batch\n"
                                        "\n"
                                        "## Safety notes\n"
                                        "\n"
                                        "- Wear protection\n"
                                        "  - Gloves\n"
                                        "  - Goggles\n"
                                        "- Keep the floor clear\n"
                                        "\n"
                                        "Output rose by a tenth.\n"
                                        "\n"
                                        "Prepared by the plant office\n";

// Markdown without its citation lines, which name node ids that differ by
// format.
std::string without_citations(const std::string& markdown) {
    std::string out;
    std::size_t start = 0;
    while (start < markdown.size()) {
        std::size_t end = markdown.find('\n', start);
        end = end == std::string::npos ? markdown.size() : end + 1;
        const std::string_view line(markdown.data() + start, end - start);
        if (!line.starts_with("<!-- zarn:page="))
            out.append(line);
        start = end;
    }
    return out;
}

TEST(ListsHeadingsE2e, OneReportReadsTheSameInEveryFormat) {
    for (const char* extension : {"docx", "odt", "rtf", "doc"}) {
        SCOPED_TRACE(extension);
        EXPECT_EQ(run_ok({report(extension)}), report_text);
        EXPECT_EQ(without_citations(run_ok({"-m", report(extension)})), report_markdown);
    }
}

TEST(ListsHeadingsE2e, JsonKeepsKindNumberingAndStartOfEachLevel) {
    for (const char* extension : {"docx", "odt", "rtf", "doc"}) {
        SCOPED_TRACE(extension);
        const std::string json = run_ok({"-j", report(extension)});
        expect_in_order(json, {"\"kind\":\"ordered\",\"start\":1,\"numbering\":\"lower_letter\"",
                               "\"kind\":\"ordered\",\"start\":1,\"numbering\":\"decimal\"",
                               "\"kind\":\"unordered\",\"start\":1,\"numbering\":\"decimal\"",
                               "\"kind\":\"unordered\",\"start\":1,\"numbering\":\"decimal\""});
        EXPECT_EQ(count_of(json, "\"bold\":true"), 1u);  // the one bold word of the body
    }
}

TEST(ListsHeadingsE2e, ListsOfParagraphStylesStayLists) {
    // "List Bullet 2" is a list of its own between the numbered items, and
    // the numbers go on after it.
    EXPECT_EQ(run_ok({source_file("app/tests/data/report/python_docx_lists.docx")}),
              "# Packing list\n"
              "\n"
              "Steps to follow:\n"
              "\n"
              "1. Open the box\n"
              "2. Check the parts\n"
              "\n"
              "- Screws and bolts\n"
              "\n"
              "3. Close the box\n"
              "\n"
              "Things to keep:\n"
              "\n"
              "- Receipt\n"
              "- Manual\n");
}

}  // namespace lists_headings_test
}  // namespace zarn::app::testing
