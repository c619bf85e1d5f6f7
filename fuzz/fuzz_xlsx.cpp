// XLSX packages of any bytes: opening, every sheet's loading and page
// operations, and the conversion into the document model must finish
// without a fault.
#include "core/src/diagnostics.h"
#include "xlsx/src/build.h"
#include "xlsx/src/document.h"
#include "xlsx/src/page.h"

#include <cstdint>
#include <memory>
#include <span>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zarn;
    auto opened = xlsx::xlsx_open(std::span<const std::uint8_t>(data, size), std::make_shared<core::NullDiagnostics>());
    if (!opened.ok())
        return 0;
    xlsx::XlsxDocument document = std::move(opened).value();
    for (std::uint64_t index = 0; index < document.sheets.size(); ++index) {
        auto view = xlsx::xlsx_load_sheet(document, index);
        if (!view.ok())
            continue;
        (void)xlsx::xlsx_sheet_text(view.value());
        (void)xlsx::xlsx_sheet_lines(view.value());
        (void)xlsx::xlsx_sheet_spans(view.value().sheet->cells);
        (void)xlsx::xlsx_sheet_tables(view.value());
    }
    core::NullDiagnostics sink;
    (void)xlsx::xlsx_build_document(std::move(document), sink, 100);
    return 0;
}
