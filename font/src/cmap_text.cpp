/*
 * Cuts the text between a pair of keywords out of a CMap program, as views without copying.
 */
#include "font/src/cmap_text.h"

namespace zarn::font {

std::optional<CMapSection> find_cmap_section(std::string_view text, std::string_view begin, std::string_view end,
                                             std::size_t from) {
    std::size_t start = text.find(begin, from);
    if (start == std::string_view::npos)
        return std::nullopt;
    std::size_t body = start + begin.size();
    std::size_t stop = text.find(end, body);
    if (stop == std::string_view::npos)
        return std::nullopt;
    // The search resumes at the end keyword itself, so nothing after the body is skipped.
    return CMapSection{text.substr(body, stop - body), stop};
}

}  // namespace zarn::font
