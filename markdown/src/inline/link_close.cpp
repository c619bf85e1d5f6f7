/*
 * Works out where a link text would close if the search began at a given bracket, backslash or
 * backtick. fill walks the index's positions from right to left, so each answer is built from
 * answers already stored to its right, which answer_at fetches by binary search. close_of reads
 * the same table afterwards, so it needs a fill first.
 */
#include "markdown/src/inline/link_close.h"

#include <algorithm>

namespace zarn::markdown {

std::size_t LinkCloseTable::answer_at(std::size_t position, std::size_t end, std::size_t from) const {
    if (position >= end)
        return npos;
    const std::vector<std::size_t>& positions = *m_positions;
    auto found = std::lower_bound(positions.begin() + std::ptrdiff_t(from), positions.end(), position);
    if (found == positions.end() || *found >= end)
        return npos;
    return m_close[std::size_t(found - positions.begin())];
}

void LinkCloseTable::fill(std::string_view text, TextIndex& index, std::size_t begin, std::size_t end) {
    m_positions = &index.link_syntax_positions();
    const std::vector<std::size_t>& positions = *m_positions;
    // Grows but does not shrink, which leaves the answers of slots outside this range in place.
    if (m_close.size() < positions.size())
        m_close.resize(positions.size(), npos);
    std::size_t first = std::size_t(std::lower_bound(positions.begin(), positions.end(), begin) - positions.begin());
    std::size_t last = std::size_t(std::lower_bound(positions.begin(), positions.end(), end) - positions.begin());
    std::size_t run_end = end;  // end of the backtick run being walked through
    for (std::size_t slot = last; slot-- > first;) {
        std::size_t position = positions[slot];
        std::size_t answer = npos;
        switch (text[position]) {
        case ']': answer = position; break;
        // In "[a]b]" the '[' at 0 has its own close at 2, and the search resumed at 3 gives 4. An
        // unclosed inner bracket leaves the outer text unclosed too.
        case '[': {
            // A nested pair: its own close, then the search goes on after it.
            std::size_t inner = answer_at(position + 1, end, slot + 1);
            answer = inner == npos ? npos : answer_at(inner + 1, end, slot + 1);
            break;
        }
        case '\\': answer = answer_at(position + 2, end, slot + 1); break;
        default: {  // '`'
            // The last backtick of a run is met first and fixes the run's end; those before it
            // measure their length up to there.
            if (position + 1 >= end || text[position + 1] != '`')
                run_end = position + 1;
            std::size_t length = run_end - position;
            std::size_t closer = index.next_backtick_run(length, run_end, end);
            // Brackets inside a code span do not count: in "`]`]" the closer is at 2, so the
            // answer is 3.
            answer = closer == npos ? answer_at(run_end, end, slot + 1) : answer_at(closer + length, end, slot + 1);
            break;
        }
        }
        m_close[slot] = answer;
    }
}

std::size_t LinkCloseTable::close_of(std::size_t start, std::size_t end) const {
    if (start >= end || !m_positions)
        return npos;
    return answer_at(start, end, 0);
}

}  // namespace zarn::markdown
