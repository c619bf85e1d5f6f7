#include "pptx/src/text_body.h"

namespace zarn::pptx {

// Stand-ins until text bodies are read.
core::Result<std::vector<PptxParagraph>> pptx_parse_text_body(PptxPartReader& reader, PptxSlideContext&) {
    ZARN_TRY(pptx_skip_element(reader));
    return std::vector<PptxParagraph>{};
}

core::Result<PptxRun> pptx_parse_run(PptxPartReader& reader, bool is_field, PptxSlideContext&) {
    ZARN_TRY(pptx_skip_element(reader));
    PptxRun run;
    run.is_field = is_field;
    return run;
}

}  // namespace zarn::pptx
