// LinkCloseTable: for every start position, the ']' that closes a link text
// opened just before it. The search from one start counts nested brackets,
// skips the byte after a backslash, and jumps over a backtick run to just
// after the next run of the same length (or just past itself when there is
// none). Answered for every start of a range at once, right to left, in time
// linear in the range; searching anew from each '[' would make a line of many
// unclosed brackets quadratic. Only a bracket, backslash or backtick changes
// the answer from that of the next byte, so answers are kept for those bytes
// alone: a paragraph of 50 MB costs a record per such byte, not eight bytes
// per byte of text.
#pragma once

#include "markdown/src/inline/text_index.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace zarn::markdown {

class LinkCloseTable {
public:
    static constexpr std::size_t npos = std::string_view::npos;

    // Fills the answers for the starts in [begin, end), the search seeing
    // only that range. Answers outside the range stay as they were, so an
    // inner range can be filled over an outer one whose answers for it are
    // no longer needed. `text` and `index` cover the same whole text.
    void fill(std::string_view text, TextIndex& index, std::size_t begin, std::size_t end);

    // The closing ']' for a link text that starts at `start`, or npos. Only
    // valid for a start inside the range filled last over it, while the
    // index still covers the text it was filled for.
    std::size_t close_of(std::size_t start, std::size_t end) const;

private:
    // The answer for `position` of a range ending at `end`: that of the
    // first syntax byte at or after it, searched from slot `from` on.
    std::size_t answer_at(std::size_t position, std::size_t end, std::size_t from) const;

    const std::vector<std::size_t>* m_positions = nullptr;  // the index's link syntax positions
    std::vector<std::size_t> m_close;                        // the answer for each of them
};

}  // namespace zarn::markdown
