#include "app/src/format/adapters/xlsx_backend.h"

#include "app/src/format/open.h"
#include "xlsx/tests/xlsx_builder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zarn::app {
namespace xlsx_backend_test {

using xlsx::testing::MiniXlsx;

// Two sheets: "a" in A1 of the first, the second missing its part's
// relationship so that it cannot be loaded.
std::unique_ptr<FormatBackend> open_sample(std::shared_ptr<core::DiagnosticsSink> sink) {
    MiniXlsx xlsx = MiniXlsx::with_sheets(2);
    xlsx.sheet(1, xlsx::testing::sheet_data_xml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row>"));
    xlsx.workbook_rels.pop_back();
    core::OpenOptions options = core::default_open_options();
    options.diagnostics = std::move(sink);
    auto backend = open_format_bytes(core::Format::Xlsx, xlsx.bytes(), options);
    EXPECT_TRUE(backend.ok()) << backend.error().text();
    return std::move(backend).value();
}

TEST(XlsxBackend, OnePagePerSheetLoadedFirst) {
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    std::unique_ptr<FormatBackend> backend = open_sample(sink);
    EXPECT_EQ(backend->page_count(), 2u);
    EXPECT_FALSE(backend->is_encrypted());
    EXPECT_EQ(backend->format(), core::Format::Xlsx);
    EXPECT_EQ(backend->metadata().page_count, 2u);

    auto text = backend->page_text(0);
    ASSERT_TRUE(text.ok()) << text.error().text();
    EXPECT_EQ(text.value(), "a");
    auto tables = backend->page_tables(0);
    ASSERT_TRUE(tables.ok());
    ASSERT_EQ(tables.value().size(), 1u);
    EXPECT_EQ(tables.value()[0].rows[0].cells[0].text, "a");
    auto images = backend->page_images(0);
    ASSERT_TRUE(images.ok());
    EXPECT_TRUE(images.value().empty());

    // The loader's own message is the source of the page context.
    const std::string missing = "opening sheet 1: no data for sheet 'Sheet2' (r:id=rId2)";
    const std::string past = "opening sheet 5: sheet 5 out of range (have 2)";
    EXPECT_EQ(backend->page_text(1).error().text(), missing);
    EXPECT_EQ(backend->page_lines(5).error().text(), past);
    EXPECT_EQ(backend->page_spans(5).error().text(), past);
    EXPECT_EQ(backend->page_tables(5).error().text(), past);
    EXPECT_EQ(backend->page_images(1).error().text(), missing);
}

TEST(XlsxBackend, ConversionFollowsTheSelection) {
    using Selection = std::optional<std::vector<std::uint64_t>>;
    struct Case {
        const char* name;
        Selection pages;
        std::uint64_t max_pages;
        std::string error;   // empty: the conversion succeeds
        std::size_t blocks;  // of a successful conversion
    };
    const std::string unloadable = "opening sheet 1: no data for sheet 'Sheet2' (r:id=rId2)";
    const Case cases[] = {
        // The second sheet cannot be loaded: whatever reaches it fails.
        {"every sheet", std::nullopt, 100, unloadable, 0},
        {"the second sheet", Selection{{1}}, 100, unloadable, 0},
        // The first alone is its heading and its table.
        {"the first sheet", Selection{{0}}, 100, "", 2},
        {"every sheet the limit lets through", std::nullopt, 1, "", 2},
        // Naming no sheet that is converted gives the metadata alone.
        {"past the limit", Selection{{1}}, 1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sink = std::make_shared<core::DiagnosticsCollector>();
        core::OpenOptions options = core::default_open_options();
        options.pages = c.pages;
        options.max_pages = c.max_pages;
        auto document = std::move(*open_sample(sink)).into_document(options);
        if (!c.error.empty()) {
            ASSERT_FALSE(document.ok());
            EXPECT_EQ(document.error().text(), c.error);
            continue;
        }
        ASSERT_TRUE(document.ok()) << document.error().text();
        EXPECT_EQ(document.value().content.size(), c.blocks);
        EXPECT_EQ(document.value().metadata.page_count, 2u);
    }
}

}  // namespace xlsx_backend_test
}  // namespace zarn::app
