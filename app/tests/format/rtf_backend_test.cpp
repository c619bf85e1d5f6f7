/*
 * Checks RTF input at two depths. Some tests open bytes straight into a FormatBackend and query
 * its single page; the others send bytes through format detection and extraction and look at the
 * finished document. Most share one sample, so a change to it shifts the expected counts, texts
 * and warnings in several tests.
 */
#include "app/src/format/adapters/rtf_backend.h"

#include "app/src/format/extract.h"
#include "app/src/format/open.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::app {
namespace rtf_backend_test {

// The iterator pair picks the vector's range constructor, which copies each char into a
// std::uint8_t.
std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// The title feeds the metadata and the \generator group causes the one warning. The body then
// gives a paragraph, a row of two cells, a linked paragraph and a picture, in the order the
// extraction test expects. The doubled backslashes are C++ escapes for single RTF ones.
constexpr std::string_view sample =
    "{\\rtf1{\\info{\\title Report}}{\\*\\generator X;}Intro {\\b bold}\\par"
    "\\trowd A\\cell B\\cell\\row\\pard "
    "{\\field{\\*\\fldinst HYPERLINK \"https://example.org/\"}{\\fldrslt link}}\\par"
    "{\\pict\\pngblip\\picw1\\pich1 89504e47}}";

// Names the format outright, so detection plays no part. The sink is shared: a caller that keeps
// its own pointer can read the warnings after opening.
std::unique_ptr<FormatBackend> open_bytes(std::string_view text, std::shared_ptr<core::DiagnosticsSink> sink) {
    core::OpenOptions options = core::default_open_options();
    options.diagnostics = std::move(sink);
    auto backend = open_format_bytes(core::Format::Rtf, bytes_of(text), options);
    EXPECT_TRUE(backend.ok());
    return std::move(backend).value();
}

// Unlike open_bytes, this leaves the format to be detected from the bytes. The opened document is
// moved into the extraction, so it serves for one call.
core::Document extract_bytes(std::string_view text, core::OpenOptions options) {
    auto opened = detect_and_open_bytes(bytes_of(text), std::move(options));
    EXPECT_TRUE(opened.ok());
    auto document = extract_document(std::move(opened).value());
    EXPECT_TRUE(document.ok());
    return std::move(document).value();
}

TEST(RtfBackend, AnswersForItsOneLogicalPage) {
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    std::unique_ptr<FormatBackend> backend = open_bytes(sample, sink);
    // Read before any page is queried, so the warning can only come from opening.
    EXPECT_EQ(sink->take_warnings(),
              std::vector<core::Warning>{core::new_warning("RtfParse", "skipping unknown \\* destination: \\generator")});
    EXPECT_EQ(backend->page_count(), 1u);
    EXPECT_FALSE(backend->is_encrypted());
    EXPECT_EQ(backend->format(), core::Format::Rtf);
    EXPECT_EQ(backend->metadata().title, "Report");
    EXPECT_EQ(backend->metadata().page_count, 1u);

    // The cell texts A and B are absent here and show up through page_tables instead. The two
    // lines hold three spans, because the bold run splits the first line: "Intro ", "bold" and
    // "link".
    EXPECT_EQ(backend->page_text(0).value(), "Intro bold\nlink");
    EXPECT_EQ(backend->page_lines(0).value().size(), 2u);
    EXPECT_EQ(backend->page_spans(0).value().size(), 3u);
    ASSERT_EQ(backend->page_tables(0).value().size(), 1u);
    EXPECT_EQ(backend->page_tables(0).value()[0].num_columns, 2u);
    EXPECT_EQ(backend->page_images(0).value().size(), 1u);
}

TEST(RtfBackend, OtherPagesAreOutOfRange) {
    std::unique_ptr<FormatBackend> backend = open_bytes("{\\rtf1 x}", nullptr);
    // The five operations return different result types, so each lambda reduces its own to a
    // core::Error. The added context labels the operation for the trace below, and message() still
    // gives the backend's own "opening page 1".
    const std::function<core::Error(std::uint64_t)> operations[] = {
        [&](std::uint64_t i) { return backend->page_text(i).error().with_context("text"); },
        [&](std::uint64_t i) { return backend->page_lines(i).error().with_context("lines"); },
        [&](std::uint64_t i) { return backend->page_spans(i).error().with_context("spans"); },
        [&](std::uint64_t i) { return backend->page_tables(i).error().with_context("tables"); },
        [&](std::uint64_t i) { return backend->page_images(i).error().with_context("images"); },
    };
    for (const auto& operation : operations) {
        // Page 0 is the only page, so 1 is the first index out of range.
        core::Error error = operation(1);
        SCOPED_TRACE(error.context().front());
        EXPECT_EQ(error.message(), "opening page 1");
        // Must be an ASSERT, as the next line dereferences the source.
        ASSERT_NE(error.source(), nullptr);
        EXPECT_EQ(error.source()->text(), "page 1 out of range (RTF has 1 logical page)");
    }
}

TEST(RtfBackend, ExtractionThroughThePipeline) {
    core::Document document = extract_bytes(sample, core::default_open_options());
    ASSERT_EQ(document.content.size(), 4u);
    // std::get_if gives null for any other block kind, so these four lines fix both the kinds and
    // their order.
    EXPECT_TRUE(std::get_if<core::ParagraphBlock>(&document.content[0].value));
    EXPECT_TRUE(std::get_if<core::TableBlock>(&document.content[1].value));
    EXPECT_TRUE(std::get_if<core::ParagraphBlock>(&document.content[2].value));
    EXPECT_TRUE(std::get_if<core::ImageBlock>(&document.content[3].value));
    EXPECT_EQ(document.metadata.title, "Report");
    ASSERT_TRUE(document.relationships);
    EXPECT_EQ(document.relationships->hyperlinks, std::vector<std::string>{"https://example.org/"});
    // The reader's warning is reported once, when the document was opened.
    ASSERT_EQ(document.warnings.size(), 1u);
    EXPECT_EQ(document.warnings[0].message, "skipping unknown \\* destination: \\generator");
}

TEST(RtfBackend, OptionsShapeTheDocument) {
    core::OpenOptions no_page = core::default_open_options();
    // An empty list is not the same as no list: it selects no page, so only the metadata remains,
    // while the default options convert all four blocks.
    no_page.pages = std::vector<std::uint64_t>{};
    core::Document metadata_only = extract_bytes(sample, no_page);
    EXPECT_TRUE(metadata_only.content.empty());
    EXPECT_EQ(metadata_only.metadata.title, "Report");

    core::OpenOptions stripped = core::default_open_options();
    stripped.presentation = false;
    stripped.relationships = false;
    core::Document document = extract_bytes(sample, stripped);
    // Switching off the two layers leaves the content whole, the linked paragraph included.
    EXPECT_EQ(document.content.size(), 4u);
    EXPECT_FALSE(document.presentation);
    EXPECT_FALSE(document.relationships);
}

}  // namespace rtf_backend_test
}  // namespace zarn::app
