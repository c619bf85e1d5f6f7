#include "pptx/src/table.h"

namespace zarn::pptx {

// Stand-in until tables are read.
core::Result<PptxTable> pptx_parse_table(PptxPartReader& reader, PptxSlideContext&) {
    ZARN_TRY(pptx_skip_element(reader));
    return PptxTable{};
}

}  // namespace zarn::pptx
