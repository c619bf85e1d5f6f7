#include "app/src/format/adapters/pdf_backend.h"

#include "app/src/format/extract.h"
#include "app/src/format/open.h"
#include "pdf/src/object/error.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zarn::app {
namespace {

std::string fixture(const std::string& name) { return std::string(ZARN_SOURCE_DIR) + "/pdf/tests/data/" + name; }

core::OpenOptions options_with_password(std::optional<std::string> password) {
    core::OpenOptions options = core::default_open_options();
    options.password = std::move(password);
    return options;
}

OpenedDocument open_fixture(const std::string& name, core::OpenOptions options = core::default_open_options()) {
    auto opened = open_document(fixture(name), std::move(options));
    EXPECT_TRUE(opened.ok()) << opened.error().text();
    return std::move(opened).value();
}

TEST(PdfBackend, AnswersFromTheOpenedDocument) {
    OpenedDocument opened = open_fixture("pdftex.pdf");
    FormatBackend& backend = *opened.backend;
    EXPECT_EQ(backend.format(), core::Format::Pdf);
    EXPECT_EQ(backend.page_count(), 2u);
    EXPECT_FALSE(backend.is_encrypted());
    core::DocumentMetadata metadata = backend.metadata();
    EXPECT_EQ(metadata.title, "pdfTeX fixture");
    EXPECT_EQ(metadata.author, "Tex Writer");
    EXPECT_EQ(metadata.page_count, 2u);
    backend.clear_caches();
    EXPECT_EQ(backend.metadata(), metadata);
}

TEST(PdfBackend, PageOperationsFindThePageThenStop) {
    OpenedDocument opened = open_fixture("ghostscript.pdf");
    FormatBackend& backend = *opened.backend;
    struct Operation {
        const char* noun;
        std::function<core::Error(std::uint64_t)> run;
    };
    const Operation operations[] = {
        {"text", [&](std::uint64_t i) { return std::move(backend.page_text(i)).error(); }},
        {"lines", [&](std::uint64_t i) { return std::move(backend.page_lines(i)).error(); }},
        {"spans", [&](std::uint64_t i) { return std::move(backend.page_spans(i)).error(); }},
        {"tables", [&](std::uint64_t i) { return std::move(backend.page_tables(i)).error(); }},
        {"images", [&](std::uint64_t i) { return std::move(backend.page_images(i)).error(); }},
    };
    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.noun);
        core::Error content = operation.run(1);
        EXPECT_EQ(content.text(), std::string("extracting ") + operation.noun +
                                      " from page 1: PDF page content extraction not yet supported");
        core::Error missing = operation.run(2);
        EXPECT_EQ(missing.text(),
                  "opening page 2: invalid structure: page index 2 out of range (document has 2 pages)");
    }
}

TEST(PdfBackend, ConversionGivesTheMetadataWhenNoPageIsSelected) {
    struct Case {
        const char* name;
        std::function<void(core::OpenOptions&)> set;
        bool presentation;
    };
    const Case cases[] = {
        {"no page allowed", [](core::OpenOptions& o) { o.max_pages = 0; }, true},
        {"selection past the end", [](core::OpenOptions& o) { o.pages = std::vector<std::uint64_t>{2, 7}; }, true},
        {"empty selection without presentation",
         [](core::OpenOptions& o) {
             o.pages = std::vector<std::uint64_t>{};
             o.presentation = false;
         },
         false},
        {"page 1 selected but cut by max_pages",
         [](core::OpenOptions& o) {
             o.pages = std::vector<std::uint64_t>{1};
             o.max_pages = 1;
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::OpenOptions options = core::default_open_options();
        c.set(options);
        auto document = extract_document(open_fixture("libreoffice.pdf", options));
        ASSERT_TRUE(document.ok()) << document.error().text();
        EXPECT_TRUE(document.value().content.empty());
        EXPECT_EQ(document.value().metadata.title, "Fixture report");
        EXPECT_EQ(document.value().metadata.page_count, 2u);
        EXPECT_EQ(document.value().presentation.has_value(), c.presentation);
        if (c.presentation) {
            EXPECT_TRUE(document.value().presentation->pages.empty());
        }
        EXPECT_FALSE(document.value().encrypted);
    }
}

TEST(PdfBackend, ConversionOfASelectedPageFails) {
    struct Case {
        bool tables;
        bool images;
        std::string text;
    };
    const Case cases[] = {
        {true, true, "extracting content from page 1: PDF page content extraction not yet supported"},
        {false, true, "extracting content from page 1: PDF page content extraction not yet supported"},
        {false, false, "extracting text from page 1: PDF page content extraction not yet supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        core::OpenOptions options = core::default_open_options();
        options.pages = std::vector<std::uint64_t>{1};
        options.tables = c.tables;
        options.images = c.images;
        auto document = extract_document(open_fixture("pdftex.pdf", options));
        ASSERT_FALSE(document.ok());
        EXPECT_EQ(document.error().text(), c.text);
    }
}

TEST(PdfBackend, PasswordReachesTheReader) {
    for (const auto& password : {std::optional<std::string>(), std::optional<std::string>("x")}) {
        auto opened = open_document(fixture("encrypted.pdf"), options_with_password(password));
        ASSERT_FALSE(opened.ok());
        const core::Error& error = opened.error();
        EXPECT_EQ(error.message(), "document is encrypted: password required");
        const auto* reason = error.source_as<core::EncryptionRequired>();
        ASSERT_NE(reason, nullptr);
        EXPECT_EQ(reason->reason(), core::EncryptionErrorKind{core::PasswordRequired{}});
        EXPECT_EQ(error.context(),
                  (std::vector<std::string>{"encryption error: invalid password\n  while setting up encryption",
                                            "opening PDF '" + fixture("encrypted.pdf") + "'"}));
    }

    core::OpenOptions options = options_with_password("user-secret");
    options.max_pages = 0;
    OpenedDocument opened = open_fixture("encrypted.pdf", options);
    EXPECT_TRUE(opened.backend->is_encrypted());
    EXPECT_EQ(opened.backend->metadata().title, "Fixture report");
    auto document = extract_document(std::move(opened));
    ASSERT_TRUE(document.ok());
    EXPECT_TRUE(document.value().encrypted);
    // The reader's infos reach the document's warnings through the adapter.
    ASSERT_FALSE(document.value().warnings.empty());
    const core::Warning& last = document.value().warnings.back();
    EXPECT_EQ(last.message, "opened with user password");
    EXPECT_EQ(last.kind, core::WarningKind(core::WarningKindCode::EncryptedDocument));
    EXPECT_EQ(last.level, core::WarningLevel::Info);
}

TEST(PdfOpenError, EncryptionOrSource) {
    core::Error plain = pdf_open_error("opening PDF 'a.pdf'", pdf::PdfError::structure(std::nullopt, "broken"));
    EXPECT_EQ(plain.message(), "opening PDF 'a.pdf'");
    EXPECT_TRUE(plain.context().empty());
    ASSERT_NE(plain.source_as<pdf::PdfError>(), nullptr);
    EXPECT_EQ(plain.text(), "opening PDF 'a.pdf': invalid structure: broken");

    core::Error encrypted = pdf_open_error(
        "opening PDF from bytes", pdf::PdfError::encryption({pdf::UnsupportedVersion{9, 9}}));
    EXPECT_EQ(encrypted.message(), "document is encrypted: unsupported algorithm (V=9 R=9)");
    EXPECT_EQ(encrypted.context(), (std::vector<std::string>{"encryption error: unsupported encryption version V=9, R=9",
                                                             "opening PDF from bytes"}));
}

}  // namespace
}  // namespace zarn::app
