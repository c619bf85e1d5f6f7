// What a cell's text looks like, for telling a table from text that lines
// up like one: numbers, page numbers, list markers, section numbers, dot
// leaders and words. All work on UTF-8 text and ignore the white space
// around it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zarn::pdf {

// A number as tables print them: digits with separators, a sign, a
// currency sign, a percent sign or accounting brackets ("1,234.5",
// "-3", "12%", "$4", "(12)").
bool is_number_text(std::string_view text);

// A page number of a contents line: an integer of at most five digits or a
// lower-case roman numeral.
bool is_page_number(std::string_view text);

// The mark that opens a list item: one bullet-like symbol ("•", "–", "*",
// "o"), an enumerator closed by "." or ")" ("1.", "a)", "(iv)", "B."), or
// the key of a reference list ("[12]", "[Knu84]").
bool is_list_marker(std::string_view text);

// A section number that opens a contents line: "3", "3.1", "A.2", "IV".
bool is_section_number(std::string_view text);

// The text ends with the page references of an index entry: a page number
// or range ("146", "71–73", "xii") after a comma or leader dots, a comma
// after it allowed ("transformation, 146", "vskip . . . 71–73, 94,").
bool ends_with_page_reference(std::string_view text);

// Whether the text holds a run of leader dots (". . ." or "...", three or
// more dots with at most one space between neighbours).
bool has_dot_leader(std::string_view text);

// The same asked of texts read one after another, as if joined: fed piece
// by piece, true once the pieces so far hold a leader.
class DotLeaderScan {
public:
    bool feed(std::string_view text);

private:
    std::size_t m_dots = 0;
    std::size_t m_spaces = 0;
};

// Lines of the text ("\n" between them), at least one.
std::size_t count_lines(std::string_view text);

// Words (as count_words counts them) and lines of the text, in one look at
// it; text all in ASCII is counted without a branch per byte.
struct WordsAndLines {
    std::size_t words = 0;
    std::size_t lines = 1;
};
WordsAndLines count_words_and_lines(std::string_view text);

// A font name of a bold face, in any case: "Bold", "Black", "Heavy",
// "Semibold", "Demi", "-Bd", and the TeX bold extended faces (CMBX10,
// CMSSBX10, ECBX1000, LMRoman10-Bold).
bool is_bold_font_name(std::string_view name);

// A font name of a typewriter face, in any case: Courier, the "Mono"
// families (DejaVu Sans Mono, Liberation Mono, LMMono), Consolas,
// Inconsolata, Menlo, Monaco, Source Code, TeX Gyre Cursor, and the TeX
// typewriter faces named "...tt" with their design size (cmtt10, t1xtt).
bool is_monospace_font_name(std::string_view name);

// Typewriter faces by font name, each name tested once: a page's spans
// share a few names, held once each, many times over. Names are known by
// address, so they must outlive the memo; past `max_known` names the rest
// are tested every time.
class MonospaceFonts {
public:
    bool operator()(const std::string& name);

private:
    static constexpr std::size_t max_known = 64;
    std::unordered_map<const std::string*, bool> m_known;
    const std::string* m_last = nullptr;
    bool m_last_monospace = false;
};

}  // namespace zarn::pdf
