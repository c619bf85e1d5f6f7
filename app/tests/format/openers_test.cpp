/*
 * Checks the format table and the openers reached through it, against expectations written out by
 * hand. One test looks up each listed format and compares its names, adapter kind and read limit.
 * The other walks the table itself, opens a small in-memory sample with every one-page reader, and
 * compares the text, page count and out-of-range error. Because the second loop is driven by the
 * table and not by the samples, a new one-page row cannot slip through untested.
 */
#include "app/src/format/openers.h"

#include "app/src/format/open.h"
#include "app/tests/format/temp_dir.h"
#include "containers/tests/data/fixtures.h"
#include "docx/tests/docx_builder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::app {
namespace openers_test {

using core::Format;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(FormatTable, OneRowPerFormat) {
    struct Case {
        Format format;
        std::string_view display_name;
        std::string_view read_label;
        bool has_reader;
        AdapterKind adapter;
    };
    const Case cases[] = {
        {Format::Pdf, "PDF", "PDF", true, AdapterKind::Pages},
        {Format::Docx, "DOCX", "DOCX", true, AdapterKind::OnePage},
        {Format::Xlsx, "XLSX", "XLSX", true, AdapterKind::Pages},
        {Format::Pptx, "PPTX", "PPTX", true, AdapterKind::Pages},
        {Format::Doc, "DOC", "DOC", true, AdapterKind::OnePage},
        {Format::Xls, "XLS", "XLS", true, AdapterKind::Pages},
        {Format::Ppt, "PPT", "PPT", true, AdapterKind::Pages},
        {Format::Odt, "ODT", "ODF", true, AdapterKind::Pages},
        {Format::Ods, "ODS", "ODF", true, AdapterKind::Pages},
        {Format::Odp, "ODP", "ODF", true, AdapterKind::Pages},
        {Format::Rtf, "RTF", "RTF", true, AdapterKind::OnePage},
        {Format::Markdown, "Markdown", "Markdown", true, AdapterKind::OnePage},
    };
    // Twelve distinct formats are looked up below, so an equal row count also rules out a
    // duplicate row or one not listed here.
    ASSERT_EQ(format_rows().size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display_name);
        const FormatRow& row = format_row(c.format);
        EXPECT_EQ(row.format, c.format);
        EXPECT_EQ(format_display_name(c.format), c.display_name);
        // The label is not always the display name: ODT, ODS and ODP share "ODF".
        EXPECT_EQ(read_label(c.format), c.read_label);
        EXPECT_EQ(has_reader(c.format), c.has_reader);
        EXPECT_EQ(row.adapter, c.adapter);
        // PDF reads what max_file_size allows; every other reader stops at 256 MiB.
        EXPECT_EQ(row.path_read_limit, c.format == Format::Pdf ? UINT64_MAX : 268'435'456u);
    }
    // None has no row in the table, yet these helpers must still answer for it, with empty names
    // and no reader.
    EXPECT_EQ(format_display_name(Format::None), "");
    EXPECT_EQ(read_label(Format::None), "");
    EXPECT_FALSE(has_reader(Format::None));
}

// Every one-page reader in the table answers for page 0 alone and reports
// the format it was opened as. A reader added without a sample here fails.
TEST(FormatTable, OnePageReadersKeepToPageZero) {
    auto docx = docx::testing::MiniDocx::with_document(
                    docx::testing::document_xml("<w:p><w:r><w:t>Hello</w:t></w:r></w:p>"))
                    .bytes();
    // The map below holds only string views, so this text and the DOC one need named strings that
    // outlive it.
    const std::string docx_text(docx->begin(), docx->end());
    const std::vector<std::uint8_t> doc = containers::testing::read_fixture("text.doc");
    const std::string doc_text(doc.begin(), doc.end());
    // Each sample and the first line of its page text.
    const std::map<Format, std::pair<std::string_view, std::string_view>> samples = {
        {Format::Docx, {docx_text, "Hello"}},
        {Format::Doc, {doc_text, "Quarterly notes"}},
        {Format::Rtf, {"{\\rtf1 Hello}", "Hello"}},
        {Format::Markdown, {"Hello\n", "Hello"}},
    };
    for (const FormatRow& row : format_rows()) {
        if (!row.open || row.adapter != AdapterKind::OnePage)
            continue;
        std::string name(row.display_name);
        SCOPED_TRACE(name);
        auto sample = samples.find(row.format);
        // Stops the test here, since the next line would otherwise dereference the end iterator.
        ASSERT_NE(sample, samples.end()) << "no sample for a one-page reader";
        const auto& [bytes, first_line] = sample->second;
        // The format is passed in directly, so no detection takes part.
        auto backend = open_format_bytes(row.format, bytes_of(bytes), core::default_open_options());
        ASSERT_TRUE(backend.ok()) << backend.error().text();
        EXPECT_EQ(backend.value()->format(), row.format);
        EXPECT_EQ(backend.value()->page_count(), 1u);
        const std::string text = backend.value()->page_text(0).value();
        // Text without a line break is compared whole: find gives npos, and substr then takes
        // everything.
        EXPECT_EQ(text.substr(0, text.find('\n')), first_line);
        // Page indexes start at 0, so with one page index 1 is the first invalid one, and the
        // message repeats that index unchanged.
        auto beyond = backend.value()->page_text(1);
        ASSERT_FALSE(beyond.ok());
        EXPECT_EQ(beyond.error().text(), "opening page 1: page 1 out of range (" + name + " has 1 logical page)");
    }
}

}  // namespace openers_test
}  // namespace zarn::app
