#include "pdf/src/text/mark_folding.h"

#include "pdf/src/text/text_measure.h"

#include "core/src/unicode.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace zarn::pdf {

namespace {

// The combining mark a spacing accent stands for; 0 for other characters.
char32_t combining_form(char32_t c) {
    switch (c) {
    case U'`': return 0x300;
    case 0xB4: return 0x301;
    case U'^': case 0x2C6: return 0x302;
    case U'~': case 0x2DC: return 0x303;
    case 0xAF: case 0x2C9: return 0x304;
    case 0x2D8: return 0x306;
    case 0x2D9: return 0x307;
    case 0xA8: return 0x308;
    case 0x2DA: return 0x30A;
    case 0x2DD: return 0x30B;
    case 0x2C7: return 0x30C;
    case 0xB8: return 0x327;
    case 0x2DB: return 0x328;
    default: return core::is_nonspacing_mark(c) ? c : 0;
    }
}

// Marks from U+0300 to U+030C sit above the letter.
bool is_mark_above(char32_t mark) { return mark >= 0x300 && mark <= 0x30C; }

// A mark's overlap with a possible base must cover this share of its width.
constexpr double base_overlap_share = 0.5;
// A mark of no width may stand this far past its base's end (page units).
constexpr double zero_width_slack = 0.01;

double overlap(const PdfTextSpan& a, const PdfTextSpan& b) {
    return std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
}

// How well `base` holds the mark: its overlap, or for a mark of no width 1
// when the mark stands inside the base or at its end; 0 when it does not.
double hold(const PdfTextSpan* base, const PdfTextSpan& mark) {
    if (!base || base->text.empty() || is_mark_span(*base))
        return 0;
    if (!(mark.width > 0))
        return mark.x > base->x && mark.x <= base->x + base->width + zero_width_slack ? 1 : 0;
    const double shared = overlap(*base, mark);
    return shared >= base_overlap_share * mark.width ? shared : 0;
}


// TeX sets an accent over a letter by drawing the accent and moving back
// over it before the letter, so a word's run can end in the accent while
// the letter opens the next run, drawn over it ("fran¸" "caise"). When a
// run ends in a spacing accent and its right neighbour starts this share of
// a character's width or more inside it, the accent goes onto the
// neighbour's first letter.
constexpr double trailing_accent_overlap = 0.5;

bool is_blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

void move_trailing_accent(PdfTextSpan& span, PdfTextSpan& next) {
    const std::string& text = span.text;
    if (text.size() < 2 || next.text.empty())
        return;
    // Of ASCII only the grave, circumflex and tilde are accents TeX sets so.
    const unsigned char back = static_cast<unsigned char>(text.back());
    if (back < 0x80 && back != '`' && back != '^' && back != '~')
        return;
    const std::size_t characters = count_characters(text);
    if (characters < 2)
        return;
    // The last character: step back over UTF-8 continuation bytes.
    std::size_t last = text.size() - 1;
    while (last > 0 && (static_cast<unsigned char>(text[last]) & 0xC0) == 0x80)
        --last;
    std::size_t at = last;
    const char32_t accent = core::next_code_point(text, at);
    if (combining_form(accent) == 0 || core::is_nonspacing_mark(accent))
        return;
    std::size_t first = 0;
    if (!core::is_letter(core::next_code_point(next.text, first)))
        return;
    const double step = span.width / double(characters);
    const double inside = span.x + span.width - next.x;
    if (!(step > 0) || !(inside >= trailing_accent_overlap * step))
        return;
    PdfTextSpan mark;
    mark.text = text.substr(last);
    mark.x = next.x;
    mark.width = std::min(inside, step);
    span.text.erase(last);
    span.width = std::max(0.0, span.width - step);
    fold_mark(next, mark);
}

}  // namespace

bool is_mark_span(const PdfTextSpan& span) {
    const std::string& text = span.text;
    if (text.empty())
        return false;
    // Letters and digits, the text of nearly every span, answer at once.
    const unsigned char first = static_cast<unsigned char>(text[0]);
    if (first < 0x80 && first != '`' && first != '^' && first != '~')
        return false;
    for (std::size_t position = 0; position < text.size();) {
        if (combining_form(core::next_code_point(text, position)) == 0)
            return false;
    }
    return true;
}

