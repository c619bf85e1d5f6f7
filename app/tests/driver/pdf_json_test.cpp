// A PDF written as JSON or JSON Lines page by page must write the bytes of
// converting, normalising and writing the whole Document, with each part of
// the presentation layer the options gather or leave out, though its
// headings and font assets are decided after the last page, and a PDF whose
// conversion fails must write nothing.
#include "app/src/driver/pdf_json.h"

#include "app/src/driver/pipeline.h"
#include "app/src/format/normalize.h"
#include "app/src/format/pdf/pdf_to_document.h"
#include "app/src/output/json_document.h"
#include "app/src/output/jsonl_writer.h"
#include "app/tests/driver/paged_pdf_fixtures.h"
#include "app/tests/format/temp_dir.h"
#include "core/tests/source_files.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace zarn::app {
namespace pdf_json_test {

using testing::bytes_of;
using testing::open_pdf;
using testing::page_selection_cases;
using testing::PageSelectionCase;
using testing::pictures_then_text_pdf;
using testing::report_pages;
using testing::report_pdf;

// What the command line asks of JSON: the parts of the layer converted and
// those written.
struct JsonCase {
    const char* name;
    bool layer;      // converted with the layer (not --no-presentation)
    bool raw_spans;  // converted with raw spans
    JsonDocumentOptions json;
};

const JsonCase json_cases[] = {
    {"compact", true, false, {JsonStyle::Compact, true, false, "in.pdf"}},
    {"pretty", true, false, {JsonStyle::Pretty, true, false, "in.pdf"}},
    {"raw spans, pretty", true, true, {JsonStyle::Pretty, true, true, "in.pdf"}},
    {"raw spans converted, not written", true, true, {JsonStyle::Compact, true, false, std::nullopt}},
    {"layer converted, not written", true, false, {JsonStyle::Pretty, false, false, "in.pdf"}},
    {"no layer", false, false, {JsonStyle::Compact, true, false, "in.pdf"}},
};

// The options JSON mode converts with for the case.
core::OpenOptions json_options(const JsonCase& c) {
    core::OpenOptions options = core::default_open_options();
    options.presentation = c.layer;
    options.raw_spans = c.layer && c.raw_spans;
    options.paint_records = c.layer;
    options.inline_overlays = c.layer;
    options.relationships = c.layer;
    options.interactions = c.layer;
    return options;
}

core::Result<core::Document> whole_document(const std::vector<std::uint8_t>& bytes,
                                            const core::OpenOptions& options) {
    auto converted = pdf_to_document(open_pdf(bytes), options);
    if (converted.ok())
        normalize_text_fields(converted.value());
    return converted;
}

std::string whole_json(const std::vector<std::uint8_t>& bytes, const JsonCase& c) {
    auto converted = whole_document(bytes, json_options(c));
    EXPECT_TRUE(converted.ok());
    if (!converted.ok())
        return {};
    std::string text;
    StringSink sink(text);
    EXPECT_TRUE(write_document_json(converted.value(), sink, c.json).ok());
    return text;
}

std::string paged_json(const std::vector<std::uint8_t>& bytes, const JsonCase& c, const core::OpenOptions& options,
                       std::size_t memory_limit) {
    auto converted = convert_pdf_json(open_pdf(bytes), options, c.json, memory_limit);
    EXPECT_TRUE(converted.ok());
    if (!converted.ok())
        return {};
    std::string text;
    StringSink sink(text);
    EXPECT_TRUE(converted.value().write(sink).ok());
    return text;
}

// JSON Lines reads the page of each block when the layer is converted.
core::OpenOptions jsonl_options(bool layer) {
    core::OpenOptions options = core::default_open_options();
    options.presentation = layer;
    options.raw_spans = false;
    options.paint_records = false;
    options.inline_overlays = false;
    return options;
}

std::string whole_jsonl(const std::vector<std::uint8_t>& bytes, const core::OpenOptions& options) {
    auto converted = whole_document(bytes, options);
    EXPECT_TRUE(converted.ok());
    if (!converted.ok())
        return {};
    const core::Document& document = converted.value();
    std::string text;
    StringSink sink(text);
    EXPECT_TRUE(write_jsonl(document, "PDF", sink,
                            document.presentation ? &document.presentation->page_assignments : nullptr, 3, "in.pdf")
                    .ok());
    return text;
}

std::string paged_jsonl(const std::vector<std::uint8_t>& bytes, const core::OpenOptions& options,
                        std::size_t memory_limit) {
    auto converted = convert_pdf_jsonl(open_pdf(bytes), options, memory_limit);
    EXPECT_TRUE(converted.ok());
    if (!converted.ok())
        return {};
    std::string text;
    StringSink sink(text);
    EXPECT_TRUE(converted.value().write(sink, "PDF", 3, "in.pdf").ok());
    return text;
}

const std::size_t memory_limits[] = {1, 40, SpillBuffer::default_memory_limit};

TEST(PdfJson, DocumentWideDecisionsComeOutAsInTheWholeDocument) {
    const std::vector<std::uint8_t> bytes = bytes_of(report_pdf(report_pages));
    // The fixture shows what it is meant to: a bold title is a heading
    // without its bold, the bold head repeated on every page a paragraph
    // with it.
    const std::string whole = whole_json(bytes, json_cases[0]);
    EXPECT_NE(whole.find(R"({"type":"heading","id":)"), std::string::npos) << whole;
    EXPECT_NE(whole.find(R"("text":"Methods","style":{}})"), std::string::npos) << whole;
    EXPECT_NE(whole.find(R"("text":"Annual Report","style":{"bold":true}})"), std::string::npos) << whole;
    for (const JsonCase& c : json_cases) {
        SCOPED_TRACE(c.name);
        const std::string expected = whole_json(bytes, c);
        for (const std::size_t limit : memory_limits) {
            SCOPED_TRACE("memory limit " + std::to_string(limit));
            EXPECT_EQ(paged_json(bytes, c, json_options(c), limit), expected);
        }
    }
    for (const bool layer : {true, false}) {
        SCOPED_TRACE(layer ? "JSON Lines with pages" : "JSON Lines without pages");
        const std::string expected = whole_jsonl(bytes, jsonl_options(layer));
        EXPECT_NE(expected.find(R"("level":1,)"), std::string::npos) << expected;
        EXPECT_EQ(expected.find(R"("page":)") != std::string::npos, layer) << expected;
        for (const std::size_t limit : memory_limits) {
            SCOPED_TRACE("memory limit " + std::to_string(limit));
            EXPECT_EQ(paged_jsonl(bytes, jsonl_options(layer), limit), expected);
        }
    }
}

// Real documents: an outline with its titles found (pdftex), tables and
// images (libreoffice), Type 3 fonts, a soft hyphen's normalisation, and
// pictures numbered from page to page though each page's are let go.
TEST(PdfJson, RealDocumentsComeOutAsWhole) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> documents;
    for (const char* name : {"pdf/tests/data/pdftex.pdf", "pdf/tests/data/libreoffice.pdf",
                             "pdf/tests/data/ghostscript.pdf", "pdf/tests/data/type3.pdf"})
        documents.emplace_back(name, core::testing::read_source_bytes(name));
    documents.emplace_back("pictures", bytes_of(pictures_then_text_pdf()));
    for (const auto& [name, bytes] : documents) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(bytes.empty());
        for (const JsonCase& c : json_cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(paged_json(bytes, c, json_options(c), 64), whole_json(bytes, c));
        }
        for (const bool layer : {true, false})
            EXPECT_EQ(paged_jsonl(bytes, jsonl_options(layer), 64), whole_jsonl(bytes, jsonl_options(layer)));
    }
}

