// zarn_pdf_font_assets FILE [PASSWORD]: runs every page's content, which
// fills the document's font registries, and prints one line per font asset,
// tab-separated. Embedded programs first, by name in byte order:
//
//   name  kind  program_bytes  glyph_names  cid_widths
//
// with kind TrueType, Cff or Type1 and "-" for a count that is absent; then
// the Type 3 glyphs in font-name and code order:
//
//   font  Type3Glyph  outline_bytes  U+XXXX  contours  x_min y_min x_max y_max
//
// with the outline read back from its bytes ("unreadable" when it is not).
// Warnings go to standard error. Exit status: 0 when the file opened, 1 when
// it did not, 2 for bad usage. A tool for comparing with what other readers
// say a file embeds.
#include "font/src/types/glyph_outline_bytes.h"
#include "pdf/src/document/font_assets.h"
#include "pdf/tests/support/page_run.h"
#include "pdf/tools/tool_document.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zarn;

class StderrSink final : public pdf::PdfDiagnosticsSink {
public:
    void warning(pdf::PdfWarning record) override { std::fprintf(stderr, "warning: %s\n", record.message.c_str()); }
    void info(pdf::PdfWarning) override {}
};

const char* kind_name(font::ProgramKind kind) {
    switch (kind) {
    case font::ProgramKind::FontFile2:
        return "TrueType";
    case font::ProgramKind::FontFile3:
        return "Cff";
    case font::ProgramKind::FontFile:
        return "Type1";
    case font::ProgramKind::None:
        break;
    }
    return "None";
}

template <class T>
std::string count_of(const std::optional<T>& list) {
    return list ? std::to_string(list->size()) : std::string("-");
}

}  // namespace

int main(int argc, char** argv) {
    auto opened =
        pdf::tools::open_tool_document(argc, argv, "zarn_pdf_font_assets", std::make_shared<StderrSink>());
    if (!opened.document)
        return opened.exit_status;
    pdf::PdfDocument& document = *opened.document;
    for (std::uint64_t index = 0; index < pdf::pdf_page_count(document); ++index) {
        auto spans = pdf::testing::run_page_spans(document, index);
        if (!spans.ok())
            std::fprintf(stderr, "page %llu: %s\n", static_cast<unsigned long long>(index + 1),
                         spans.error().text().c_str());
    }

    auto registry = pdf::snapshot_font_assets(document);
    std::vector<std::pair<std::string, pdf::PdfFontAsset>> assets(registry.begin(), registry.end());
    std::sort(assets.begin(), assets.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, asset] : assets) {
        std::printf("%s\t%s\t%zu\t%s\t%s\n", name.c_str(), kind_name(asset.program_kind), asset.program ? asset.program->size() : std::size_t{0},
                    count_of(asset.code_glyph_names).c_str(),
                    asset.cid_widths ? std::to_string(asset.cid_widths->entries.size()).c_str() : "-");
    }
    for (const pdf::Type3Glyph& glyph : pdf::collect_type3_glyphs(document)) {
        std::printf("%s\tType3Glyph\t%zu\tU+%04X\t", glyph.font_name.c_str(), glyph.outline.size(),
                    static_cast<unsigned>(glyph.unicode));
        if (auto outline = font::deserialize_glyph_outline(glyph.outline))
            std::printf("%zu\t%d %d %d %d\n", outline->contours.size(), outline->bbox.x_min, outline->bbox.y_min,
                        outline->bbox.x_max, outline->bbox.y_max);
        else
            std::printf("unreadable\n");
    }
    return 0;
}
