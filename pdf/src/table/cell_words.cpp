#include "pdf/src/table/cell_words.h"

#include "core/src/unicode.h"
#include "pdf/src/text/text_measure.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace zarn::pdf {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_roman(std::string_view text, bool upper) {
    if (text.empty() || text.size() > 7)
        return false;
    std::string_view letters = upper ? "IVXLCDM" : "ivxlcdm";
    for (char c : text)
        if (letters.find(c) == std::string_view::npos)
            return false;
    return true;
}

bool all_digits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (!is_digit(c))
            return false;
    return true;
}

// Characters that stand alone as a bullet, besides any single symbol or
// punctuation mark: the letter o of word processors' second-level lists.
bool bullet_code_point(char32_t c) {
    if (c == U'o')
        return true;
    if (c < 0x80)
        return c == U'-' || c == U'*' || c == U'+' || c == U'>' || c == U'.';
    // Private use (symbol fonts' bullets), general punctuation, arrows,
    // mathematical operators, geometric shapes, dingbats and the like.
    return (c >= 0xE000 && c <= 0xF8FF) || c == 0xB7 || c == 0xA7 || c == 0xB0 ||
           (c >= 0x2010 && c <= 0x2027) || (c >= 0x2190 && c <= 0x21FF) || (c >= 0x2200 && c <= 0x22FF) ||
           (c >= 0x25A0 && c <= 0x25FF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF);
}

}  // namespace

bool is_number_text(std::string_view text) {
    text = core::trim_white_space(text);
    if (text.empty())
        return false;
    bool digit = false;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = core::next_code_point(text, i);
        if (c >= U'0' && c <= U'9') {
            digit = true;
            continue;
        }
        switch (c) {
        case U'.': case U',': case U'\'': case U'+': case U'-': case U'%': case U'$': case U'(': case U')':
        case U' ': case 0x2212: case 0x20AC: case 0xA3: case 0xA5: case 0x2009: case 0xA0:
            continue;
        default:
            return false;
        }
    }
    return digit;
}

bool is_page_number(std::string_view text) {
    text = core::trim_white_space(text);
    return (all_digits(text) && text.size() <= 5) || is_roman(text, false);
}

bool is_list_marker(std::string_view text) {
    text = core::trim_white_space(text);
    if (text.empty())
        return false;
    std::size_t position = 0;
    char32_t first = core::next_code_point(text, position);
    if (position == text.size())
        return bullet_code_point(first) && first != U'.';
    // A citation key of a reference list: "[12]", "[Knu84]".
    if (text.front() == '[' && text.back() == ']')
        return text.size() <= 14 && text.find(' ') == std::string_view::npos;
    // An enumerator: an optional "(", a number, a letter or a roman
    // numeral, then "." or ")".
    char close = text.back();
    if (close != '.' && close != ')')
        return false;
    std::string_view body = text.substr(0, text.size() - 1);
    if (!body.empty() && body.front() == '(') {
        if (close != ')')
            return false;
        body.remove_prefix(1);
    }
    if (all_digits(body))
        return body.size() <= 3;
    if (body.size() == 1)
        return is_ascii_letter(body.front());
    return is_roman(body, false) || is_roman(body, true);
}

bool is_section_number(std::string_view text) {
    text = core::trim_white_space(text);
    if (text.empty() || text.size() > 12)
        return false;
    if (is_roman(text, true))
        return true;
    // Dot-separated parts, each digits or one capital letter (appendices),
    // with an optional closing dot.
    if (text.back() == '.')
        text.remove_suffix(1);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('.', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view part = text.substr(start, end - start);
        bool letter = part.size() == 1 && part.front() >= 'A' && part.front() <= 'Z';
        if (!letter && !(all_digits(part) && part.size() <= 3))
            return false;
        start = end + 1;
    }
    return true;
}

bool ends_with_page_reference(std::string_view text) {
    text = core::trim_white_space(text);
    while (!text.empty() && text.back() == ',')
        text = core::trim_white_space(text.substr(0, text.size() - 1));
    std::size_t space = text.find_last_of(" \n");
    if (space == std::string_view::npos)
        return false;
    std::string_view last = text.substr(space + 1);
    std::string_view before = core::trim_white_space(text.substr(0, space));
    if (before.empty() || (before.back() != ',' && before.back() != '.'))
        return false;
    // A range's dash is a hyphen or an en dash.
    std::size_t dash = last.find('-');
    std::size_t dash_length = 1;
    if (dash == std::string_view::npos) {
        dash = last.find("\u2013");
        dash_length = 3;
    }
    if (dash != std::string_view::npos)
        return is_page_number(last.substr(0, dash)) && is_page_number(last.substr(dash + dash_length));
    return is_page_number(last);
}