MarkBase mark_base(const PdfTextSpan* before, const PdfTextSpan& mark, const PdfTextSpan* after) {
    const double on_before = hold(before, mark);
    const double on_after = hold(after, mark);
    if (on_before <= 0 && on_after <= 0)
        return MarkBase::none;
    // A mark of no width follows the letter it was drawn after.
    return on_before >= on_after ? MarkBase::before : MarkBase::after;
}

void fold_mark(PdfTextSpan& base, const PdfTextSpan& mark) {
    const std::size_t characters = count_characters(base.text);
    if (characters == 0)
        return;
    // The letter under the mark's middle (for a mark of no width, the one it
    // ends), by the base's mean character width.
    const double middle = mark.width > 0 ? mark.x + mark.width / 2 : mark.x - zero_width_slack;
    const double step = base.width > 0 ? base.width / double(characters) : 0;
    const double slot = step > 0 ? std::floor((middle - base.x) / step) : 0;
    const std::size_t letter = slot > 0 ? std::size_t(std::min(slot, double(characters - 1))) : 0;

    // The byte ranges of that letter and of the marks already after it.
    std::size_t start = 0;
    std::size_t letter_end = 0;
    char32_t base_letter = 0;
    for (std::size_t index = 0; index <= letter; ++index) {
        start = letter_end;
        base_letter = core::next_code_point(base.text, letter_end);
    }
    std::size_t end = letter_end;
    for (std::size_t next = end; next < base.text.size();) {
        if (!core::is_nonspacing_mark(core::next_code_point(base.text, next)))
            break;
        end = next;
    }

    std::string marks;
    bool above = false;
    for (std::size_t at = 0; at < mark.text.size();) {
        const char32_t combining = combining_form(core::next_code_point(mark.text, at));
        above = above || is_mark_above(combining);
        core::append_utf8(marks, combining);
    }
    std::string text = base.text.substr(0, start);
    if (above && base_letter == 0x131)
        text += 'i';
    else if (above && base_letter == 0x237)
        text += 'j';
    else
        text.append(base.text, start, letter_end - start);
    text.append(base.text, letter_end, end - letter_end);
    text += marks;
    text.append(base.text, end);
    base.text = core::normalize_nfc(text);
}

namespace {

// The walk both forms of a line share: `at(i)` is the line's i-th span, left
// to right, and `keep(to, from)` moves the line's entry `from` to place `to`.
// Returns how many entries stay.
template <class At, class Keep>
std::size_t fold_marks(std::size_t count, At at, Keep keep) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The letter may follow a blank run (a space drawn over the accent).
        for (std::size_t k = i + 1; k < count && k <= i + 2; ++k) {
            if (!is_blank(at(k).text)) {
                move_trailing_accent(at(i), at(k));
                break;
            }
        }
        PdfTextSpan& mark = at(i);
        if (is_mark_span(mark)) {
            PdfTextSpan* before = kept > 0 ? &at(kept - 1) : nullptr;
            PdfTextSpan* after = i + 1 < count ? &at(i + 1) : nullptr;
            switch (mark_base(before, mark, after)) {
            case MarkBase::before:
                fold_mark(*before, mark);
                continue;
            case MarkBase::after:
                fold_mark(*after, mark);
                continue;
            case MarkBase::none:
                break;
            }
        }
        if (kept != i)
            keep(kept, i);
        ++kept;
    }
    return kept;
}

}  // namespace

void fold_line_marks(std::vector<PdfTextSpan>& spans) {
    if (spans.size() < 2)
        return;
    std::size_t kept = fold_marks(
        spans.size(), [&](std::size_t i) -> PdfTextSpan& { return spans[i]; },
        [&](std::size_t to, std::size_t from) { spans[to] = std::move(spans[from]); });
    spans.erase(spans.begin() + std::ptrdiff_t(kept), spans.end());
}

void fold_line_marks_at(std::span<PdfTextSpan> spans, std::vector<std::size_t>& line) {
    if (line.size() < 2)
        return;
    std::size_t kept = fold_marks(
        line.size(), [&](std::size_t i) -> PdfTextSpan& { return spans[line[i]]; },
        [&](std::size_t to, std::size_t from) { line[to] = line[from]; });
    line.resize(kept);
}

}  // namespace zarn::pdf
