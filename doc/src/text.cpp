#include "doc/src/text.h"

namespace zarn::doc {

// FIXME: story text is not read yet.
core::Result<std::vector<DocParagraph>> extract_story_text(std::span<const Piece>, std::span<const std::uint8_t>,
                                                           std::uint32_t, std::uint32_t, std::string_view) {
    return std::vector<DocParagraph>{};
}

}  // namespace zarn::doc
