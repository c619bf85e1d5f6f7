// `fonts` and `fonts --audit` group each PDF page's raw spans as the page is
// converted and let them go, keeping for the audit only what it reads again.
// Grouped in pieces, and on real files, they must report exactly what the
// whole extraction's spans do.
#include "app/src/cli/intro/fonts.h"
#include "app/src/cli/intro/fonts_audit.h"
#include "app/src/cli/intro/report_output.h"
#include "app/tests/cli/intro/span_documents.h"
#include "app/tests/format/pdf_of_objects.h"
#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace zarn::app {
namespace fonts_gathering_test {

using span_documents::document_of;
using span_documents::span;
using span_documents::substituted;
using span_documents::synthetic;

std::string source(const std::string& relative) { return std::string(ZARN_SOURCE_DIR) + "/" + relative; }

// Spans added in several calls group as in one: the font of a run that goes
// on across a call, a sample found only in a later call, a fallback met in a
// later call.
TEST(FontsGathering, FontGroupsAddedInPiecesMatchOneCall) {
    const std::vector<core::RawSpan> spans = {
        span("Times", "F1", 0, ""),
        span("Times", "F1", 0, "first"),
        span("Arial", std::nullopt, 1, "sans"),
        span("Arial", std::nullopt, 1, "more", substituted),
        span("Times", "F1", 2, "again", synthetic),
        span("Times", "F2", 2, "other id"),
        span(std::nullopt, std::nullopt, 4, "no font"),
    };
    const std::string expected =
        font_listing_json(list_fonts(collect_font_report(document_of(spans), "p.pdf"), false));
    for (std::size_t cut = 0; cut <= spans.size(); ++cut) {
        for (std::size_t second = cut; second <= spans.size(); ++second) {
            SCOPED_TRACE(::testing::Message() << "cuts at " << cut << " and " << second);
            const std::span<const core::RawSpan> all(spans);
            FontGroups groups;
            groups.add(all.subspan(0, cut));
            groups.add(all.subspan(cut, second - cut));
            groups.add(all.subspan(second));
            EXPECT_EQ(font_listing_json(list_fonts(font_report_of("p.pdf", 3, std::move(groups)), false)), expected);
        }
    }
}

core::OpenOptions audit_options() {
    core::OpenOptions options = font_report_options();
    options.font_assets = true;
    options.glyph_lists = true;
    return options;
}

// The listing and the audit of `path` from spans gathered page by page, and
// from the spans of the whole extraction.
void expect_gathered_as_whole(const std::string& path, bool has_fonts) {
    auto whole = open_report_document(path, audit_options());
    ASSERT_TRUE(whole.ok()) << whole.error().text();
    const FontReport expected = collect_font_report(whole.value(), path, probe_font_glyphs(whole.value(), nullptr));
    EXPECT_EQ(expected.fonts.empty(), !has_fonts);

    auto listed = gather_fonts(path, font_report_options(), false);
    ASSERT_TRUE(listed.ok()) << listed.error().text();
    EXPECT_TRUE(listed.value().kept_spans.empty());
    const FontReport listing =
        font_report_of(path, listed.value().document.metadata.page_count, std::move(listed.value().groups));
    EXPECT_EQ(font_listing_json(list_fonts(listing, true)), font_listing_json(list_fonts(expected, true)));

    auto audited = gather_fonts(path, audit_options(), true);
    ASSERT_TRUE(audited.ok()) << audited.error().text();
    GatheredFonts& fonts = audited.value();
    const std::vector<core::Warning> warnings = probe_font_glyphs(fonts.document, fonts.kept_spans, nullptr);
    const FontReport audit = font_report_of(path, fonts.document.metadata.page_count, std::move(fonts.groups),
                                            fonts.kept_spans, warnings);
    EXPECT_EQ(font_audit_json(audit), font_audit_json(expected));
}

TEST(FontsGathering, FontsGatheredPageByPageReportWhatTheWholeExtractionDoes) {
    const struct {
        const char* file;
        bool has_fonts;
    } files[] = {
        {"pdf/tests/data/pdftex.pdf", true},
        {"pdf/tests/data/ghostscript.pdf", true},
        {"pdf/tests/data/libreoffice.pdf", true},
        {"pdf/tests/data/type3.pdf", true},
        {"pdf/tests/data/annotations/writer.pdf", true},
        {"pdf/tests/data/text/cjk_cid_encodings.pdf", true},
        {"app/tests/data/render_text/cjk_unembedded.pdf", true},  // characters no face has
        {"app/tests/data/render_text/xetex_cjk.pdf", true},       // CID glyphs found by their ids
        {"app/tests/data/pictures/report.docx", false},
        {"app/tests/data/pictures/sheet.xlsx", false},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        expect_gathered_as_whole(source(f.file), f.has_fonts);
    }
}

// A one-page PDF showing `shown` (the bytes of a PDF string) in Helvetica
// with the WinAnsi encoding.
std::string one_page_pdf(const std::string& shown) {
    const std::string content = "BT /F1 12 Tf 10 50 Td (" + shown + ") Tj ET";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    return testing::pdf_of_objects(objects);
}

// Spans handed over during the conversion miss the document's normalisation
// of texts, so the report applies it itself: a soft hyphen (0xAD in WinAnsi)
// leaves the sample.
TEST(FontsGathering, GatheredSpansAreNormalisedAsTheDocumentsTexts) {
    testing::TempDir dir;
    const std::string path = dir.path("soft_hyphen.pdf");
    {
        std::ofstream out(path, std::ios::binary);
        out << one_page_pdf("co\xADoperate");
    }
    auto gathered = gather_fonts(path, font_report_options(), false);
    ASSERT_TRUE(gathered.ok()) << gathered.error().text();
    const FontReport report =
        font_report_of(path, gathered.value().document.metadata.page_count, std::move(gathered.value().groups));
    ASSERT_EQ(report.fonts.size(), 1u);
    EXPECT_EQ(report.fonts[0].sample, "cooperate");
    expect_gathered_as_whole(path, true);
}

}  // namespace fonts_gathering_test
}  // namespace zarn::app
