#include "markdown/src/inline/link_close.h"

namespace zarn::markdown {

void LinkCloseTable::fill(std::string_view text, TextIndex& index, std::size_t begin, std::size_t end) {
    if (m_close.size() < text.size())
        m_close.resize(text.size(), npos);
    auto answer_at = [&](std::size_t position) { return position >= end ? npos : m_close[position]; };
    std::size_t run_end = end;  // end of the backtick run being walked through
    for (std::size_t position = end; position-- > begin;) {
        char c = text[position];
        std::size_t answer = npos;
        switch (c) {
        case ']': answer = position; break;
        case '[': {
            // A nested pair: its own close, then the search goes on after it.
            std::size_t inner = answer_at(position + 1);
            answer = inner == npos ? npos : answer_at(inner + 1);
            break;
        }
        case '\\': answer = answer_at(position + 2); break;
        case '`': {
            if (position + 1 >= end || text[position + 1] != '`')
                run_end = position + 1;
            std::size_t length = run_end - position;
            std::size_t closer = index.next_backtick_run(length, run_end, end);
            answer = closer == npos ? answer_at(run_end) : answer_at(closer + length);
            break;
        }
        default: answer = answer_at(position + 1); break;
        }
        m_close[position] = answer;
    }
}

std::size_t LinkCloseTable::close_of(std::size_t start, std::size_t end) const {
    if (start >= end || start >= m_close.size())
        return npos;
    return m_close[start];
}

}  // namespace zarn::markdown
