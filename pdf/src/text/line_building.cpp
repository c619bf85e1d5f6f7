#include "pdf/src/text/line_building.h"

#include "pdf/src/limits.h"
#include "pdf/src/text/mark_folding.h"
#include "pdf/src/text/numeric.h"
#include "pdf/src/text/text_measure.h"

#include "core/src/unicode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace zarn::pdf {

namespace {

// Mean character width from a character count the caller already has.
double mean_character_width(const PdfTextSpan& span, std::size_t characters) {
    if (characters > 0 && span.width > 0)
        return span.width / double(characters);
    return span.font_size;
}

bool word_space(const PdfTextSpan& left, std::size_t left_characters, const PdfTextSpan& right,
                std::size_t right_characters, double gap) {
    if (gap <= 0)
        return false;
    double size = (left.font_size + right.font_size) / 2;
    if (size <= 0)
        return false;
    // A known space width is the best evidence; nothing else is weighed.
    if (left.space_width)
        return gap > 0.5 * *left.space_width;
    if (right.space_width)
        return gap > 0.5 * *right.space_width;
    double character = (mean_character_width(left, left_characters) + mean_character_width(right, right_characters)) / 2;
    double scale = fold_max(size, character);
    double ratio = gap / scale;
    if (ratio < 0.03)
        return false;
    if (ratio > 0.15)
        return true;
    // In between, narrow characters (condensed or CJK-heavy text) need a
    // relatively wider gap before it reads as a space.
    double thousandths = 1000 * character / scale;
    double divisor = thousandths < 300 ? 2 : thousandths < 500 ? 4 : thousandths < 700 ? 5 : 6;
    return gap > character / divisor;
}

// Whether a word-space gap between `left` and `right` is still written as
// nothing: between two characters of a script written without spaces, unless
// the gap is wider than half the font size (table cells, letter-spaced text).
bool joins_unspaced_cjk(const PdfTextSpan& left, const PdfTextSpan& right, double gap) {
    // The right span's first character, the cheaper to find, is looked at
    // first: in most text it settles the question.
    auto first = first_character(right.text);
    if (!first || !is_unspaced_cjk_character(*first))
        return false;
    auto last = last_character(left.text);
    if (!last || !is_unspaced_cjk_character(*last))
        return false;
    return !(gap > 0.5 * (left.font_size + right.font_size) / 2);
}

// A note mark opening a line (a footnote's raised "1" or "*" in smaller
// type, set tight against the note's first word) is a word of its own.
bool opens_with_note_mark(const PdfTextSpan& mark, std::size_t mark_characters, const PdfTextSpan& next, double gap) {
    return mark_characters > 0 && mark_characters <= 3 && mark.font_size < 0.9 * next.font_size &&
           mark.y - next.y > 0.2 * next.font_size && gap > -0.5 * mean_character_width(mark, mark_characters);
}

// Whether a word space goes in front of `right`: the gap is a word space (or
// `left` opens the line with a note mark) and the pair is not two unspaced
// CJK characters set close.
bool spaced_pair(const PdfTextSpan& left, std::size_t left_characters, const PdfTextSpan& right,
                 std::size_t right_characters, bool left_opens_line) {
    double gap = right.x - (left.x + left.width);
    bool space = word_space(left, left_characters, right, right_characters, gap) ||
                 (left_opens_line && opens_with_note_mark(left, left_characters, right, gap));
    return space && !joins_unspaced_cjk(left, right, gap);
}

std::string_view font_name_of(const PdfTextSpan& span) {
    return span.font_name ? std::string_view(*span.font_name) : std::string_view();
}

// Merges `piece` into `absorbing` when both have one font and size and
// nothing wider than a word space lies between them (a small overlap counts
// as together); `absorbing_characters` follows the absorbing span's text.
bool absorb_piece(PdfTextSpan& absorbing, std::size_t& absorbing_characters, const PdfTextSpan& piece,
                  std::size_t piece_characters) {
    // The cheap tests first. Spans of one font share its name, so equal
    // pointers spare comparing the names.
    if (!(std::fabs(absorbing.font_size - piece.font_size) < 0.1))
        return false;
    if (absorbing.font_name != piece.font_name && font_name_of(absorbing) != font_name_of(piece))
        return false;
    double gap = piece.x - (absorbing.x + absorbing.width);
    bool together = gap < 0 ? std::fabs(gap) < 0.5 * mean_character_width(absorbing, absorbing_characters)
                            : !word_space(absorbing, absorbing_characters, piece, piece_characters, gap);
    if (!together)
        return false;
    absorbing.text += piece.text;
    absorbing.width = piece.x + piece.width - absorbing.x;
    absorbing_characters += piece_characters;
    return true;
}

}  // namespace

double mean_character_width(const PdfTextSpan& span) {
    return mean_character_width(span, count_characters(span.text));
}

