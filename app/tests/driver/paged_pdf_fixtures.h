// Small PDFs for the tests of writing a PDF page by page: a report whose
// headings only the whole document decides, and pictures before a page in
// a font the file does not hold.
#pragma once

#include "app/tests/format/pdf_of_objects.h"
#include "pdf/src/document/open_document.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::app::testing {

// A line of text at (x, y) in font F1 (Helvetica), F2 (Helvetica-Bold) or
// F3 (a font no face matches).
struct Shown {
    const char* font;
    int size;
    int y;
    const char* text;
};

// The objects of a page's content stream: each line placed by its own
// matrix.
inline std::string page_content(std::size_t page, const std::vector<Shown>& lines) {
    std::string content = "BT /F2 16 Tf 1 0 0 1 20 380 Tm (Annual Report) Tj ET\n";
    content += "BT /F1 10 Tf 1 0 0 1 150 15 Tm (" + std::to_string(page + 1) + ") Tj ET\n";
    for (const Shown& line : lines)
        content += std::string("BT /") + line.font + " " + std::to_string(line.size) + " Tf 1 0 0 1 20 " +
                   std::to_string(line.y) + " Tm (" + line.text + ") Tj ET\n";
    return content;
}

// Pages of 300 by 400 points, each under the same running head, set in bold
// and large, which only its repetition keeps from being a heading, and over
// its page number. Objects 3 to 5 are the fonts, then each page and its
// content.
inline std::string report_pdf(const std::vector<std::vector<Shown>>& pages) {
    std::string kids;
    for (std::size_t page = 0; page < pages.size(); ++page)
        kids += std::to_string(6 + 2 * page) + " 0 R ";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /TrueType /BaseFont /Zqxv-Unknown /Encoding /WinAnsiEncoding >>",
    };
    for (std::size_t page = 0; page < pages.size(); ++page) {
        const std::string content = page_content(page, pages[page]);
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 3 0 R "
                          "/F2 4 0 R /F3 5 0 R >> >> /Contents " +
                          std::to_string(7 + 2 * page) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                          "\nendstream");
    }
    return testing::pdf_of_objects(objects);
}

// Body text at 10 points throughout. Page 1 ends in the middle of a
// paragraph that page 2 goes on with; page 2 has a bold section title set
// large; page 3 is set small but for one line, larger than the page's own
// text but not than the document's body.
inline const std::vector<std::vector<Shown>> report_pages = {
    {{"F1", 10, 340, "The year began with a plan to measure"},
     {"F1", 10, 328, "every machine in the building, and the"},
     {"F1", 10, 316, "plan ran into the spring,"}},
    {{"F1", 10, 340, "when the last machine was counted."},
     {"F2", 20, 300, "Methods"},
     {"F1", 10, 260, "Each machine was measured twice a day"},
     {"F1", 10, 248, "by two people who did not see each"},
     {"F1", 10, 236, "other's figures until the week was out."}},
    {{"F1", 11, 340, "Results"},
     {"F1", 8, 310, "The figures agreed within a tenth in"},
     {"F1", 8, 300, "most weeks and within a fifth in all"},
     {"F1", 8, 290, "but two, both in the coldest month."}},
    {{"F2", 10, 340, "All figures are kept in the archive."}},
};

inline pdf::PdfDocument open_pdf(const std::vector<std::uint8_t>& bytes) {
    auto opened = pdf::open_pdf_document(bytes, pdf::PdfOpenOptions{});
    EXPECT_TRUE(opened.ok());
    return opened.ok() ? std::move(opened).value() : pdf::PdfDocument{};
}

inline std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// Two pages of a picture each, then a page of text in a font that is not
// embedded.
inline std::string pictures_then_text_pdf() {
    const std::string picture = "q 100 0 0 100 50 50 cm BI /W 2 /H 2 /CS /G /BPC 8 ID \x10\xf0\xf0\x10 EI Q";
    const std::string text = "BT /F1 10 Tf 1 0 0 1 20 100 Tm (Set in a font the file does not hold.) Tj ET";
    auto stream = [](const std::string& content) {
        return "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
    };
    auto page = [](int content) {
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents " +
               std::to_string(content) + " 0 R >>";
    };
    return testing::pdf_of_objects({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [4 0 R 5 0 R 6 0 R] /Count 3 >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        page(7),
        page(7),
        page(8),
        stream(picture),
        stream(text),
    });
}

// Page selections and limits of the report, under which a document written
// page by page must equal the same selection written whole.
struct PageSelectionCase {
    const char* name;
    std::optional<std::vector<std::uint64_t>> pages;
    std::uint64_t max_pages;
};

inline const PageSelectionCase page_selection_cases[] = {
    {"the pages after the first", std::vector<std::uint64_t>{1, 2, 3}, 100},
    {"one page between others", std::vector<std::uint64_t>{0, 2}, 100},
    {"the first two pages", std::nullopt, 2},
};

}  // namespace zarn::app::testing
