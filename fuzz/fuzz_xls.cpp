// Excel 97-2003 workbooks of any bytes: opening reads the globals and the
// shared strings, then every sheet is loaded and given in each page form and
// the whole workbook converted; all must finish without a fault, whatever
// the compound file and its records hold.
#include "core/src/diagnostics.h"
#include "xls/src/convert.h"
#include "xls/src/open.h"
#include "xls/src/page.h"

#include <cstdint>
#include <memory>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zarn;
    auto document = xls::xls_open(std::span<const std::uint8_t>(data, size), std::make_shared<core::NullDiagnostics>());
    if (!document.ok())
        return 0;
    const xls::XlsDocument& opened = document.value();
    for (std::size_t index = 0; index < opened.sheets.size(); ++index) {
        auto view = xls::xls_load_sheet(opened, index);
        if (!view.ok())
            __builtin_trap();  // the index is in range
        (void)xls::xls_sheet_text(view.value());
        (void)xls::xls_sheet_lines(view.value());
        (void)xls::xls_sheet_spans(view.value());
        (void)xls::xls_sheet_tables(view.value());
    }
    (void)xls::xls_metadata(opened);
    // A sheet out of range is the only load error; the identifiers of the
    // document's nodes cannot run out on an input of fuzzing size.
    if (!xls::xls_to_document(opened, opened.sheets.size()).ok())
        __builtin_trap();
    return 0;
}
