/*
 * Runs the PDF backend on fixture files, through the calls a user of the document would make. The
 * early tests ask an open backend for metadata and page contents; the later ones hand the opened
 * document to extract_document and compare the blocks, the presentation and the warnings under
 * different options. Several compare two runs of the same file, one with an option switched off,
 * to show what the option removes and what it must leave alone. The failing cases check the error
 * text and, where there is one, the typed cause behind it.
 */
#include "app/src/format/adapters/pdf_backend.h"

#include "app/src/format/extract.h"
#include "app/src/format/open.h"
#include "core/src/document/block_text.h"
#include "pdf/src/object/error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace zarn::app {
namespace pdf_backend_test {

// The path starts at the source directory set by the build, so the tests do not depend on the
// directory they are run from.
std::string fixture(const std::string& name) { return std::string(ZARN_SOURCE_DIR) + "/pdf/tests/data/" + name; }

core::OpenOptions options_with_password(std::optional<std::string> password) {
    core::OpenOptions options = core::default_open_options();
    options.password = std::move(password);
    return options;
}

// The options are given at opening, and extract_document later takes just the opened document. An
// option therefore has to be set before this call to have an effect on the extraction.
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
    // The metadata must read the same after the caches are dropped, so a caller may clear them at
    // any point between calls.
    backend.clear_caches();
    EXPECT_EQ(backend.metadata(), metadata);
}

TEST(PdfBackend, PageOperationsReadThePage) {
    OpenedDocument opened = open_fixture("pdftex.pdf");
    FormatBackend& backend = *opened.backend;
    auto text = backend.page_text(1);
    ASSERT_TRUE(text.ok()) << text.error().text();
    EXPECT_EQ(text.value(), "Second page, A5.");
    auto lines = backend.page_lines(0);
    ASSERT_TRUE(lines.ok());
    ASSERT_EQ(lines.value().size(), 2u);
    // A line can be split into several spans, so the texts are joined before the comparison, while
    // font name and style are checked on each span.
    std::string second;
    for (const auto& span : lines.value()[1].spans) {
        second += span.text;
        EXPECT_EQ(span.font_name, "NimbusSanL-Regu");
        EXPECT_FALSE(span.is_bold || span.is_italic);
    }
    EXPECT_EQ(second, "A line in Helvetica.");
    auto spans = backend.page_spans(0);
    ASSERT_TRUE(spans.ok());
    EXPECT_FALSE(spans.value().empty());
    // Two lines of text make no table; images are not looked for yet.
    auto tables = backend.page_tables(0);
    auto images = backend.page_images(0);
    ASSERT_TRUE(tables.ok() && images.ok());
    EXPECT_TRUE(tables.value().empty());
    EXPECT_TRUE(images.value().empty());

    // The five calls return different result types. Wrapping each in a function that gives back
    // just the error lets one loop check that they report a bad page in the same words.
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
        // Pages count from 0, so 2 is the first index past the end of a file with two pages.
        EXPECT_EQ(operation.run(2).text(),
                  "opening page 2: invalid structure: page index 2 out of range (document has 2 pages)");
    }
}

