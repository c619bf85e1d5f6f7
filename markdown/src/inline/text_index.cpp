/*
 * Answers "where is the next such byte or sequence" for one text from sorted position lists. Each
 * list is built by a full scan the first time it is asked for, then searched by bisection until
 * reset. Backtick runs are kept in two orders, by start to find the run around a position and by
 * length to find a closing run.
 */
#include "markdown/src/inline/text_index.h"

#include <algorithm>

namespace zarn::markdown {

namespace {

constexpr char byte_value(TextIndex::Byte byte) {
    switch (byte) {
    case TextIndex::Byte::CloseParen: return ')';
    case TextIndex::Byte::CloseBracket: return ']';
    case TextIndex::Byte::Greater: return '>';
    case TextIndex::Byte::At: return '@';
    }
    return ')';
}

// The first listed position p >= from with p + width <= before, or npos.
std::size_t first_in(const std::vector<std::size_t>& positions, std::size_t from, std::size_t before,
                     std::size_t width) {
    // The list ascends, so when the first candidate does not fit before the limit, no later one
    // does. A "~~" at 4 with a limit of 5 fails, since 4 + 2 is past it.
    auto found = std::lower_bound(positions.begin(), positions.end(), from);
    if (found == positions.end() || *found + width > before)
        return TextIndex::npos;
    return *found;
}

}  // namespace

// Lists and flags must be reset together: a flag left set would pass off the emptied list as the
// new text's, and a list left filled would have the new positions appended to the old.
void TextIndex::reset(std::string_view text) {
    m_text = text;
    for (auto& positions : m_bytes)
        positions.clear();
    m_bytes_built.fill(false);
    m_tilde_pairs.clear();
    m_tilde_pairs_built = false;
    m_scheme_separators.clear();
    m_scheme_separators_built = false;
    m_link_syntax.clear();
    m_link_syntax_built = false;
    m_runs.clear();
    m_runs_by_length.clear();
    m_runs_built = false;
}

const std::vector<std::size_t>& TextIndex::link_syntax_positions() {
    if (!m_link_syntax_built) {
        for (std::size_t at = 0; at < m_text.size(); ++at) {
            char c = m_text[at];
            if (c == '[' || c == ']' || c == '\\' || c == '`')
                m_link_syntax.push_back(at);
        }
        // A flag rather than a test for emptiness, so that a text without such bytes is scanned
        // once and not on each call.
        m_link_syntax_built = true;
    }
    return m_link_syntax;
}

const std::vector<std::size_t>& TextIndex::byte_positions(Byte byte) {
    std::size_t slot = std::size_t(byte);
    if (!m_bytes_built[slot]) {
        char value = byte_value(byte);
        for (std::size_t at = m_text.find(value); at != npos; at = m_text.find(value, at + 1))
            m_bytes[slot].push_back(at);
        m_bytes_built[slot] = true;
    }
    return m_bytes[slot];
}

std::size_t TextIndex::next_byte(Byte byte, std::size_t from, std::size_t before) {
    return first_in(byte_positions(byte), from, before, 1);
}

std::size_t TextIndex::next_tilde_pair(std::size_t from, std::size_t before) {
    if (!m_tilde_pairs_built) {
        // Stepping by one byte records overlapping pairs: "~~~" gives 0 and 1, so a search from 1
        // still finds a pair.
        for (std::size_t at = m_text.find("~~"); at != npos; at = m_text.find("~~", at + 1))
            m_tilde_pairs.push_back(at);
        m_tilde_pairs_built = true;
    }
    return first_in(m_tilde_pairs, from, before, 2);
}

bool TextIndex::has_scheme_separator(std::size_t from, std::size_t before) {
    if (!m_scheme_separators_built) {
        for (std::size_t at = m_text.find("://"); at != npos; at = m_text.find("://", at + 1))
            m_scheme_separators.push_back(at);
        m_scheme_separators_built = true;
    }
    return first_in(m_scheme_separators, from, before, 3) != npos;
}

void TextIndex::build_runs() {
    m_runs_built = true;
    std::size_t at = m_text.find('`');
    while (at != npos) {
        std::size_t end = at;
        // Takes the whole run, so a run is listed once at its full length and a shorter one is not
        // found inside it.
        while (end < m_text.size() && m_text[end] == '`')
            ++end;
        m_runs.push_back(Run{at, end - at});
        at = m_text.find('`', end);
    }
    m_runs_by_length = m_runs;
    // Groups runs of equal length, ascending by start within each group, the order
    // next_backtick_run bisects.
    std::sort(m_runs_by_length.begin(), m_runs_by_length.end(), [](const Run& a, const Run& b) {
        return a.length != b.length ? a.length < b.length : a.start < b.start;
    });
}

std::size_t TextIndex::next_backtick_run(std::size_t length, std::size_t from, std::size_t before) {
    if (!m_runs_built)
        build_runs();
    // Lands on the first run of this length at or after `from`, or on a longer one when there is
    // none, which the length test below rejects. In "`a``b`" a search for length 1 from 1 skips
    // the double run and gives 5.
    auto found = std::lower_bound(m_runs_by_length.begin(), m_runs_by_length.end(), Run{from, length},
                                  [](const Run& a, const Run& b) {
                                      return a.length != b.length ? a.length < b.length : a.start < b.start;
                                  });
    if (found == m_runs_by_length.end() || found->length != length || found->start + length > before)
        return npos;
    return found->start;
}

std::size_t TextIndex::backtick_run_end(std::size_t at) {
    if (!m_runs_built)
        build_runs();
    // Finds the first run starting after `at`; the one before it is the only run that can cover
    // `at`.
    auto after = std::upper_bound(m_runs.begin(), m_runs.end(), at,
                                  [](std::size_t position, const Run& run) { return position < run.start; });
    if (after == m_runs.begin())
        return at;
    const Run& run = *std::prev(after);
    // The run may have ended before `at`, in which case `at` itself is returned. In "``a`"
    // position 1 gives 2, and so does position 2.
    return std::max(at, run.start + run.length);
}

}  // namespace zarn::markdown