bool has_dot_leader(std::string_view text) { return DotLeaderScan().feed(text); }

bool DotLeaderScan::feed(std::string_view text) {
    for (char c : text) {
        if (c == '.') {
            if (++m_dots >= 3)
                return true;
            m_spaces = 0;
        } else if (c == ' ' && m_dots > 0 && m_spaces == 0) {
            m_spaces = 1;
        } else {
            m_dots = 0;
            m_spaces = 0;
        }
    }
    return false;
}

std::size_t count_lines(std::string_view text) {
    std::size_t lines = 1;
    for (char c : text)
        lines += c == '\n' ? 1 : 0;
    return lines;
}

WordsAndLines count_words_and_lines(std::string_view text) {
    WordsAndLines counts;
    if (largest_byte(text) >= 0x80) {
        counts.words = count_words(text);
        counts.lines = count_lines(text);
        return counts;
    }
    // In ASCII, white space is tab to carriage return and the space; a
    // word starts at each byte that is not, after one that is (or at the
    // start). Each byte is weighed against the one before it, with no state
    // carried from byte to byte.
    const auto space = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte == 0x20 || static_cast<unsigned char>(byte - 0x09) <= 0x04;
    };
    if (text.empty())
        return counts;
    std::size_t starts = space(text[0]) ? 0 : 1;
    std::size_t breaks = text[0] == '\n' ? 1 : 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        starts += (!space(text[i]) && space(text[i - 1])) ? 1 : 0;
        breaks += text[i] == '\n' ? 1 : 0;
    }
    counts.words = starts;
    counts.lines = 1 + breaks;
    return counts;
}

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// A font name in lower case: in `buffer` when it fits, as font names do,
// else in `spill`.
std::string_view folded(std::string_view name, std::array<char, 128>& buffer, std::string& spill) {
    char* out = buffer.data();
    if (name.size() > buffer.size()) {
        spill.resize(name.size());
        out = spill.data();
    }
    for (std::size_t i = 0; i < name.size(); ++i)
        out[i] = lower(name[i]);
    return std::string_view(out, name.size());
}

// Whether the name holds one of the marks (lower case) in any case.
template <std::size_t N>
bool contains_any_folded(std::string_view name, const std::array<std::string_view, N>& marks) {
    std::array<char, 128> buffer;
    std::string spill;
    const std::string_view lowered = folded(name, buffer, spill);
    for (std::string_view mark : marks)
        if (lowered.find(mark) != std::string_view::npos)
            return true;
    return false;
}

}  // namespace

bool is_bold_font_name(std::string_view name) {
    constexpr std::array<std::string_view, 9> marks{"bold", "black", "heavy", "demi", "-bd", "cmbx", "cmssbx",
                                                     "ecbx", "ecsx"};
    return contains_any_folded(name, marks);
}

bool is_monospace_font_name(std::string_view name) {
    constexpr std::array<std::string_view, 9> marks{"mono", "courier", "cursor", "typewriter", "consol", "inconsolata",
                                                     "menlo", "monaco", "code"};
    if (contains_any_folded(name, marks))
        return true;
    // The TeX typewriter faces: a first name part ending in "tt" before
    // its design size (cmtt10, sftt1000, t1xtt, t1xbtt-Slant_167).
    std::string_view first = name.substr(0, std::min(name.find_first_of("-_+,"), name.size()));
    while (!first.empty() && is_digit(first.back()))
        first.remove_suffix(1);
    return first.size() >= 3 && lower(first[first.size() - 1]) == 't' && lower(first[first.size() - 2]) == 't';
}

bool MonospaceFonts::operator()(const std::string& name) {
    // Runs of spans share a font: the last name asked comes first.
    if (m_last == &name)
        return m_last_monospace;
    m_last = &name;
    if (auto known = m_known.find(&name); known != m_known.end())
        return m_last_monospace = known->second;
    m_last_monospace = is_monospace_font_name(name);
    if (m_known.size() < max_known)
        m_known.emplace(&name, m_last_monospace);
    return m_last_monospace;
}

}  // namespace zarn::pdf
