#include "pptx/src/shape_tree.h"

namespace zarn::pptx {

// Stand-in until the shape tree is read.
core::Result<std::vector<PptxShape>> parse_slide_xml(std::span<const std::uint8_t>, PptxSlideContext&) {
    return std::vector<PptxShape>{};
}

}  // namespace zarn::pptx
