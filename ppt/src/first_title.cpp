/*
 * Returns an owned copy of the first title text that is not blank, and looks no further.
 */
#include "ppt/src/first_title.h"

#include "core/src/unicode.h"

namespace zarn::ppt {

std::optional<std::string> ppt_first_title(std::span<const PptSlide> slides) {
    for (const PptSlide& slide : slides)
        for (const PptTextBlock& block : slide.text_blocks) {
            if (block.text_type != PptTextType::Title && block.text_type != PptTextType::CenterTitle)
                continue;
            const std::string_view trimmed = core::trim_white_space(block.text);
            // A title of white space alone is passed over, so a later block can supply one.
            if (!trimmed.empty())
                return std::string(trimmed);
        }
    return std::nullopt;
}

}  // namespace zarn::ppt
