#include "xlsx/src/page.h"

namespace zarn::xlsx {

// Stand-ins until the page operations land.
core::Result<XlsxSheetView> xlsx_load_sheet(XlsxDocument&, std::uint64_t) { return core::Error("not yet built"); }

const XlsxMergeIndex& xlsx_view_merge_index(XlsxSheetView& view) {
    if (!view.merge_index)
        view.merge_index = xlsx_merge_index(view.sheet->merges);
    return *view.merge_index;
}

bool xlsx_sheet_is_dense(const XlsxWorksheet&) { return true; }

std::string xlsx_sheet_text(XlsxSheetView&) { return {}; }
std::vector<core::TextLine> xlsx_sheet_lines(XlsxSheetView&) { return {}; }
std::vector<core::TextSpan> xlsx_sheet_spans(std::span<const XlsxCell>) { return {}; }
std::vector<core::PageTable> xlsx_sheet_tables(XlsxSheetView&) { return {}; }

}  // namespace zarn::xlsx
