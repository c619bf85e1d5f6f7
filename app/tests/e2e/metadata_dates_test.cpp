// The metadata report of real runs: a PDF's document information with its
// keywords and custom entries as properties and its dates in ISO 8601, and
// the dates of the other formats in that same form.
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/format/temp_dir.h"
#include "pdf/tests/support/mini_pdf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::app::testing {
namespace metadata_dates_test {

// One empty page and an information dictionary as pdfTeX and office
// exports write them: a UTF-16 title, PDFDocEncoding text, custom keys, a
// name and the two dates with their offsets.
std::string pdf_with_information() {
    pdf::testing::MiniPdf pdf;
    pdf.object("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    pdf.object("<< /Title <FEFF00C90074006500200032003000320032> /Author (Ann Writer) /Keywords (budget, \\351t\\351) "
               "/PTEX.Fullbanner (This is pdfTeX) /Company (Example Ltd) /Trapped /False "
               "/CreationDate (D:20221106153606-08'00') /ModDate (D:20231114221320Z) >>");
    pdf.xref_table("/Info 4 0 R");
    return pdf.bytes();
}

TEST(MetadataDatesE2e, PdfInformationWithEveryKeyAndIsoDates) {
    TempDir dir;
    const std::string path = dir.write("report.pdf", pdf_with_information());
    RunOutput run = run_zarn({"metadata", path, "--format", "text"});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, "File: " + path +
                           "\n"
                           "Title: \u00C9te 2022\n"
                           "Author: Ann Writer\n"
                           "Created: 2022-11-06T15:36:06-08:00\n"
                           "Modified: 2023-11-14T22:13:20Z\n"
                           "Pages: 1\n"
                           "Properties:\n"
                           "  Company: Example Ltd\n"
                           "  PTEX.Fullbanner: This is pdfTeX\n"
                           "  Trapped: False\n"
                           "  keywords: budget, \u00E9t\u00E9\n");
}

// Each format gives its dates in the one ISO 8601 form: UTC as "Z" (PDF,
// DOCX and ODF dates that name it, the UTC times of DOC), a local time
// without an offset (ODF dates that name no zone, RTF times).
TEST(MetadataDatesE2e, EveryFormatWritesItsDatesInOneForm) {
    TempDir dir;
    const std::string rtf =
        dir.write("times.rtf", "{\\rtf1{\\info{\\keywords k}{\\creatim\\yr2024\\mo1\\dy31\\hr9\\min5}"
                               "{\\revtim\\yr2024\\mo2\\dy3\\hr14\\min0\\sec30}}Text}");
    struct Case {
        std::string file;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {source_file("pdf/tests/data/pdftex.pdf"),
         {"Created: 2023-11-14T22:13:20Z\n", "Modified: 2023-11-14T22:13:20Z\n",
          "  PTEX.Fullbanner: This is pdfTeX, Version 3.141592653-2.6-1.40.24"}},
        {source_file("app/tests/data/intro/titled.pdf"), {"Created: 2026-12-14T07:40:07Z\n", "  keywords: stock\n"}},
        {source_file("docx/tests/data/pandoc.docx"), {"Created: 2026-12-13T03:13:11Z\n"}},
        {source_file("odf/tests/data/pandoc.odt"), {"Created: 2026-12-13T08:10:02Z\n"}},
        {source_file("odf/tests/data/template_businesscard.odt"), {"Created: 2026-12-13T08:10:03.778253441\n"}},
        {source_file("doc/tests/data/structure.doc"),
         {"Created: 2021-03-04T05:06:07Z\n", "Modified: 2022-08-09T10:11:12Z\n"}},
        {rtf, {"Created: 2024-01-31T09:05\n", "Modified: 2024-02-03T14:00:30\n", "  keywords: k\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RunOutput run = run_zarn({"metadata", c.file, "--format", "text"});
        EXPECT_EQ(run.exit_status, 0) << run.err;
        for (const std::string& line : c.lines)
            EXPECT_NE(run.out.find(line), std::string::npos) << line << " in\n" << run.out;
    }
}

}  // namespace metadata_dates_test
}  // namespace zarn::app::testing
