// WarningList: the Markdown reader's own warnings, one list per document.
// Every parser level and the inline parser add to the same list, so one cap
// holds for the whole document however deep the nesting goes.
#pragma once

#include "markdown/src/document.h"
#include "markdown/src/limits.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::markdown {

class WarningList {
public:
    // True once the limit record is in and every further warning is dropped.
    // Callers check it before they build a costly message.
    bool full() const { return m_warnings.size() > limits::max_markdown_warnings; }

    // Appends the warning below the cap. At the cap a "WarningLimitReached"
    // record "warning limit (1000) reached; further warnings suppressed"
    // takes its place; past it the warning is dropped.
    void push(std::string_view kind, std::string message);

    const std::vector<MarkdownWarning>& warnings() const { return m_warnings; }
    std::vector<MarkdownWarning> take() && { return std::move(m_warnings); }

private:
    std::vector<MarkdownWarning> m_warnings;
};

// Cuts a value quoted in a message to at most `limit` bytes on a code point
// boundary, marking the cut with "...". Input text can be megabytes long, and
// a thousand warnings must not each carry a copy of it.
std::string quoted_excerpt(std::string_view text, std::size_t limit = 100);

}  // namespace zarn::markdown
