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
#include "app/tests/format/temp_dir.h"
#include "core/tests/source_files.h"

#include "app/tests/driver/paged_pdf_fixtures.h"
#include "app/tests/driver/whole_document_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace zarn::app {
namespace pdf_text_test {

using testing::bytes_of;
using testing::open_pdf;
using testing::page_selection_cases;
using testing::PageSelectionCase;
using testing::pictures_then_text_pdf;
using testing::report_pages;
using testing::report_pdf;
using testing::Shown;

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
    const std::vector<std::uint8_t> bytes = bytes_of(report_pdf(report_pages));
    for (const Output& output : outputs) {
        for (const PageSelectionCase& c : page_selection_cases) {
            SCOPED_TRACE(std::string(output.name) + ": " + c.name);
            core::OpenOptions options = output.options();
            options.pages = c.pages;
            options.max_pages = c.max_pages;
            EXPECT_EQ(output.paged(bytes, options, 1), output.whole(bytes, options));
        }
    }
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

}  // namespace pdf_text_test
}  // namespace zarn::app
