// The cell records of one worksheet substream: numbers, shared and inline
// strings, booleans, errors and cached formula results, with the sheet's
// merged ranges, in record order.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/result.h"
#include "xls/src/records.h"
#include "xls/src/sst.h"
#include "core/src/text_store.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

namespace zarn::xls {

// Cells one sheet may hold (the last record read may carry it a little past)
// and merged ranges one sheet may hold.
inline constexpr std::size_t max_sheet_cells = 16'777'216;
inline constexpr std::size_t max_merged_ranges = 100'000;

// A view of the shared string table the sheet was parsed with, or of the
// sheet's own texts (XlsSheetCells::texts).
struct XlsText {
    std::string_view text;  // may be empty
};
struct XlsNumber {
    double value = 0;
};
struct XlsBool {
    bool value = false;
};
// The error code as stored in the record, not translated.
struct XlsError {
    std::uint8_t code = 0;
};
// A cell that exists but has no usable value: an unknown shared-string index
// or a formula result of an unknown type.
struct XlsEmpty {};

using XlsCellValue = std::variant<XlsText, XlsNumber, XlsBool, XlsError, XlsEmpty>;

struct XlsCell {
    XlsCellValue value;
    std::uint16_t row = 0;  // zero-based
    std::uint16_t col = 0;  // zero-based
    std::uint16_t xf = 0;   // index into the workbook's xf_formats
};

// A merged range, inclusive and zero-based, kept as stored: a range whose
// last index is below its first is kept too.
struct XlsMergeRange {
    std::uint16_t first_row = 0;
    std::uint16_t last_row = 0;
    std::uint16_t first_col = 0;
    std::uint16_t last_col = 0;
};

// The cells' texts view the shared strings given to xls_parse_cells, which
// must outlive them, and `texts`, which moves with the cells.
struct XlsSheetCells {
    std::vector<XlsCell> cells;  // record order, duplicates kept
    std::vector<XlsMergeRange> merges;  // record order
    core::TextStore texts;  // the texts of LABEL, RSTRING and STRING records
};

// The caps of one parse; a test lowers the cell cap to reach it with a small
// stream.
struct XlsCellLimits {
    std::size_t max_cells = max_sheet_cells;
    std::size_t max_merges = max_merged_ranges;
};

// Reads the cell records from `reader`, which stands just after the sheet's
// BOF, up to the sheet's own EOF or the end of the stream. Substreams nested
// in the sheet (an embedded chart's BOF ... EOF) are skipped whole, so what
// follows them still belongs to the sheet. A malformed record is skipped
// with a warning; the only error is the record reader's, and the cells read
// before it are then dropped.
core::Result<XlsSheetCells> xls_parse_cells(XlsRecordReader& reader, const XlsSharedStrings& sst,
                                            core::DiagnosticsSink& sink, const XlsCellLimits& caps = {});

}  // namespace zarn::xls
