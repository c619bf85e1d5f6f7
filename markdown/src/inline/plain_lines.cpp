#include "markdown/src/inline/plain_lines.h"

#include <iterator>
#include <utility>

namespace zarn::markdown {

namespace {

// From this many inlines on, the list is handed over rather than copied out,
// as the inline parser does with its lent buffer.
constexpr std::size_t handed_over_inlines = 4096;

}  // namespace

void PlainLines::clear() {
    // A long paragraph's room is let go, not kept for the paragraphs after
    // it; in particular one that turned out to need the whole parse.
    if (m_inlines.capacity() > handed_over_inlines)
        std::vector<MarkdownInline>().swap(m_inlines);
    if (m_trimmed.capacity() > handed_over_inlines)
        std::vector<std::size_t>().swap(m_trimmed);
    m_inlines.clear();
    m_trimmed.clear();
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
        m_trimmed.push_back(line.size() - end);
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

void PlainLines::join_into(std::string& out) const {
    out.clear();
    std::size_t hard = 0;
    for (const MarkdownInline& node : m_inlines) {
        if (const auto* text = std::get_if<TextInline>(&node.value)) {
            out += text->text;
        } else if (std::holds_alternative<HardBreak>(node.value)) {
            out.append(m_trimmed[hard++], ' ');
            out += '\n';
        } else {
            out += '\n';
        }
    }
    out += m_last;
}

}  // namespace zarn::markdown
