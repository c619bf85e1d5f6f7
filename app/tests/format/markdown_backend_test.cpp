/*
 * Drives the Markdown backend through the library's public steps: opening bytes or a path, asking
 * for single pages, extracting a document and writing it in each output form. The small helpers
 * chain these steps, from text to bytes to an opened backend to a core::Document to pretty JSON.
 * Large results are compared with golden files, small ones with values in the test. Opening parses
 * the text and reports its warnings, and extraction then carries them into the document, so
 * several tests check that none is reported twice.
 */
#include "app/src/format/adapters/markdown_backend.h"

#include "app/src/format/extract.h"
#include "app/src/format/open.h"
#include "app/src/output/chunk_writer.h"
#include "app/src/output/json_document.h"
#include "app/src/output/jsonl_writer.h"
#include "app/src/output/markdown_writer.h"
#include "app/src/output/sink.h"
#include "app/src/output/text_writer.h"
#include "app/src/output/tsv_writer.h"
#include "app/tests/output/golden.h"
#include "core/src/input_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::app {
namespace markdown_backend_test {

// Copies the text, so the bytes handed to an opener do not depend on the caller's string.
std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Opens with the format given outright, without detection. The helpers here use EXPECT because the
// ASSERT macros return without a value and so do not compile in a function that returns one.
std::unique_ptr<FormatBackend> open_bytes(std::string_view text) {
    auto backend = open_format_bytes(core::Format::Markdown, bytes_of(text), core::default_open_options());
    EXPECT_TRUE(backend.ok());
    return std::move(backend).value();
}

// Serialises the whole document, so one string comparison covers all that the JSON form shows. The
// sink writes into the local string, which must outlive it.
std::string pretty_json(const core::Document& document) {
    std::string out;
    StringSink sink(out);
    JsonDocumentOptions options;
    options.style = JsonStyle::Pretty;
    EXPECT_TRUE(write_document_json(document, sink, options).ok());
    return out;
}

// Names the format, because plain bytes come without a file name that could hint at it.
core::OpenOptions markdown_options() {
    core::OpenOptions options = core::default_open_options();
    options.format = core::Format::Markdown;
    return options;
}

// Takes the full route of a caller, detection included, and ends with a document that owns its
// content; the opened backend is gone by then.
core::Document extract_bytes(std::string_view text, core::OpenOptions options) {
    auto opened = detect_and_open_bytes(bytes_of(text), std::move(options));
    EXPECT_TRUE(opened.ok());
    auto document = extract_document(std::move(opened).value());
    EXPECT_TRUE(document.ok());
    return std::move(document).value();
}

// ZARN_SOURCE_DIR has to name the source root, since the sample lies in the examples directory
// below it.
std::string sample_path() { return std::string(ZARN_SOURCE_DIR) + "/examples/sample.md"; }

TEST(MarkdownBackend, AnswersForItsOneLogicalPage) {
    std::unique_ptr<FormatBackend> backend =
        open_bytes("# Title\n\nSome *text*.\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n![logo](logo.png)\n");
    EXPECT_EQ(backend->page_count(), 1u);
    EXPECT_FALSE(backend->is_encrypted());
    EXPECT_EQ(backend->format(), core::Format::Markdown);
    EXPECT_EQ(backend->metadata(), core::metadata_with_page_count(1));

    // The page text joins blocks and table rows with newlines and cells with tabs, and an image
    // gives its alternative text. That makes five lines, which the next check counts.
    EXPECT_EQ(backend->page_text(0).value(), "Title\nSome text.\na\tb\n1\t2\nlogo");
    EXPECT_EQ(backend->page_lines(0).value().size(), 5u);
    // Nine spans: one for the title, three for "Some ", "text" and "." because the emphasis splits
    // the sentence, four for the table cells and one for the image's text.
    EXPECT_EQ(backend->page_spans(0).value().size(), 9u);
    ASSERT_EQ(backend->page_tables(0).value().size(), 1u);
    EXPECT_EQ(backend->page_tables(0).value()[0].num_columns, 2u);
    // The image is only a link to logo.png, so its text shows on the page but no image data is
    // listed.
    EXPECT_TRUE(backend->page_images(0).value().empty());
}

TEST(MarkdownBackend, OtherPagesAreOutOfRange) {
    std::unique_ptr<FormatBackend> backend = open_bytes("x");
    // The five calls return different Result types, so each lambda reduces its call to the error.
    // The added context names the operation in the trace when a check fails.
    const std::function<core::Error(std::uint64_t)> operations[] = {
        [&](std::uint64_t i) { return backend->page_text(i).error().with_context("text"); },
        [&](std::uint64_t i) { return backend->page_lines(i).error().with_context("lines"); },
        [&](std::uint64_t i) { return backend->page_spans(i).error().with_context("spans"); },
        [&](std::uint64_t i) { return backend->page_tables(i).error().with_context("tables"); },
        [&](std::uint64_t i) { return backend->page_images(i).error().with_context("images"); },
    };
    for (const auto& operation : operations) {
        // Pages count from 0, so index 1 is the first one past the single logical page.
        core::Error error = operation(1);
        SCOPED_TRACE(error.context().front());
        // The error has two layers: the message says what was being done, and its source says why
        // that failed. Both must stay the same for all five operations.
        EXPECT_EQ(error.message(), "opening page 1");
        ASSERT_NE(error.source(), nullptr);
        EXPECT_EQ(error.source()->text(), "page 1 out of range (Markdown has 1 logical page)");
    }
}

// A document with every construct the reader knows, including the faults it
// warns about.
constexpr std::string_view every_construct = R"md(Setext title
============

# ATX heading with *emphasis* #

A paragraph with **strong**, *emphasis*, ***both***, ~~struck~~ and `code`,
a soft break, a hard break  
and an escaped \*star\*, &amp; &#x263A; &notanentity; entities.
Links: [inline](https://example.org/a "title"), [collapsed][], [shortcut],
[full][ref], <https://example.org/auto> and <mail@example.org>.
Unresolved: [text][missing].

![Logo](logo.png)

Image inside text: ![icon](icon.png) here.

- bullet one
- bullet two
  - indented bullet continues the list
- item with
  continuation

3. three
4. four
   - nested under four

> Quoted *text*
lazily continued
> > nested quote

---

```rust
fn main() {}
```

    indented code

| Left | Centre | Right |
|:-----|:------:|------:|
| a    | **b**  | c \| d |
| only one |
| 1 | 2 | 3 | 4 |

Schöne Grüße — 你好 — Ωμέγα.

[collapsed]: https://example.org/collapsed
[shortcut]: https://example.org/shortcut
[ref]: <https://example.org/ref>

```
never closed)md";

TEST(MarkdownBackend, EveryConstructEndToEnd) {
    // Any change to the text above alters the golden files of this test and of the writer test
    // below, and may move the line number in the last warning.
    core::Document document = extract_bytes(every_construct, markdown_options());
    testing::expect_golden("markdown_reader_every_construct.json", pretty_json(document));

    // The reader reports each warning once, when it opens.
    std::vector<std::string> warnings;
    // Joins kind and message into one string, so a failing comparison shows both and also catches
    // a wrong order or a repeated warning.
    for (const core::Warning& warning : document.warnings)
        warnings.push_back(std::string(core::warning_kind_name(warning.kind)) + ": " + warning.message);
    // Table rows are counted from 1 after the header: row 1 has its three cells because the
    // escaped pipe in "c \| d" does not split one, row 2 has a single cell and row 3 has four.
    const std::vector<std::string> once = {
        "UnresolvedReferenceLink: unresolved reference link [text][missing]",
        "TableCellMismatch: table row 2 has 1 cells but expected 3",
        "TableCellMismatch: table row 3 has 4 cells but expected 3",
        "UnclosedCodeFence: unclosed fenced code block at line 53",
    };
    EXPECT_EQ(warnings, once);
}

TEST(MarkdownBackend, SampleFileByPath) {
    // The options name no format here, so opening has to find out by itself that the file is
    // Markdown.
    auto opened = open_document(sample_path(), core::default_open_options());
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    EXPECT_EQ(opened.value().backend->format(), core::Format::Markdown);
    auto document = extract_document(std::move(opened).value());
    ASSERT_TRUE(document.ok()) << document.error().text();
    EXPECT_TRUE(document.value().warnings.empty());
    testing::expect_golden("markdown_reader_sample.json", pretty_json(document.value()));
}

// Every writer over the document that uses every construct: what a caller of
// the library gets for each output form.
TEST(MarkdownBackend, EveryConstructThroughEachWriter) {
    // Extracted once and shared as const by all the writers. The lambdas below hold it by
    // reference, so it must outlive the list of forms.
    const core::Document document = extract_bytes(every_construct, markdown_options());
    using Write = std::function<core::Result<void>(ByteSink&)>;
    // Gives writers with different parameters one shape, so the loop can treat them alike; a new
    // output form needs only a new entry and its golden file.
    struct Form {
        const char* golden;
        Write write;
    };
    const std::vector<Form> forms = {
        {"markdown_reader_every_construct.txt", [&](ByteSink& sink) { return write_document_text(document, sink); }},
        {"markdown_reader_every_construct.jsonl",
         [&](ByteSink& sink) {
             return write_jsonl(document, "Markdown", sink, nullptr, document.warnings.size());
         }},
        {"markdown_reader_every_construct.tsv",
         [&](ByteSink& sink) { return write_tables_tsv(document, sink, nullptr); }},
        {"markdown_reader_every_construct.md",
         [&](ByteSink& sink) {
             // This writer returns a string and takes no sink, so the lambda passes the result on
             // itself.
             std::string markdown = write_markdown(document, Citations::On);
             return sink.write_all(markdown);
         }},
        {"markdown_reader_every_construct_heading_chunks.jsonl",
         [&](ByteSink& sink) { return write_chunks(document, ChunkBy::Heading, 2000, sink); }},
        {"markdown_reader_every_construct_size_chunks.jsonl",
         [&](ByteSink& sink) { return write_chunks(document, ChunkBy::Size, 200, sink); }},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.golden);
        std::string out;
        StringSink sink(out);
        ASSERT_TRUE(form.write(sink).ok());
        // Catches a writer that succeeds without output, even if its golden file were empty too.
        EXPECT_FALSE(out.empty());
        testing::expect_golden(form.golden, out);
    }
}

TEST(MarkdownBackend, ByteOrderMarkChangesNothing) {
    // A real sample is used so that the comparison covers more than one kind of block.
    auto sample = core::read_input_file(sample_path(), 1 << 20, "Markdown");
    ASSERT_TRUE(sample.ok());
    std::string text(sample.value().begin(), sample.value().end());
    std::string plain = pretty_json(extract_bytes(text, markdown_options()));
    // EF BB BF is the UTF-8 byte order mark. The joined string is a temporary, which lives until
    // the full expression ends and so outlasts the extraction that views it.
    std::string marked = pretty_json(extract_bytes("\xEF\xBB\xBF" + text, markdown_options()));
    EXPECT_EQ(marked, plain);
}

TEST(MarkdownBackend, PageSelectionWithoutThePageGivesAnEmptyDocument) {
    core::OpenOptions options = markdown_options();
    // An empty list is a selection of no pages, which differs from leaving the selection unset.
    options.pages = std::vector<std::uint64_t>{};
    // The reference [a][b] has no definition, which gives the one warning expected below. The page
    // count still describes the source, not the selection.
    core::Document document = extract_bytes("# Title\n\n[a][b]", options);
    EXPECT_TRUE(document.content.empty());
    EXPECT_EQ(document.metadata.page_count, 1u);
    // Only the opening reported the warning.
    EXPECT_EQ(document.warnings.size(), 1u);
}

TEST(MarkdownBackend, SelectionPastItsOnePageFails) {
    core::OpenOptions options = markdown_options();
    // Both indices lie past the only page, index 0. Opening still succeeds, and the failure comes
    // with extraction.
    options.pages = std::vector<std::uint64_t>{1, 4};
    auto opened = detect_and_open_bytes(bytes_of("# Title\n"), std::move(options));
    ASSERT_TRUE(opened.ok());
    auto document = extract_document(std::move(opened).value());
    ASSERT_FALSE(document.ok());
    // The message names the first bad index counted from 1, so index 1 reads as page 2, unlike the
    // page calls above, which print the index as given.
    EXPECT_EQ(document.error().text(), "page 2 out of range: the document has 1 pages");
}

}  // namespace markdown_backend_test
}  // namespace zarn::app