TEST(PdfJson, PageSelectionsAndLimits) {
    const std::vector<std::uint8_t> bytes = bytes_of(report_pdf(report_pages));
    for (const PageSelectionCase& c : page_selection_cases) {
        SCOPED_TRACE(c.name);
        for (const JsonCase& json : json_cases) {
            SCOPED_TRACE(json.name);
            core::OpenOptions options = json_options(json);
            options.pages = c.pages;
            options.max_pages = c.max_pages;
            auto whole = whole_document(bytes, options);
            ASSERT_TRUE(whole.ok());
            std::string expected;
            StringSink sink(expected);
            ASSERT_TRUE(write_document_json(whole.value(), sink, json.json).ok());
            EXPECT_EQ(paged_json(bytes, json, options, 1), expected);
        }
        core::OpenOptions options = jsonl_options(true);
        options.pages = c.pages;
        options.max_pages = c.max_pages;
        EXPECT_EQ(paged_jsonl(bytes, options, 1), whole_jsonl(bytes, options));
    }
}

// A page whose font needs a substitute ends the conversion under strict
// fonts; the pages before it, converted already, are not written, in
// either output.
TEST(PdfJson, FailingDocumentWritesNothing) {
    testing::TempDir dir;
    const std::string path = dir.write("failing.pdf", pictures_then_text_pdf());
    for (const cli::OutputMode mode : {cli::OutputMode::Json, cli::OutputMode::Jsonl}) {
        SCOPED_TRACE(mode == cli::OutputMode::Json ? "JSON" : "JSON Lines");
        core::OpenOptions options = json_options(json_cases[0]);
        options.strict_fonts = true;
        auto collector = std::make_shared<core::DiagnosticsCollector>();
        options.diagnostics = collector;
        cli::ExtractArgs args;
        args.files = {path};
        std::string written;
        StringSink sink(written);
        auto extracted = extract_one(args, options, collector, core::Format::None, mode, path, &sink);
        ASSERT_FALSE(extracted.ok());
        EXPECT_NE(extracted.error().text().find("extracting page 2"), std::string::npos) << extracted.error().text();
        EXPECT_EQ(written, "");
    }
}

}  // namespace pdf_json_test
}  // namespace zarn::app
