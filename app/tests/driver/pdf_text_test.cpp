// A PDF written as text or Markdown page by page must write the bytes of
// converting, normalising and writing the whole Document, though its
// headings are decided over every page, and a PDF whose conversion fails
// must write nothing.
#include "app/src/driver/pdf_text.h"

#include "app/src/driver/pipeline.h"
#include "app/src/format/normalize.h"
#include "app/src/format/pdf/pdf_to_document.h"
#include "app/src/output/markdown_escape.h"
#include "app/src/output/markdown_writer.h"
#include "app/src/output/text_writer.h"
#include "app/tests/format/pdf_of_objects.h"
#include "app/tests/format/temp_dir.h"
#include "core/tests/source_files.h"
#include "pdf/src/document/open_document.h"

#include "app/tests/driver/whole_document_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace zarn::app {
namespace {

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
std::string page_content(std::size_t page, const std::vector<Shown>& lines) {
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
std::string report_pdf(const std::vector<std::vector<Shown>>& pages) {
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
const std::vector<std::vector<Shown>> report_pages = {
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

pdf::PdfDocument open_pdf(const std::vector<std::uint8_t>& bytes) {
    auto opened = pdf::open_pdf_document(bytes, pdf::PdfOpenOptions{});
    EXPECT_TRUE(opened.ok());
    return opened.ok() ? std::move(opened).value() : pdf::PdfDocument{};
}

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

std::string whole_text(const std::vector<std::uint8_t>& bytes, const core::OpenOptions& options) {
    return testing::whole_document_text(pdf_to_document(open_pdf(bytes), options));
}

std::string paged_text(const std::vector<std::uint8_t>& bytes, const core::OpenOptions& options,
                       std::size_t memory_limit) {
    auto converted = convert_pdf_text(open_pdf(bytes), options, memory_limit);
    EXPECT_TRUE(converted.ok());
    if (!converted.ok())
        return {};
    std::string text;
    StringSink sink(text);
    EXPECT_TRUE(converted.value().write(sink).ok());
    return text;
}

// The options text mode converts with.
core::OpenOptions text_options() {
    core::OpenOptions options = core::default_open_options();
    options.presentation = false;
    options.join_text_runs = true;
    return options;
}

std::string whole_markdown(const std::vector<std::uint8_t>& bytes, const core::OpenOptions& options) {
    auto converted = pdf_to_document(open_pdf(bytes), options);
    EXPECT_TRUE(converted.ok());
    if (!converted.ok())
        return {};
    normalize_text_fields(converted.value());
    return write_markdown(converted.value(), Citations::On);
}

std::string paged_markdown(const std::vector<std::uint8_t>& bytes, const core::OpenOptions& options,
                           std::size_t memory_limit) {
    auto converted = convert_pdf_markdown(open_pdf(bytes), options, memory_limit);
    EXPECT_TRUE(converted.ok());
    if (!converted.ok())
        return {};
    std::string text;
    StringSink sink(text);
    EXPECT_TRUE(converted.value().write(sink).ok());
    return text;
}

// The options Markdown mode converts with: the presentation layer for the
// citations, the images' formats for their names.
core::OpenOptions markdown_options() {
    core::OpenOptions options = core::default_open_options();
    options.presentation = true;
    options.raw_spans = false;
    options.paint_records = false;
    options.inline_overlays = false;
    options.join_text_runs_where = escapes_alike_joined;
    options.image_samples = core::ImageSamples::FormatOnly;
    return options;
}

// How a PDF is written whole and page by page in each output.
struct Output {
    const char* name;
    core::OpenOptions (*options)();
    std::string (*whole)(const std::vector<std::uint8_t>&, const core::OpenOptions&);
    std::string (*paged)(const std::vector<std::uint8_t>&, const core::OpenOptions&, std::size_t);
};

const Output outputs[] = {
    {"text", text_options, whole_text, paged_text},
    {"markdown", markdown_options, whole_markdown, paged_markdown},
};

TEST(PdfText, DocumentWideDecisionsComeOutAsInTheWholeDocument) {
    const std::string whole = whole_text(bytes_of(report_pdf(report_pages)), text_options());
    // The fixture shows what it is meant to: the head repeated on every
    // page is no heading and keeps its bold, the bold titles are headings
    // without it, the line larger than its page's text but not the
    // document's stays a paragraph.
    EXPECT_NE(whole.find("\n**Annual Report**\n"), std::string::npos) << whole;
    EXPECT_EQ(whole.find("# **Annual Report"), std::string::npos) << whole;
    EXPECT_NE(whole.find("\n# Methods\n"), std::string::npos) << whole;
    EXPECT_NE(whole.find("\nResults\n"), std::string::npos) << whole;
    EXPECT_NE(whole.find("\n### All figures are kept in the archive.\n"), std::string::npos) << whole;
    for (const std::size_t limit : {std::size_t(1), std::size_t(40), SpillBuffer::default_memory_limit}) {
        SCOPED_TRACE("memory limit " + std::to_string(limit));
        EXPECT_EQ(paged_text(bytes_of(report_pdf(report_pages)), text_options(), limit), whole);
    }
}

// The report with a numbered section title that ends in a "#": Markdown
// writes a heading's text unlike a paragraph's even without bold.
std::vector<std::vector<Shown>> numbered_report_pages() {
    std::vector<std::vector<Shown>> pages = report_pages;
    pages[1][1].text = "2. Methods #";
    return pages;
}

TEST(PdfText, MarkdownDecisionsComeOutAsInTheWholeDocument) {
    const std::vector<std::uint8_t> bytes = bytes_of(report_pdf(numbered_report_pages()));
    const std::string whole = whole_markdown(bytes, markdown_options());
    // Every block is cited; the repeated head keeps its bold as a
    // paragraph; the title becomes a heading, its closing "#" escaped and
    // its number not, as it would be at the start of a paragraph.
    EXPECT_NE(whole.find("<!-- zarn:page=1 node=node:"), std::string::npos) << whole;
    EXPECT_NE(whole.find(" -->\n**Annual Report**\n"), std::string::npos) << whole;
    EXPECT_NE(whole.find(" -->\n# 2. Methods \\#\n"), std::string::npos) << whole;
    EXPECT_NE(whole.find(" -->\nResults\n"), std::string::npos) << whole;
    for (const std::size_t limit : {std::size_t(1), std::size_t(40), SpillBuffer::default_memory_limit}) {
        SCOPED_TRACE("memory limit " + std::to_string(limit));
        EXPECT_EQ(paged_markdown(bytes, markdown_options(), limit), whole);
    }
    // Without the presentation layer nothing is cited.
    core::OpenOptions uncited = markdown_options();
    uncited.presentation = false;
    const std::string plain = whole_markdown(bytes, uncited);
    EXPECT_EQ(plain.find("<!--"), std::string::npos) << plain;
    EXPECT_EQ(paged_markdown(bytes, uncited, 1), plain);
}

TEST(PdfText, RealDocumentsComeOutAsWhole) {
    // An outline with its titles found (pdftex), tables and images
    // (libreoffice), Type 3 fonts, and a soft hyphen's normalisation.
    for (const char* name : {"pdf/tests/data/pdftex.pdf", "pdf/tests/data/libreoffice.pdf",
                             "pdf/tests/data/ghostscript.pdf", "pdf/tests/data/type3.pdf"}) {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> bytes = core::testing::read_source_bytes(name);
        ASSERT_FALSE(bytes.empty());
        for (const Output& output : outputs) {
            SCOPED_TRACE(output.name);
            for (const bool tables : {true, false}) {
                core::OpenOptions options = output.options();
                options.tables = tables;
                const std::string whole = output.whole(bytes, options);
                EXPECT_FALSE(whole.empty());
                EXPECT_EQ(output.paged(bytes, options, 64), whole);
            }
        }
    }
}

TEST(PdfText, PageSelectionsAndLimits) {
    struct Case {
        const char* name;
        std::optional<std::vector<std::uint64_t>> pages;
        std::uint64_t max_pages;
    };
    const Case cases[] = {
        {"the pages after the first", std::vector<std::uint64_t>{1, 2, 3}, 100},
        {"one page between others", std::vector<std::uint64_t>{0, 2}, 100},
        {"the first two pages", std::nullopt, 2},
    };
    const std::vector<std::uint8_t> bytes = bytes_of(report_pdf(report_pages));
    for (const Output& output : outputs) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(output.name) + ": " + c.name);
            core::OpenOptions options = output.options();
            options.pages = c.pages;
            options.max_pages = c.max_pages;
            EXPECT_EQ(output.paged(bytes, options, 1), output.whole(bytes, options));
        }
    }
}

// Two pages of a picture each, then a page of text in a font that is not
// embedded.
std::string pictures_then_text_pdf() {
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

// A page whose font needs a substitute ends the conversion under strict
// fonts; the pages before it, converted already, are not written.
TEST(PdfText, FailingDocumentWritesNothing) {
    testing::TempDir dir;
    const std::string path = dir.write("failing.pdf", pictures_then_text_pdf());
    for (const bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "strict fonts" : "any font");
        core::OpenOptions options = text_options();
        options.strict_fonts = strict;
        auto collector = std::make_shared<core::DiagnosticsCollector>();
        options.diagnostics = collector;
        cli::ExtractArgs args;
        args.files = {path};
        std::string written;
        StringSink sink(written);
        auto extracted =
            extract_one(args, options, collector, core::Format::None, cli::OutputMode::Text, path, &sink);
        if (!strict) {
            ASSERT_TRUE(extracted.ok()) << extracted.error().text();
            EXPECT_EQ(written, "[Image]\n\n\n[Image]\n\n\nSet in a font the file does not hold.\n");
            continue;
        }
        ASSERT_FALSE(extracted.ok());
        EXPECT_NE(extracted.error().text().find("extracting page 2"), std::string::npos) << extracted.error().text();
        EXPECT_EQ(written, "");
    }
}

// The same in Markdown, whose pictures keep their numbers from page to page
// though each page's blocks are gone before the next is converted.
TEST(PdfText, MarkdownOfPicturesAndAFailingDocument) {
    const std::vector<std::uint8_t> bytes = bytes_of(pictures_then_text_pdf());
    const std::string whole = whole_markdown(bytes, markdown_options());
    EXPECT_NE(whole.find("](image-1."), std::string::npos) << whole;
    EXPECT_EQ(paged_markdown(bytes, markdown_options(), 1), whole);

    testing::TempDir dir;
    const std::string path = dir.write("failing.pdf", pictures_then_text_pdf());
    core::OpenOptions options = markdown_options();
    options.strict_fonts = true;
    auto collector = std::make_shared<core::DiagnosticsCollector>();
    options.diagnostics = collector;
    cli::ExtractArgs args;
    args.files = {path};
    std::string written;
    StringSink sink(written);
    auto extracted = extract_one(args, options, collector, core::Format::None, cli::OutputMode::Markdown, path, &sink);
    ASSERT_FALSE(extracted.ok());
    EXPECT_NE(extracted.error().text().find("extracting page 2"), std::string::npos) << extracted.error().text();
    EXPECT_EQ(written, "");
}

}  // namespace
}  // namespace zarn::app
