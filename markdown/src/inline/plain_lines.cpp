#include "markdown/src/inline/plain_lines.h"

#include <iterator>
#include <string>
#include <utility>

namespace zarn::markdown {

namespace {

// From this many inlines on, the list is handed over rather than copied out,
// as the inline parser does with its lent buffer.
constexpr std::size_t handed_over_inlines = 4096;

}  // namespace

void PlainLines::clear() {
    // A long paragraph's room is let go, not kept for the paragraphs after it.
    if (m_inlines.capacity() > handed_over_inlines)
        std::vector<MarkdownInline>().swap(m_inlines);
    m_inlines.clear();
    m_last = {};
    m_before_last = {};
    m_before_last_mark = 0;
    m_count = 0;
}

void PlainLines::add(std::string_view line) {
    if (m_count > 0) {
        m_before_last_mark = m_inlines.size();
        close(m_last);
        m_before_last = m_last;
    }
    m_last = line;
    ++m_count;
}

void PlainLines::push_text(std::string_view text) {
    if (!text.empty())
        m_inlines.push_back(MarkdownInline{TextInline{std::string(text)}});
}

void PlainLines::close(std::string_view line) {
    if (line.ends_with("  ")) {
        std::size_t end = line.find_last_not_of(' ');
        end = end == std::string_view::npos ? 0 : end + 1;
        push_text(line.substr(0, end));
        m_inlines.push_back(MarkdownInline{HardBreak{}});
        return;
    }
    push_text(line);
    m_inlines.push_back(MarkdownInline{SoftBreak{}});
}

std::vector<MarkdownInline> PlainLines::hand_over() {
    std::vector<MarkdownInline> out;
    if (m_inlines.size() >= handed_over_inlines) {
        out = std::exchange(m_inlines, {});
    } else {
        // Sized exactly: the list stays in the parse tree until converted.
        out.assign(std::make_move_iterator(m_inlines.begin()), std::make_move_iterator(m_inlines.end()));
    }
    clear();
    return out;
}

std::vector<MarkdownInline> PlainLines::take() {
    if (m_count > 0)
        push_text(m_last);
    return hand_over();
}

std::vector<MarkdownInline> PlainLines::take_all_but_last() {
    // The line before the last went in with its break and, before a hard
    // break, without its trailing spaces; as the last line it keeps both.
    m_inlines.erase(m_inlines.begin() + std::ptrdiff_t(m_before_last_mark), m_inlines.end());
    push_text(m_before_last);
    return hand_over();
}

std::vector<MarkdownInline> PlainLines::take_followed_by(std::vector<MarkdownInline> rest) {
    if (m_count > 0)
        close(m_last);
    std::vector<MarkdownInline> out;
    out.reserve(m_inlines.size() + rest.size());
    out.insert(out.end(), std::make_move_iterator(m_inlines.begin()), std::make_move_iterator(m_inlines.end()));
    out.insert(out.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    clear();
    return out;
}

void PlainLines::take_settled(std::vector<MarkdownInline>& out) {
    const auto settled = m_inlines.begin() + std::ptrdiff_t(m_before_last_mark);
    out.assign(std::make_move_iterator(m_inlines.begin()), std::make_move_iterator(settled));
    m_inlines.erase(m_inlines.begin(), settled);
    m_before_last_mark = 0;
}

}  // namespace zarn::markdown
