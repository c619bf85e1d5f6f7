/*
 * Collects warnings up to a cap and shortens input text that is quoted in messages.
 */
#include "markdown/src/warnings.h"

#include "core/src/format.h"
#include "markdown/src/limits.h"

namespace zarn::markdown {

void WarningList::push(std::string_view kind, std::string message) {
    if (m_warnings.size() < limits::max_markdown_warnings) {
        m_warnings.push_back(MarkdownWarning{std::string(kind), std::move(message)});
        return;
    }
    // Reached once: the limit record lifts the size to one above the cap, so later pushes match
    // neither test and full() turns true.
    if (m_warnings.size() == limits::max_markdown_warnings) {
        m_warnings.push_back(MarkdownWarning{
            "WarningLimitReached",
            core::format("warning limit ({}) reached; further warnings suppressed", limits::max_markdown_warnings)});
    }
}

std::string quoted_excerpt(std::string_view text, std::size_t limit) {
    if (text.size() <= limit)
        return std::string(text);
    // The text is longer than the limit here, so text[cut] can be read. The "..." comes on top of
    // the limit.
    std::size_t cut = limit;
    // Back up to the lead byte of the code point the cut would split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    std::string out(text.substr(0, cut));
    out += "...";
    return out;
}

}  // namespace zarn::markdown
