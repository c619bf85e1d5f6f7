/*
 * Runs a small DOCX package, built in memory, through the backend in two ways: opened directly and
 * asked page by page, and through detect_and_open_bytes and extract_document to a finished
 * document. The whole document counts as one page with index 0; queries for another index fail,
 * and a selection without it gives the metadata alone. The package lacks its styles part, and the
 * resulting warning is followed to the sink in one test and to the document in another.
 */
#include "app/src/format/adapters/docx_backend.h"

#include "app/src/format/extract.h"
#include "app/src/format/open.h"
#include "docx/tests/docx_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zarn::app {
namespace docx_backend_test {

using docx::testing::MiniDocx;

// A heading by outline level, a linked run, a table, an image part and a
// styles relationship whose part is missing.
std::vector<std::uint8_t> sample_bytes() {
    // The outline level makes the first paragraph a heading without any style, which the package
    // could not supply. The preserved space after "See" is what keeps the page text at "See here"
    // once the linked run follows.
    const std::string body =
        "<w:p><w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr><w:r><w:t>Title</w:t></w:r></w:p>"
        "<w:p><w:r><w:t xml:space=\"preserve\">See </w:t></w:r>"
        "<w:hyperlink r:id=\"rId2\"><w:r><w:t>here</w:t></w:r></w:hyperlink></w:p>"
        "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>A</w:t></w:r></w:p></w:tc>"
        "<w:tc><w:p><w:r><w:t>B</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
    // The styles relationship points at a part that is never added, which causes the
    // DocxMissingStyles warning. The hyperlink relationship is written out by hand because it
    // needs TargetMode External, and its rId2 has to match the id in the body. The image part
    // holds the four letters "data", which are no known image format.
    auto bytes =
        MiniDocx::with_document(docx::testing::document_xml(body))
            .main_relationships(docx::testing::office_relationship("rId1", "styles", "styles.xml") +
                                "<Relationship Id=\"rId2\" Type=\"" +
                                std::string(docx::testing::office_relationships) +
                                "hyperlink\" Target=\"https://example.org/\" TargetMode=\"External\"/>" +
                                docx::testing::office_relationship("rId3", "image", "media/i.bin"))
            .add("word/media/i.bin", "data")
            .bytes();
    return *bytes;
}

// Names the format itself, so detection plays no part. A null sink is allowed, for tests that do
// not look at warnings.
std::unique_ptr<FormatBackend> open_sample(std::shared_ptr<core::DiagnosticsSink> sink) {
    core::OpenOptions options = core::default_open_options();
    options.diagnostics = std::move(sink);
    auto backend = open_format_bytes(core::Format::Docx, sample_bytes(), options);
    EXPECT_TRUE(backend.ok()) << backend.error().text();
    return std::move(backend).value();
}

// The small package names no content type for its main part, so the format
// is given.
core::Document extract_sample(core::OpenOptions options) {
    options.format = core::Format::Docx;
    auto opened = detect_and_open_bytes(sample_bytes(), std::move(options));
    EXPECT_TRUE(opened.ok()) << opened.error().text();
    auto document = extract_document(std::move(opened).value());
    EXPECT_TRUE(document.ok()) << document.error().text();
    return std::move(document).value();
}

TEST(DocxBackend, AnswersForItsOneLogicalPage) {
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    std::unique_ptr<FormatBackend> backend = open_sample(sink);
    // Taken before the first page query, so the one warning can only come from opening.
    std::vector<core::Warning> warnings = sink->take_warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(core::warning_kind_name(warnings[0].kind), "DocxMissingStyles");
    EXPECT_EQ(backend->page_count(), 1u);
    EXPECT_FALSE(backend->is_encrypted());
    EXPECT_EQ(backend->format(), core::Format::Docx);
    EXPECT_EQ(backend->metadata().page_count, 1u);

    // Blocks are joined by newlines and the cells of a row by a tab. That makes three lines, the
    // heading, the paragraph and the table row, and five spans, one for each run: "Title", "See ",
    // "here", "A" and "B".
    EXPECT_EQ(backend->page_text(0).value(), "Title\nSee here\nA\tB");
    EXPECT_EQ(backend->page_lines(0).value().size(), 3u);
    EXPECT_EQ(backend->page_spans(0).value().size(), 5u);
    ASSERT_EQ(backend->page_tables(0).value().size(), 1u);
    EXPECT_EQ(backend->page_tables(0).value()[0].num_columns, 2u);
    ASSERT_EQ(backend->page_images(0).value().size(), 1u);
    EXPECT_EQ(backend->page_images(0).value()[0].data, (std::vector<std::uint8_t>{'d', 'a', 't', 'a'}));
}

TEST(DocxBackend, OtherPagesAreOutOfRange) {
    std::unique_ptr<FormatBackend> backend = open_sample(nullptr);
    // Each function reduces its operation to the error and adds the operation's name as context,
    // so results of different types fit one array. They call error() without checking, so they are
    // only for an index that fails.
    const std::function<core::Error(std::uint64_t)> operations[] = {
        [&](std::uint64_t i) { return backend->page_text(i).error().with_context("text"); },
        [&](std::uint64_t i) { return backend->page_lines(i).error().with_context("lines"); },
        [&](std::uint64_t i) { return backend->page_spans(i).error().with_context("spans"); },
        [&](std::uint64_t i) { return backend->page_tables(i).error().with_context("tables"); },
        [&](std::uint64_t i) { return backend->page_images(i).error().with_context("images"); },
    };
    for (const auto& operation : operations) {
        core::Error error = operation(1);
        SCOPED_TRACE(error.context().front());
        // The name added above is found in context(), so message() is still the backend's own. The
        // reason for the failure sits one level down, as its source.
        EXPECT_EQ(error.message(), "opening page 1");
        ASSERT_NE(error.source(), nullptr);
        EXPECT_EQ(error.source()->text(), "page 1 out of range (DOCX has 1 logical page)");
    }
}

TEST(DocxBackend, OpeningFailsUnderTheReadersMessage) {
    // Two bytes are too few for a ZIP archive, so opening fails at the package. Only the start of
    // the text is compared, up to the point where the package layer's own wording begins.
    auto backend = open_format_bytes(core::Format::Docx, {'P', 'K'}, core::default_open_options());
    ASSERT_FALSE(backend.ok());
    EXPECT_TRUE(backend.error().text().starts_with(
        "opening DOCX: parsing DOCX document: opening OPC package: "))
        << backend.error().text();
}

TEST(DocxBackend, ExtractionThroughThePipeline) {
    core::Document document = extract_sample(core::default_open_options());
    ASSERT_EQ(document.content.size(), 3u);
    EXPECT_TRUE(std::get_if<core::HeadingBlock>(&document.content[0].value));
    EXPECT_TRUE(std::get_if<core::ParagraphBlock>(&document.content[1].value));
    EXPECT_TRUE(std::get_if<core::TableBlock>(&document.content[2].value));
    EXPECT_EQ(document.metadata.page_count, 1u);
    ASSERT_TRUE(document.relationships);
    EXPECT_EQ(document.relationships->hyperlinks, std::vector<std::string>{"https://example.org/"});
    // No run places the image part, and it is listed all the same.
    ASSERT_EQ(document.images.size(), 1u);
    EXPECT_EQ(document.images[0].data, (std::vector<std::uint8_t>{'d', 'a', 't', 'a'}));
    // The bytes match no image format, so they are passed on as they are and marked Raw.
    EXPECT_EQ(document.images[0].filter, core::ImageFormat::Raw);
    // This test sets no sink of its own, and the warning from opening arrives in the document's
    // list instead.
    ASSERT_EQ(document.warnings.size(), 1u);
    EXPECT_EQ(core::warning_kind_name(document.warnings[0].kind), "DocxMissingStyles");
}

TEST(DocxBackend, OptionsShapeTheDocument) {
    struct Case {
        const char* name;
        // Counted from 0, so "page 1" in the case names is index 0 here.
        std::optional<std::vector<std::uint64_t>> pages;
        // Value for both the presentation and the relationships option.
        bool parts;
        std::size_t blocks;
        bool relationships;
    };
    const Case cases[] = {
        {"page 1 converts the whole document", std::vector<std::uint64_t>{0}, true, 3, true},
        {"page 2 gives the metadata alone", std::vector<std::uint64_t>{1}, true, 0, false},
        {"an empty selection gives the metadata alone", std::vector<std::uint64_t>{}, true, 0, false},
        {"parts switched off", std::nullopt, false, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::OpenOptions options = core::default_open_options();
        options.pages = c.pages;
        options.presentation = c.parts;
        options.relationships = c.parts;
        // The backend was opened with default options, so only the options given to the conversion
        // can shape the result. The temporary backend is gone after this statement, and the
        // document is used without it.
        auto converted = std::move(*open_sample(nullptr)).into_document(options);
        ASSERT_TRUE(converted.ok()) << converted.error().text();
        const core::Document& document = converted.value();
        EXPECT_EQ(document.content.size(), c.blocks);
        EXPECT_EQ(bool(document.relationships), c.relationships);
        // Holds for each case, since the page count is there even when the selection leaves no
        // content.
        EXPECT_EQ(document.metadata.page_count, 1u);
    }
}

}  // namespace docx_backend_test
}  // namespace zarn::app
