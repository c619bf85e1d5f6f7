// The records a PDF page's tables travel in: the detectors create them, the
// merge of ruled tables and the extraction driver reshape them and fill in
// cell text and header flags, and page extraction converts them into the
// document model. Plain values; coordinates are PDF page space (points, y
// upwards) and a box is left, bottom, right, top as stored.
#pragma once

#include "pdf/src/document/page.h"
#include "pdf/src/object/diagnostics.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace zarn::pdf {

// A table's or cell's box: x0 left, y0 bottom, x1 right, y1 top.
using TableBox = PageRect;

// Which detector produced a table.
enum class PdfTableKind : std::uint8_t {
    Ruled = 0,            // a grid of crossing rules (and merged grids)
    HorizontalRules = 1,  // horizontal rules only, columns from other clues
    TextAlignment = 2,    // no rules: text aligned in columns
};

struct PdfTableCell {
    std::string text;  // lines separated by "\n"; empty as detected
    TableBox bbox;
    std::uint64_t col_span = 1;  // grid columns covered, at least 1
    std::uint64_t row_span = 1;  // grid rows covered, at least 1
    bool operator==(const PdfTableCell&) const = default;
};

struct PdfTableRow {
    std::vector<PdfTableCell> cells;  // left to right
    bool is_header = false;
    bool operator==(const PdfTableRow&) const = default;
};

struct PdfTable {
    std::vector<PdfTableRow> rows;  // top row first
    // Ascending column edges: every column's left edge then the last one's
    // right edge for ruled and horizontal-rule tables; left edges only for
    // text-alignment tables.
    std::vector<double> column_boundaries;
    TableBox bbox;
    std::uint64_t num_columns = 0;
    // The table touches the page's top (bottom) edge within
    // `continuation_margin`, so it may go on from the previous (to the next)
    // page. Never set for text-alignment tables.
    bool may_continue_from_previous = false;
    bool may_continue_to_next = false;
    PdfTableKind kind = PdfTableKind::Ruled;
    // The ordinals of the page spans whose text the cells show, ascending:
    // what the page's lines are matched against, so that a line goes either
    // to a table or to the page's text.
    std::vector<std::uint32_t> shown_spans;
    bool operator==(const PdfTable&) const = default;
};

// How near a table's edge must lie to the page's edge to be a continuation.
inline constexpr double continuation_margin = 36.0;

// Sets both continuation flags from the table's box against the page's.
inline void set_continuation_flags(PdfTable& table, const TableBox& page_box) {
    table.may_continue_from_previous = std::fabs(table.bbox.y1 - page_box.y1) < continuation_margin;
    table.may_continue_to_next = std::fabs(table.bbox.y0 - page_box.y0) < continuation_margin;
}

// An axis-parallel rule: a horizontal one lies at y = position from x =
// start to x = end, a vertical one at x = position from y = start to end.
struct RulingLine {
    double position = 0;
    double start = 0;
    double end = 0;
    bool is_vertical = false;
    bool operator==(const RulingLine&) const = default;
};

// A detector's limit was reached, without offset or page (table records
// carry no page index). The page's text is still written, only not as a
// table, so this is a layout warning shown with -v, not a ResourceLimit,
// which is shown at every verbosity because it marks content left out.
inline void warn_table_limit(PdfDiagnosticsSink& sink, std::string message) {
    sink.warning(PdfWarning{std::nullopt, std::nullopt, std::move(message), PdfWarningKind::ReadingOrder,
                            core::WarningLevel::Warning});
}

}  // namespace zarn::pdf
