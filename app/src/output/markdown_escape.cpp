#include "app/src/output/markdown_escape.h"

#include <cstddef>

namespace zarn::app {
namespace {

bool is_ascii_punctuation(unsigned char c) {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

bool is_ascii_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Letters, digits and every byte of a non-ASCII character: what an
// underscore between two of them leaves inside a word.
bool is_word_byte(unsigned char c) { return is_ascii_letter(c) || is_digit(c) || c >= 0x80; }

bool is_blank(unsigned char c) { return c == ' ' || c == '\t'; }

// A space, a tab, a line end or the end of the text at `i`.
bool ends_marker(std::string_view text, std::size_t i) {
    return i >= text.size() || is_blank(text[i]) || text[i] == '\n' || text[i] == '\r';
}

// Whether "<" followed by text[from...] may open raw HTML, which a reader
// hides: a tag name ended by a blank, "/", ">" or the end of the text, a
// closing tag, a comment, a declaration or an instruction. "<stdio.h>" and
// "a < b" read as text.
bool opens_html(std::string_view text, std::size_t from) {
    if (from >= text.size())
        return false;
    std::size_t i = from;
    if (text[i] == '!' || text[i] == '?')
        return true;
    if (text[i] == '/')
        ++i;
    if (i >= text.size() || !is_ascii_letter(text[i]))
        return false;
    while (i < text.size() && (is_ascii_letter(text[i]) || is_digit(text[i]) || text[i] == '-'))
        ++i;
    return i >= text.size() || is_blank(text[i]) || text[i] == '\n' || text[i] == '/' || text[i] == '>';
}

bool needs_inline_escape(std::string_view text, std::size_t i, bool in_brackets) {
    const unsigned char c = text[i];
    switch (c) {
    case '*':
    case '`':
    case '[': return true;
    case ']': return in_brackets;
    case '<': return opens_html(text, i + 1);
    case '_':
        return !(i > 0 && i + 1 < text.size() && is_word_byte(text[i - 1]) && is_word_byte(text[i + 1]));
    case '\\': return i + 1 >= text.size() || is_ascii_punctuation(text[i + 1]);
    default: return false;
    }
}

// Where on the line starting at `start` a backslash must go so that no
// block marker is read there; npos when none is needed.
std::size_t line_start_escape(std::string_view text, std::size_t start) {
    if (start >= text.size())
        return std::string_view::npos;
    const unsigned char c = text[start];
    if (c == '#') {
        std::size_t end = start;
        while (end < text.size() && text[end] == '#')
            ++end;
        return end - start <= 6 && ends_marker(text, end) ? start : std::string_view::npos;
    }
    if (c == '>')
        return start;
    if ((c == '-' || c == '+') && ends_marker(text, start + 1))
        return start;
    if (is_digit(c)) {
        std::size_t end = start;
        while (end < text.size() && is_digit(text[end]))
            ++end;
        if (end - start <= 9 && end < text.size() && (text[end] == '.' || text[end] == ')') &&
            ends_marker(text, end + 1))
            return end;
        return std::string_view::npos;
    }
    if (c == '-' || c == '=' || c == '_') {
        // A line of one repeated character is a rule, or underlines the line
        // before it into a heading.
        std::size_t end = start;
        while (end < text.size() && (text[end] == c || is_blank(text[end])))
            ++end;
        return end >= text.size() || text[end] == '\n' || text[end] == '\r' ? start : std::string_view::npos;
    }
    return std::string_view::npos;
}

}  // namespace

void append_markdown_text(std::string& out, std::string_view text, MarkdownTextPlace place) {
    std::size_t line_escape = place.line_start ? line_start_escape(text, 0) : std::string_view::npos;
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == line_escape || needs_inline_escape(text, i, place.in_brackets)) {
            out.append(text, run, i - run);
            out += '\\';
            run = i;
        }
        if (text[i] == '\n')
            line_escape = line_start_escape(text, i + 1);
    }
    out.append(text, run, text.size() - run);
}

namespace {

bool holds_line_end(std::string_view text) {
    return text.find_first_of("\n\r") != std::string_view::npos;
}

// A first "-", "=" or "_" with only its repeats and blanks after it.
bool lone_rule(std::string_view text) {
    const char c = text.front();
    if (c != '-' && c != '=' && c != '_')
        return false;
    return text.find_first_not_of(c == '-' ? std::string_view("- \t") : c == '=' ? std::string_view("= \t")
                                                                                  : std::string_view("_ \t")) ==
           std::string_view::npos;
}

}  // namespace

bool escapes_alike_joined(std::string_view before, std::string_view after) {
    if (before.empty() || after.empty() || holds_line_end(before) || holds_line_end(after) || lone_rule(before))
        return false;
    const unsigned char last = before.back();
    return is_blank(last) || (is_blank(after.front()) && last != '\\');
}

void protect_heading_end(std::string& out, std::size_t heading_start) {
    std::size_t run = out.size();
    while (run > heading_start && out[run - 1] == '#')
        --run;
    if (run == out.size())
        return;
    // An escaped "#" is text already; a run glued to a word is not a
    // closing sequence.
    if (run > heading_start && out[run - 1] != ' ' && out[run - 1] != '\t')
        return;
    out.insert(run, 1, '\\');
}

}  // namespace zarn::app
