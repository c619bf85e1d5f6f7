/*
 * Drives open_single_page with a toy reader whose document is simply its input bytes as text, so
 * what the backend answers can be traced to the string a test gave. Opening passes the bytes and a
 * sink to the reader, page queries are then answered from the document the backend holds, and
 * into_document hands that document to the reader's convert. The tests check what opening reports,
 * the context put on failures, the page range and the state left after conversion.
 */
#include "app/src/format/adapters/single_page_backend.h"

#include "core/src/document/builders.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::app {
namespace single_page_backend_test {

// A one-page reader over text whose operations fail on request: "!open"
// cannot be opened, "!page" opens but its text and spans cannot be read.
struct ToyDocument {
    std::string text;
};

// The reader is a set of static functions over its Document type and keeps no state, so two
// backends opened on the same text behave alike.
struct ToyReader {
    using Document = ToyDocument;

    // The refusal comes before the warning, so a failed open leaves the sink empty and a
    // successful one reports exactly one warning.
    static core::Result<ToyDocument> open(std::span<const std::uint8_t> bytes, core::DiagnosticsSink& sink) {
        std::string text(bytes.begin(), bytes.end());
        if (text == "!open")
            return core::Error("not a toy");
        sink.warning(core::new_warning("Toy", "opened"));
        return ToyDocument{text};
    }
    // Text and spans return a Result while lines, tables and images return plain vectors, so the
    // backend has to wrap both shapes into the Result that its own page operations give.
    static core::Result<std::string> text(const ToyDocument& document) {
        if (document.text == "!page")
            return core::Error("unreadable text");
        return document.text;
    }
    static std::vector<core::TextLine> lines(const ToyDocument&) { return {}; }
    static core::Result<std::vector<core::TextSpan>> spans(const ToyDocument& document) {
        if (document.text == "!page")
            return core::Error("unreadable spans");
        return std::vector<core::TextSpan>{};
    }
    static std::vector<core::PageTable> tables(const ToyDocument&) { return {}; }
    static std::vector<core::PageImage> images(const ToyDocument&) { return {}; }
    static core::DocumentMetadata metadata(const ToyDocument&) { return core::metadata_with_page_count(1); }
    // Takes the document by value, so the backend can move its own in. The one paragraph makes the
    // content size 1, which the conversion test counts.
    static core::Result<core::Document> convert(ToyDocument document, const core::OpenOptions&) {
        core::Document converted = core::new_document();
        ZARN_TRY_ASSIGN(auto paragraph, core::paragraph_from_text(converted, document.text));
        converted.content.push_back(std::move(paragraph));
        return converted;
    }
};

// The braces pick the iterator-pair constructor, since iterators cannot become std::uint8_t
// elements.
std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// For texts that open; a test of a refused open calls open_single_page itself. The format is given
// here because the toy reader names none.
std::unique_ptr<FormatBackend> open_toy(std::string_view text, std::shared_ptr<core::DiagnosticsSink> sink = nullptr) {
    core::OpenOptions options = core::default_open_options();
    options.diagnostics = std::move(sink);
    auto backend = open_single_page<ToyReader>(bytes_of(text), core::Format::Docx, options, "opening DOCX 'a.docx'");
    EXPECT_TRUE(backend.ok()) << backend.error().text();
    return std::move(backend).value();
}

TEST(SinglePageBackend, OpensWithTheSinkAndAnswersAsTheRequestedFormat) {
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    std::unique_ptr<FormatBackend> backend = open_toy("words", sink);
    EXPECT_EQ(sink->take_warnings(), std::vector<core::Warning>{core::new_warning("Toy", "opened")});
    EXPECT_EQ(backend->format(), core::Format::Docx);
    EXPECT_EQ(backend->page_count(), 1u);
    EXPECT_FALSE(backend->is_encrypted());
    EXPECT_EQ(backend->page_text(0).value(), "words");
    // Without a sink the reader's warnings go nowhere.
    EXPECT_EQ(open_toy("words")->page_text(0).value(), "words");
}

TEST(SinglePageBackend, ReaderFailuresCarryTheirContext) {
    core::OpenOptions options = core::default_open_options();
    auto refused = open_single_page<ToyReader>(bytes_of("!open"), core::Format::Docx, options, "opening DOCX 'a.docx'");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text(), "opening DOCX 'a.docx': not a toy");

    // Only "!open" is refused, so this opens and the failures below come from the page operations.
    std::unique_ptr<FormatBackend> backend = open_toy("!page");
    struct Case {
        std::string name;
        // Gives success or an error but no value, as the operations return different types.
        std::function<core::Result<void>(std::uint64_t)> operation;
        std::uint64_t index;
        std::string error;  // empty: the operation succeeds
    };
    // Binds a call to the backend and drops its value, so that text, spans, lines and images fit
    // one table. The backend is captured by reference and has to outlive the cases; the operation
    // is a temporary and is copied.
    auto run = [&](auto operation) {
        return [&backend, operation](std::uint64_t index) -> core::Result<void> {
            auto result = operation(*backend, index);
            if (!result.ok())
                return std::move(result).error();
            return {};
        };
    };
    // Indices count from 0, so 1 is already past the only page. Page 2 of "!page" reports the
    // range and not "unreadable text", which shows that the index is checked before the reader is
    // asked.
    const Case cases[] = {
        {"text", run([](FormatBackend& b, std::uint64_t i) { return b.page_text(i); }), 0,
         "extracting text from page 0: unreadable text"},
        {"spans", run([](FormatBackend& b, std::uint64_t i) { return b.page_spans(i); }), 0,
         "extracting spans from page 0: unreadable spans"},
        {"lines that cannot fail", run([](FormatBackend& b, std::uint64_t i) { return b.page_lines(i); }), 0, ""},
        {"range before the reader", run([](FormatBackend& b, std::uint64_t i) { return b.page_text(i); }), 2,
         "opening page 2: page 2 out of range (DOCX has 1 logical page)"},
        {"range of images", run([](FormatBackend& b, std::uint64_t i) { return b.page_images(i); }), 1,
         "opening page 1: page 1 out of range (DOCX has 1 logical page)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = c.operation(c.index);
        EXPECT_EQ(result.ok() ? std::string() : result.error().text(), c.error);
    }
}

TEST(SinglePageBackend, ConversionTakesTheReaderAlong) {
    std::unique_ptr<FormatBackend> backend = open_toy("words");
    // Only what the backend held is moved out. The unique_ptr still owns the object, so it can be
    // asked for page 0 again below.
    auto document = std::move(*backend).into_document(core::default_open_options());
    ASSERT_TRUE(document.ok()) << document.error().text();
    EXPECT_EQ(document.value().content.size(), 1u);
    // The backend is left with an empty reader.
    EXPECT_EQ(backend->page_text(0).value(), "");
}

}  // namespace single_page_backend_test
}  // namespace zarn::app
