// Tables of graphic frames: rows of cells with their text and spans.
#pragma once

#include "core/src/result.h"
#include "pptx/src/pptx_common.h"
#include "pptx/src/slide_context.h"
#include "pptx/src/text_body.h"

#include <cstdint>
#include <vector>

namespace zarn::pptx {

struct PptxTableCell {
    std::vector<PptxParagraph> paragraphs;
    std::uint64_t col_span = 1;  // 1 to 10,000
    std::uint64_t row_span = 1;  // 1 to 100,000
    bool h_merge = false;
    bool v_merge = false;
    bool operator==(const PptxTableCell&) const = default;
};

struct PptxTableRow {
    std::vector<PptxTableCell> cells;
    bool operator==(const PptxTableRow&) const = default;
};

struct PptxTable {
    std::vector<PptxTableRow> rows;
    // The a:gridCol count of the last a:tblGrid, or the widest row in spans.
    std::uint64_t num_columns = 0;
    bool operator==(const PptxTable&) const = default;
};

// Reads the subtree of the a:graphicData whose start tag was just read.
core::Result<PptxTable> pptx_parse_table(PptxPartReader& reader, PptxSlideContext& context);

}  // namespace zarn::pptx