// Selecting nothing is not an error as long as the selection does not point past the end of the
// file. The document comes back without content, but its title and its full page count of 2 are
// still there.
TEST(PdfBackend, ConversionGivesTheMetadataWhenNoPageIsSelected) {
    struct Case {
        const char* name;
        std::function<void(core::OpenOptions&)> set;
        bool presentation;
    };
    const Case cases[] = {
        {"no page allowed", [](core::OpenOptions& o) { o.max_pages = 0; }, true},
        {"empty selection without presentation",
         [](core::OpenOptions& o) {
             // An empty list selects no page, unlike an unset option, which selects them all.
             o.pages = std::vector<std::uint64_t>{};
             o.presentation = false;
         },
         false},
        {"page 1 selected but cut by max_pages",
         [](core::OpenOptions& o) {
             // The limit counts pages from the start of the file, not pages of the selection. With
             // a limit of 1 only index 0 is left, so the selected index 1 drops out although it
             // exists.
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
        // The presentation exists because it was asked for, but it has no page entries, as no page
        // was converted.
        if (c.presentation) {
            EXPECT_TRUE(document.value().presentation->pages.empty());
        }
        EXPECT_FALSE(document.value().encrypted);
    }
}

// A selection naming only pages the file does not have would give empty
// output with success; it fails, naming the first selected page.
TEST(PdfBackend, SelectionPastTheEndFails) {
    // The selection counts from 0 and the message from 1, so index 2 is reported as page 3. With
    // {2, 7} the message names the first entry.
    const struct {
        std::vector<std::uint64_t> pages;
        std::string error;
    } cases[] = {
        {{2, 7}, "page 3 out of range: the document has 2 pages"},
        {{5}, "page 6 out of range: the document has 2 pages"},
    };
    for (const auto& c : cases) {
        core::OpenOptions options = core::default_open_options();
        options.pages = c.pages;
        auto document = extract_document(open_fixture("libreoffice.pdf", options));
        ASSERT_FALSE(document.ok());
        EXPECT_EQ(document.error().text(), c.error);
    }
    // A selection that reaches one page of the file is read as before.
    core::OpenOptions options = core::default_open_options();
    // Index 1 exists and 7 does not. One page that can be read is enough, and the other is no
    // reason to fail.
    options.pages = std::vector<std::uint64_t>{1, 7};
    EXPECT_TRUE(extract_document(open_fixture("libreoffice.pdf", options)).ok());
}

// A file whose page tree gives no page has nothing to extract: an error, not
// empty output with success.
TEST(PdfBackend, DocumentWithoutPagesFails) {
    // The text has no xref table and no startxref line, yet opening it must succeed. The error
    // about missing pages belongs to the extraction that follows.
    const std::string text =
        "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
        "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
    auto opened = detect_and_open_bytes(std::vector<std::uint8_t>(text.begin(), text.end()),
                                        core::default_open_options());
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    auto document = extract_document(std::move(opened).value());
    ASSERT_FALSE(document.ok());
    EXPECT_EQ(document.error().text(), "no pages found in the document");
}

// The text of each block, with "|" for a page break.
std::vector<std::string> block_texts(const core::Document& document) {
    std::vector<std::string> texts;
    // The text function works on a run of blocks, so each block is passed as a run of one to keep
    // the texts apart.
    for (const auto& block : document.content)
        texts.push_back(std::holds_alternative<core::PageBreakBlock>(block.value) ? "|" : core::block_text(std::span<const core::Block>(&block, 1)));
    return texts;
}

TEST(PdfBackend, ConversionFollowsTheSelectionWithBreaksBetweenPages) {
    struct Case {
        const char* name;
        std::function<void(core::OpenOptions&)> set;
        std::vector<std::string> texts;
    };
    // An empty expected text means that the block must be there but its text is not compared. The
    // number of blocks and the place of the page break are checked in each case, and a page
    // selected alone brings no break with it.
    const Case cases[] = {
        {"both pages", [](core::OpenOptions&) {}, {"", "", "|", "Second page, A5."}},
        {"second page only", [](core::OpenOptions& o) { o.pages = std::vector<std::uint64_t>{1}; },
         {"Second page, A5."}},
        {"first page only, text pass",
         [](core::OpenOptions& o) {
             o.pages = std::vector<std::uint64_t>{0};
             o.tables = false;
             o.images = false;
         },
         {"", ""}},
        {"tables off, images on", [](core::OpenOptions& o) { o.tables = false; }, {"", "", "|", "Second page, A5."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::OpenOptions options = core::default_open_options();
        c.set(options);
        auto document = extract_document(open_fixture("pdftex.pdf", options));
        ASSERT_TRUE(document.ok()) << document.error().text();
        std::vector<std::string> texts = block_texts(document.value());
        ASSERT_EQ(texts.size(), c.texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // The count was checked before the loop, so both lists can be read at the same index.
            if (!c.texts[i].empty()) {
                EXPECT_EQ(texts[i], c.texts[i]);
            }
        }
    }
}

TEST(PdfBackend, ConversionRecordsPageGeometryUnderPresentation) {
    core::OpenOptions options = core::default_open_options();
    auto document = extract_document(open_fixture("pdftex.pdf", options));
    ASSERT_TRUE(document.ok());
    ASSERT_TRUE(document.value().presentation.has_value());
    const core::Presentation& presentation = *document.value().presentation;
    ASSERT_EQ(presentation.pages.size(), 2u);
    // Width and height come out in points: 612 by 792 is US Letter.
    EXPECT_EQ(presentation.pages[0], (core::PageDef{0, 612, 792, 0, 0, 0}));
    EXPECT_EQ(presentation.pages[1].index, 1u);
    EXPECT_EQ(presentation.pages[1], (core::PageDef{1, 420, 595, 0, 0, 0}));  // A5 as pdfTeX rounds it
    EXPECT_FALSE(presentation.raw_spans.empty());
    EXPECT_GT(presentation.text_styling.size(), 0u);
    // Every text inline sits on its page with a box.
    EXPECT_EQ(presentation.geometry.count(), presentation.text_styling.size());

    // The second run turns the overlays off and must give the same block texts. What is recorded
    // beside the content may not change the content itself.
    options.presentation = false;
    options.relationships = false;
    options.interactions = false;
    auto plain = extract_document(open_fixture("pdftex.pdf", options));
    ASSERT_TRUE(plain.ok());
    EXPECT_FALSE(plain.value().presentation.has_value());
    EXPECT_EQ(block_texts(plain.value()), block_texts(document.value()));
}

// Outputs that cite blocks turn the inline overlays off: the blocks keep
// their identifiers, pages and boxes (a table's or an image's), so Markdown,
// JSON Lines and the tables read the same, while no text run has an entry of
// its own.
TEST(PdfBackend, WithoutInlineOverlaysOnlyBlocksHaveEntries) {
    auto full = extract_document(open_fixture("pdftex.pdf"));
    ASSERT_TRUE(full.ok()) << full.error().text();
    core::OpenOptions options = core::default_open_options();
    options.inline_overlays = false;
    auto blocks_only = extract_document(open_fixture("pdftex.pdf", options));
    ASSERT_TRUE(blocks_only.ok()) << blocks_only.error().text();

    // Both runs left the presentation option at its default, which turns it on, so it can be read
    // here directly.
    const core::Presentation& all = *full.value().presentation;
    const core::Presentation& some = *blocks_only.value().presentation;
    EXPECT_EQ(some.text_styling.size(), 0u);
    EXPECT_GT(all.text_styling.size(), 0u);
    EXPECT_EQ(some.pages, all.pages);
    ASSERT_EQ(blocks_only.value().content.size(), full.value().content.size());
    std::size_t pages = 0;
    std::size_t boxes = 0;
    for (std::size_t i = 0; i < full.value().content.size(); ++i) {
        // Entries are looked up by block identifier, so the two runs can be compared only if they
        // number their blocks alike. Numbering that depended on the overlays would break this.
        const core::NodeId id = core::block_id(full.value().content[i]);
        ASSERT_EQ(core::block_id(blocks_only.value().content[i]), id);
        // Whether an entry exists is compared first and stops the test on a difference. The lines
        // below can then read the entry of the full run without a check for null.
        ASSERT_EQ(some.page_assignments.get(id) != nullptr, all.page_assignments.get(id) != nullptr);
        if (const std::uint64_t* page = some.page_assignments.get(id)) {
            EXPECT_EQ(*page, *all.page_assignments.get(id));
            ++pages;
        }
        ASSERT_EQ(some.geometry.get(id) != nullptr, all.geometry.get(id) != nullptr);
        if (const core::BoundingBox* box = some.geometry.get(id)) {
            EXPECT_EQ(*box, *all.geometry.get(id));
            ++boxes;
        }
    }
    // No entry beyond the blocks'.
    EXPECT_GT(pages, 0u);
    // The loop counted the entries that belong to blocks. If the totals are equal, nothing else is
    // recorded; one entry left over from a text run would make the total larger. The full run must
    // have more boxes than that, or the comparison would show nothing.
    EXPECT_EQ(some.page_assignments.count(), pages);
    EXPECT_EQ(some.geometry.count(), boxes);
    EXPECT_GT(all.geometry.count(), boxes);
    EXPECT_EQ(block_texts(blocks_only.value()), block_texts(full.value()));
}

// Reports that read only the raw spans turn off the text content and the
// glyph lists: the spans keep their text, fonts and boxes.
TEST(PdfBackend, RawSpansWithoutTextContentOrGlyphLists) {
    auto full = extract_document(open_fixture("libreoffice.pdf"));
    ASSERT_TRUE(full.ok()) << full.error().text();
    core::OpenOptions options = core::default_open_options();
    options.text_content = false;
    options.glyph_lists = false;
    auto lean = extract_document(open_fixture("libreoffice.pdf", options));
    ASSERT_TRUE(lean.ok()) << lean.error().text();

    const std::vector<std::string> texts = block_texts(lean.value());
    // Blocks may still be there, but apart from page breaks they must have no text.
    EXPECT_TRUE(std::all_of(texts.begin(), texts.end(), [](const std::string& t) { return t.empty() || t == "|"; }))
        << ::testing::PrintToString(texts);
    const std::vector<core::RawSpan>& spans = lean.value().presentation->raw_spans;
    const std::vector<core::RawSpan>& expected = full.value().presentation->raw_spans;
    // Equal sizes are required before the loop reads both lists at one index, and the check for an
    // empty list keeps the loop from passing without comparing anything.
    ASSERT_EQ(spans.size(), expected.size());
    ASSERT_FALSE(spans.empty());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(spans[i].text, expected[i].text);
        EXPECT_EQ(spans[i].font_id, expected[i].font_id);
        EXPECT_EQ(spans[i].font_resolution, expected[i].font_resolution);
        EXPECT_EQ(spans[i].bbox, expected[i].bbox);
        EXPECT_TRUE(spans[i].glyphs.empty());
        // The full run must have glyphs for the same span; otherwise an empty list in the lean run
        // would not prove that the option did it.
        EXPECT_FALSE(expected[i].glyphs.empty());
    }
}

// Both files are read with the same strict option. The first must pass, which shows that the
// option by itself does not stop an extraction; the second needs a fallback for Helvetica and must
// fail.
TEST(PdfBackend, StrictFontsStopsAtTheFirstSubstitutedFont) {
    core::OpenOptions options = core::default_open_options();
    options.strict_fonts = true;
    auto embedded = extract_document(open_fixture("libreoffice.pdf", options));
    EXPECT_TRUE(embedded.ok()) << embedded.error().text();

    auto substituted = extract_document(open_fixture("ghostscript.pdf", options));
    ASSERT_FALSE(substituted.ok());
    const core::Error& error = substituted.error();
    // The message and the context are kept apart: the message names the font, and the step that
    // was running is added as context. The typed cause gives the font name without taking the
    // message apart.
    EXPECT_EQ(error.message(), "strict_fonts: font 'Helvetica' requires fallback (NameRouted)");
    EXPECT_EQ(error.context(), std::vector<std::string>{"extracting page 0"});
    const auto* source = error.source_as<core::FontFallbackRequired>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->requested(), "Helvetica");
}

TEST(PdfBackend, PasswordReachesTheReader) {
    struct Case {
        std::optional<std::string> password;
        std::string text;
        core::EncryptionErrorKind reason;
    };
    // No password and a wrong one are told apart in both the text and the typed reason, while both
    // are classified as encryption errors. A caller can therefore ask for a password in one case
    // and report a wrong one in the other.
    const Case cases[] = {
        {std::nullopt, "the document is encrypted; give its password with --password", {core::PasswordRequired{}}},
        {"x", "the password does not open the document", {core::WrongPassword{}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password.value_or("(none)"));
        auto opened = open_document(fixture("encrypted.pdf"), options_with_password(c.password));
        ASSERT_FALSE(opened.ok());
        const core::Error& error = opened.error();
        EXPECT_EQ(error.text(), c.text);
        const auto* reason = error.source_as<core::EncryptionRequired>();
        ASSERT_NE(reason, nullptr);
        EXPECT_EQ(reason->reason(), c.reason);
        EXPECT_EQ(core::classified_kind(error), core::ErrorKind::Encryption);
    }

    core::OpenOptions options = options_with_password("user-secret");
    // With no page converted, the encrypted flag and the warning checked below come from opening
    // the file, not from reading a page.
    options.max_pages = 0;
    OpenedDocument opened = open_fixture("encrypted.pdf", options);
    // The backend is questioned before the extraction, because the opened document is moved into
    // it and can't be used afterwards.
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

// An ordinary failure keeps the given text as its message and the PDF error as its cause, and the
// full text joins the two with a colon. For an encryption failure the given text is dropped and
// the message says what is wrong with the encryption.
TEST(PdfOpenError, EncryptionOrSource) {
    core::Error plain = pdf_open_error("opening PDF", pdf::PdfError::structure(std::nullopt, "broken"));
    EXPECT_EQ(plain.message(), "opening PDF");
    EXPECT_TRUE(plain.context().empty());
    ASSERT_NE(plain.source_as<pdf::PdfError>(), nullptr);
    EXPECT_EQ(plain.text(), "opening PDF: invalid structure: broken");

    // An encryption the reader cannot handle is no matter of a password.
    core::Error encrypted = pdf_open_error("opening PDF", pdf::PdfError::encryption({pdf::UnsupportedVersion{9, 9}}));
    EXPECT_EQ(encrypted.text(),
              "the document is encrypted in a way zarn cannot read (unsupported encryption version V=9, R=9)");
    ASSERT_NE(encrypted.source_as<core::EncryptionRequired>(), nullptr);
    // The version and revision travel on in the reason as one text, V=9 R=9, so they reach a
    // caller who never looks at the PDF error.
    EXPECT_EQ(encrypted.source_as<core::EncryptionRequired>()->reason(),
              (core::EncryptionErrorKind{core::UnsupportedAlgorithm{"V=9 R=9"}}));
}

}  // namespace pdf_backend_test
}  // namespace zarn::app
