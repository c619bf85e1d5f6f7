// Text lines from spans: build_text_lines groups spans that share a
// baseline into lines, orders each line left to right and the lines top to
// bottom; needs_word_space decides whether the gap between two neighbouring
// spans is a word space; insert_word_spaces writes the spaces it asks for;
// merge_line_spans joins the pieces of one run of text into one span.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/limits.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace zarn::pdf {

// One line of the reading order.
struct PdfTextLine {
    // Left to right for a horizontal line; top to bottom for a vertical
    // column (only the reading-order driver builds those).
    std::vector<PdfTextSpan> spans;
    // Page space: the y of a horizontal line's baseline (the median y of its
    // spans), the x of a vertical column. For a line of rotated text, the
    // same median in the frame turned with the text.
    double baseline = 0;
    bool is_vertical = false;
};

// Baselines within this distance of a line's first span share the line.
inline constexpr double line_baseline_tolerance = 2.0;

// The span's width per character (Unicode scalar value) of its text when
// both are positive, otherwise its font size.
double mean_character_width(const PdfTextSpan& span);

// Letters set off the baseline inside a word (the lowered E of the TeX
// logo sits 0.5 ex down, that of BibTeX 0.7 ex), superscripts, subscripts
// and footnote marks belong to the line beside them: a span at most this
// share of the line's font size (the larger of its own and that of the span
// it touches) off the line's baseline, whose ends come within
// `shifted_touch_reach` of its font size of a span of the line, beside it
// rather than stacked over it (overlapping it by at most
// `shifted_overlap_share` of the narrower of the two, as the raised A of
// the LaTeX logo does: labels of a chart axis one above the other stay
// lines of their own). An accent
// or combining mark drawn by itself belongs to the line when its middle
// stands over a span of the line, within the same reach.
inline constexpr double shifted_baseline_reach = 0.6;
inline constexpr double shifted_touch_reach = 0.1;
inline constexpr double shifted_overlap_share = 0.85;

// Whether `span` sits shifted beside `neighbour`, a span of a line at
// `baseline`.
bool sits_shifted_beside(const PdfTextSpan& span, double baseline, const PdfTextSpan& neighbour);

// Whether a character belongs to the CJK scripts written without spaces
// between words (Han, Kana, Bopomofo, their punctuation and full-width
// forms; not Hangul): between two of them a word space is written only when
// the gap is wider than half the font size.
bool is_unspaced_cjk_character(char32_t c);

// Whether `gap` (right.x - (left.x + left.width), computed by the caller) is
// a word space between the two spans: judged against half the space width
// when either span knows it (the left span's first), otherwise against the
// spans' mean font size and mean character width. A gap of 0 or less never
// is.
bool needs_word_space(const PdfTextSpan& left, const PdfTextSpan& right, double gap);

// The same, with the spans' character counts already known: a caller that
// grows a span piece by piece keeps its count instead of recounting the
// whole text at every piece.
bool needs_word_space(const PdfTextSpan& left, std::size_t left_characters, const PdfTextSpan& right,
                      std::size_t right_characters, double gap);

// Puts one U+0020 in front of the text of every span that follows a word
// space (none between two unspaced CJK characters closer than half the font
// size). `spans` are one line, left to
// right; x and width stay as they are.
void insert_word_spaces(std::span<PdfTextSpan> spans);

// Joins each span of one line (left to right) into the span before it when
// both are in the same font and size and the gap between them is no word
// space (or a small overlap); the absorbing span's text grows and its width
// reaches the right end of the absorbed one.
std::vector<PdfTextSpan> merge_line_spans(std::vector<PdfTextSpan> spans);

// The same on a line the caller keeps: merged pieces leave the vector.
void merge_line_spans_in_place(std::vector<PdfTextSpan>& spans);

// insert_word_spaces and then merge_line_spans over one line, given a span
// at a time, left to right: a line of many pieces that merge never holds
// them all at once. Each span waits for the next, which decides its space.
// The spans are worked on where the caller holds them: a span given to
// add() must stay in place until the next add() or finish(), which may
// put a space in front of its text and move it into the line; a span
// merged into the one before it is left where it is.
class LineSpanMerger {
public:
    // Room for `count` merged spans.
    void reserve(std::size_t count) { m_spans.reserve(count); }
    void add(PdfTextSpan& span);
    // The line's spans; the merger is empty after it.
    std::vector<PdfTextSpan> finish();

private:
    void merge(PdfTextSpan& piece, std::size_t piece_characters);

    std::vector<PdfTextSpan> m_spans;  // merged so far
    PdfTextSpan* m_pending = nullptr;  // the last span added, its text final
    std::size_t m_pending_characters = 0;
    std::size_t m_last_characters = 0;  // of m_spans.back()
};

// Consumes the spans and returns their lines, the top of the page first:
// spans whose baseline lies within 2.0 of a line's first span join it, each
// line's spans sorted by x, spaced and merged. Beyond limits::max_text_lines lines a
// span joins the line whose first baseline is nearest. Never fails.
std::vector<PdfTextLine> build_text_lines(std::vector<PdfTextSpan> spans);

// The lines build_text_lines makes of the spans at `positions` of `spans`,
// taken in that order; those spans are moved out, the others stay as they
// are.
std::vector<PdfTextLine> build_text_lines_at(std::vector<PdfTextSpan>& spans, std::span<const std::size_t> positions);

}  // namespace zarn::pdf