bool is_unspaced_cjk_character(char32_t c) {
    struct Range {
        char32_t first;
        char32_t last;
    };
    // Han, Kana, Bopomofo and their symbols and forms. Hangul is left out:
    // Korean separates its words with spaces.
    static constexpr Range ranges[] = {
        {0x2E80, 0x2EFF},   {0x2F00, 0x2FDF},   {0x2FF0, 0x2FFF}, {0x3000, 0x303F}, {0x3040, 0x309F},
        {0x30A0, 0x30FF},   {0x3100, 0x312F},   {0x31F0, 0x31FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
        {0xF900, 0xFAFF},   {0xFF00, 0xFFEF},   {0x20000, 0x2A6DF}, {0x2A700, 0x323AF},
    };
    for (const auto& range : ranges)
        if (c >= range.first && c <= range.last)
            return true;
    return false;
}

bool needs_word_space(const PdfTextSpan& left, const PdfTextSpan& right, double gap) {
    return word_space(left, count_characters(left.text), right, count_characters(right.text), gap);
}

bool needs_word_space(const PdfTextSpan& left, std::size_t left_characters, const PdfTextSpan& right,
                      std::size_t right_characters, double gap) {
    return word_space(left, left_characters, right, right_characters, gap);
}

void insert_word_spaces(std::span<PdfTextSpan> spans) {
    if (spans.size() < 2)
        return;
    std::size_t left_characters = count_characters(spans[0].text);
    for (std::size_t i = 0; i + 1 < spans.size(); ++i) {
        PdfTextSpan& left = spans[i];
        PdfTextSpan& right = spans[i + 1];
        std::size_t right_characters = count_characters(right.text);
        if (spaced_pair(left, left_characters, right, right_characters, i == 0)) {
            right.text.insert(right.text.begin(), ' ');
            ++right_characters;
        }
        // The next pair sees this span's text as it is now, space included.
        left_characters = right_characters;
    }
}

void merge_line_spans_in_place(std::vector<PdfTextSpan>& spans) {
    if (spans.empty())
        return;
    // spans[0 .. last] is the result so far; later spans are merged into
    // spans[last] or moved up behind it.
    std::size_t last = 0;
    // The absorbing span's character count grows with its text; kept here so
    // that a long run of pieces is not recounted at every piece.
    std::size_t last_characters = count_characters(spans[0].text);
    for (std::size_t i = 1; i < spans.size(); ++i) {
        PdfTextSpan& piece = spans[i];
        std::size_t piece_characters = count_characters(piece.text);
        if (absorb_piece(spans[last], last_characters, piece, piece_characters))
            continue;
        ++last;
        if (last != i)
            spans[last] = std::move(piece);
        last_characters = piece_characters;
    }
    spans.erase(spans.begin() + std::ptrdiff_t(last + 1), spans.end());
}

void LineSpanMerger::add(PdfTextSpan& span) {
    std::size_t characters = count_characters(span.text);
    if (m_pending) {
        // The word space of insert_word_spaces, between the waiting span
        // and this one.
        if (spaced_pair(*m_pending, m_pending_characters, span, characters, m_spans.empty())) {
            span.text.insert(span.text.begin(), ' ');
            ++characters;
        }
        merge(*m_pending, m_pending_characters);
    }
    m_pending = &span;
    m_pending_characters = characters;
}

std::vector<PdfTextSpan> LineSpanMerger::finish() {
    if (m_pending) {
        merge(*m_pending, m_pending_characters);
        m_pending = nullptr;
    }
    return std::move(m_spans);
}

// One step of merge_line_spans_in_place: a piece that is absorbed stays
// where it is, one that is not moves into the line.
void LineSpanMerger::merge(PdfTextSpan& piece, std::size_t piece_characters) {
    if (!m_spans.empty() && absorb_piece(m_spans.back(), m_last_characters, piece, piece_characters))
        return;
    m_spans.push_back(std::move(piece));
    m_last_characters = piece_characters;
}

std::vector<PdfTextSpan> merge_line_spans(std::vector<PdfTextSpan> spans) {
    merge_line_spans_in_place(spans);
    return spans;
}

namespace {

// Accent-like characters standing alone that are no marks to fold onto a
// letter (quotes, modifier letters): off the baseline they stay off the
// line rather than join a word as a stray mark.
bool is_spacing_accent(char32_t c) {
    switch (c) {
    case U'^': case U'`': case U'~': case U'\'': case U'"': case 0xA8: case 0xAF: case 0xB4: case 0xB8:
        return true;
    default:
        return c >= 0x2B0 && c <= 0x2FF;  // spacing modifier letters
    }
}

bool only_accents(std::string_view text) {
    for (std::size_t position = 0; position < text.size();) {
        char32_t c = core::next_code_point(text, position);
        if (!is_spacing_accent(c) && !core::is_white_space(c))
            return false;
    }
    return true;
}

// What a span off a line's baseline may be: text, a mark to fold onto the
// letter it stands over, or a stray accent that never joins.
enum class ShiftedKind : std::uint8_t { text, mark, stray };

ShiftedKind shifted_kind(const PdfTextSpan& span) {
    if (is_mark_span(span))
        return ShiftedKind::mark;
    return only_accents(span.text) ? ShiftedKind::stray : ShiftedKind::text;
}

}  // namespace

namespace {

// Lines of at most this many spans may be runs shifted off a neighbouring
// line's baseline.
constexpr std::size_t max_shifted_line_spans = 4;

// The extents of one line's members, left edges ascending.
struct LineExtents {
    struct Extent {
        double left;
        double right;
        double size;
    };
    std::vector<Extent> spans;
};

// Whether [left, right] overlaps [other_left, other_right] by at most
// `shifted_overlap_share` of the narrower: beside it, not stacked over it.
bool beside(double left, double right, double other_left, double other_right) {
    const double overlap = std::min(right, other_right) - std::max(left, other_left);
    return overlap <= shifted_overlap_share * std::min(right - left, other_right - other_left);
}

// The font size of a span of the line that [left, right] comes within
// `reach` of (and, unless `stacked` may be, stands beside); nothing when
// none does.
std::optional<double> touches(const LineExtents& line, double left, double right, double reach, bool stacked) {
    auto after = std::upper_bound(line.spans.begin(), line.spans.end(), right + reach,
                                  [](double x, const LineExtents::Extent& span) { return x < span.left; });
    for (auto it = after; it != line.spans.begin();) {
        --it;
        if (it->right >= left - reach && (stacked || beside(left, right, it->left, it->right)))
            return it->size;
        // Further left spans end further left in a line of text.
        if (after - it > 2)
            break;
    }
    return std::nullopt;
}

// Moves the members of small lines whose every span sits shifted beside a
// span of the line just below or above into that line: otherwise a letter
// set off the baseline inside a word stands alone as a line of its own and
// splits the word. `line_of` holds each member's line, lines numbered by
// ascending baseline.
void attach_shifted_lines(std::vector<std::uint32_t>& line_of, const BaselineGroups& groups,
                          std::span<const double> xs, std::span<const double> rights, std::span<const double> sizes,
                          std::span<const double> ys, std::span<const ShiftedKind> kinds) {
    const std::size_t line_count = groups.size();
    std::vector<std::vector<std::size_t>> members(line_count);
    for (std::size_t k = 0; k < line_of.size(); ++k)
        members[line_of[k]].push_back(k);
    std::vector<std::optional<LineExtents>> extents(line_count);
    auto extents_of = [&](std::size_t line) -> const LineExtents& {
        if (!extents[line]) {
            LineExtents made;
            for (std::size_t k : members[line])
                made.spans.push_back(LineExtents::Extent{xs[k], rights[k], sizes[k]});
            std::sort(made.spans.begin(), made.spans.end(),
                      [](const auto& a, const auto& b) { return total_less(a.left, b.left); });
            extents[line] = std::move(made);
        }
        return *extents[line];
    };
    std::vector<bool> moved(line_count, false);
    for (std::size_t line = 0; line < line_count; ++line) {
        const auto& own = members[line];
        if (own.empty() || own.size() > max_shifted_line_spans)
            continue;
        std::optional<std::size_t> target;
        double target_distance = 0;
        for (std::size_t neighbour : {line - 1, line + 1}) {
            if (neighbour >= line_count || moved[neighbour] || members[neighbour].size() < own.size())
                continue;
            // Of two lines with as many spans, the one of marks or of
            // smaller text is the shifted one.
            const bool as_many = members[neighbour].size() == own.size();
            const double baseline = groups.reference(neighbour);
            bool all = true;
            double distance = 0;
            for (std::size_t k : own) {
                const double off = std::abs(ys[k] - baseline);
                const double size = sizes[k];
                std::optional<double> touched;
                if (kinds[k] == ShiftedKind::mark) {
                    const double middle = (xs[k] + rights[k]) / 2;
                    touched = touches(extents_of(neighbour), middle, middle, 0, true);
                } else if (kinds[k] == ShiftedKind::text) {
                    touched = touches(extents_of(neighbour), xs[k], rights[k], shifted_touch_reach * size, false);
                }
                const bool subordinate = kinds[k] == ShiftedKind::mark || (touched && size < *touched - 0.1);
                if (!(size > 0) || !touched || !(off <= shifted_baseline_reach * fold_max(size, *touched)) ||
                    (as_many && !subordinate)) {
                    all = false;
                    break;
                }
                distance = std::max(distance, off);
            }
            if (all && (!target || distance < target_distance)) {
                target = neighbour;
                target_distance = distance;
            }
        }
        if (!target)
            continue;
        for (std::size_t k : own)
            line_of[k] = std::uint32_t(*target);
        moved[line] = true;
    }
}

}  // namespace

bool sits_shifted_beside(const PdfTextSpan& span, double baseline, const PdfTextSpan& neighbour) {
    const ShiftedKind kind = shifted_kind(span);
    const double size = span.font_size;
    if (kind == ShiftedKind::stray || !(size > 0))
        return false;
    if (!(std::abs(span.y - baseline) <= shifted_baseline_reach * fold_max(size, neighbour.font_size)))
        return false;
    const double left = neighbour.x;
    const double right = neighbour.x + neighbour.width;
    if (kind == ShiftedKind::mark) {
        const double middle = span.x + span.width / 2;
        return middle >= left && middle <= right;
    }
    const double reach = shifted_touch_reach * size;
    return span.x <= right + reach && span.x + span.width >= left - reach &&
           beside(span.x, span.x + span.width, left, right);
}

std::vector<PdfTextLine> build_text_lines_at(std::vector<PdfTextSpan>& spans, std::span<const std::size_t> positions) {
    std::vector<PdfTextLine> lines;
    if (positions.empty())
        return lines;
    // Members are numbered 0 .. count-1 in the order given; their baselines
    // and left edges are read once, so that grouping and sorting do not go
    // back to the (large) span records.
    const std::size_t count = positions.size();
    std::vector<double> ys(count);
    std::vector<double> xs(count);
    std::vector<double> rights(count);
    std::vector<double> sizes(count);
    std::vector<ShiftedKind> kinds(count);
    for (std::size_t k = 0; k < count; ++k) {
        const PdfTextSpan& span = spans[positions[k]];
        ys[k] = span.y;
        xs[k] = span.x;
        rights[k] = span.x + span.width;
        sizes[k] = span.font_size;
        kinds[k] = shifted_kind(span);
    }
    auto by_baseline = ascending_order(count, [&](std::size_t k) { return ys[k]; });

    // The line of every member, found in ascending baseline order.
    BaselineGroups groups(line_baseline_tolerance, limits::max_text_lines);
    std::vector<std::uint32_t> line_of(count);
    for (std::size_t k : by_baseline) {
        auto line = groups.find_or_open(ys[k]);
        // At the cap: no more lines, the span goes where it fits best.
        line_of[k] = std::uint32_t(line ? *line : *groups.nearest(ys[k]));
    }
    attach_shifted_lines(line_of, groups, xs, rights, sizes, ys, kinds);

    // Each line's members in the order grouping met them, laid out one line
    // after another, so that each span moves once, straight into its line.
    const std::size_t line_count = groups.size();
    std::vector<std::size_t> starts(line_count + 1, 0);
    for (std::size_t k = 0; k < count; ++k)
        ++starts[line_of[k] + 1];
    for (std::size_t line = 0; line < line_count; ++line)
        starts[line + 1] += starts[line];
    std::vector<std::size_t> members(count);
    {
        std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
        for (std::size_t k : by_baseline)
            members[next[line_of[k]]++] = k;
    }

    lines.resize(line_count);
    std::vector<double> baselines;
    std::vector<std::pair<std::int64_t, std::size_t>> by_x;
    for (std::size_t line = 0; line < line_count; ++line) {
        auto first = members.begin() + std::ptrdiff_t(starts[line]);
        auto last = members.begin() + std::ptrdiff_t(starts[line + 1]);
        if (first == last)
            continue;  // its spans joined a neighbouring line
        baselines.clear();
        by_x.clear();
        // Left to right; equal x keep the grouping order (the rank).
        for (auto it = first; it != last; ++it) {
            baselines.push_back(ys[*it]);
            by_x.emplace_back(total_order_key(xs[*it]), std::size_t(it - first));
        }
        std::sort(by_x.begin(), by_x.end());
        PdfTextLine& out = lines[line];
        out.baseline = *median_in_place(baselines);
        out.spans.reserve(by_x.size());
        for (const auto& [key, rank] : by_x)
            out.spans.push_back(std::move(spans[positions[*(first + std::ptrdiff_t(rank))]]));
        fold_line_marks(out.spans);
        insert_word_spaces(out.spans);
        merge_line_spans_in_place(out.spans);
    }

    std::erase_if(lines, [](const PdfTextLine& line) { return line.spans.empty(); });
    auto top_first = descending_order(lines.size(), [&](std::size_t i) { return lines[i].baseline; });
    return gather(std::move(lines), top_first);
}

std::vector<PdfTextLine> build_text_lines(std::vector<PdfTextSpan> spans) {
    std::vector<std::size_t> positions(spans.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        positions[i] = i;
    return build_text_lines_at(spans, positions);
}

}  // namespace zarn::pdf
