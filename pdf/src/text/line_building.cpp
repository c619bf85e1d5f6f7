#include "pdf/src/text/line_building.h"

#include "pdf/src/text/numeric.h"
#include "pdf/src/text/text_measure.h"

#include <cmath>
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

std::string_view font_name_of(const PdfTextSpan& span) {
    return span.font_name ? std::string_view(*span.font_name) : std::string_view();
}

}  // namespace

double mean_character_width(const PdfTextSpan& span) {
    return mean_character_width(span, count_characters(span.text));
}

bool is_cjk_character(char32_t c) {
    struct Range {
        char32_t first;
        char32_t last;
    };
    static constexpr Range ranges[] = {
        {0x1100, 0x11FF},   {0x2E80, 0x2EFF},   {0x2F00, 0x2FDF}, {0x2FF0, 0x2FFF}, {0x3000, 0x303F},
        {0x3040, 0x309F},   {0x30A0, 0x30FF},   {0x3100, 0x312F}, {0x3130, 0x318F}, {0x31F0, 0x31FF},
        {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xAC00, 0xD7AF}, {0xF900, 0xFAFF}, {0xFF00, 0xFFEF},
        {0x20000, 0x2A6DF}, {0x2A700, 0x323AF},
    };
    for (const auto& range : ranges)
        if (c >= range.first && c <= range.last)
            return true;
    return false;
}

bool needs_word_space(const PdfTextSpan& left, const PdfTextSpan& right, double gap) {
    return word_space(left, count_characters(left.text), right, count_characters(right.text), gap);
}

void insert_word_spaces(std::span<PdfTextSpan> spans) {
    if (spans.size() < 2)
        return;
    std::size_t left_characters = count_characters(spans[0].text);
    for (std::size_t i = 0; i + 1 < spans.size(); ++i) {
        PdfTextSpan& left = spans[i];
        PdfTextSpan& right = spans[i + 1];
        std::size_t right_characters = count_characters(right.text);
        double gap = right.x - (left.x + left.width);
        if (word_space(left, left_characters, right, right_characters, gap)) {
            auto last = last_character(left.text);
            auto first = first_character(right.text);
            bool between_cjk = last && first && is_cjk_character(*last) && is_cjk_character(*first);
            if (!between_cjk) {
                right.text.insert(right.text.begin(), ' ');
                ++right_characters;
            }
        }
        // The next pair sees this span's text as it is now, space included.
        left_characters = right_characters;
    }
}

std::vector<PdfTextSpan> merge_line_spans(std::vector<PdfTextSpan> spans) {
    std::vector<PdfTextSpan> merged;
    if (spans.empty())
        return merged;
    merged.reserve(spans.size());
    merged.push_back(std::move(spans[0]));
    // The absorbing span's character count grows with its text; kept here so
    // that a long run of pieces is not recounted at every piece.
    std::size_t last_characters = count_characters(merged.back().text);
    for (std::size_t i = 1; i < spans.size(); ++i) {
        PdfTextSpan& piece = spans[i];
        PdfTextSpan& last = merged.back();
        std::size_t piece_characters = count_characters(piece.text);
        bool same_font = font_name_of(last) == font_name_of(piece);
        bool same_size = std::fabs(last.font_size - piece.font_size) < 0.1;
        double gap = piece.x - (last.x + last.width);
        bool together = gap < 0 ? std::fabs(gap) < 0.5 * mean_character_width(last, last_characters)
                                : !word_space(last, last_characters, piece, piece_characters, gap);
        if (same_font && same_size && together) {
            last.text += piece.text;
            last.width = piece.x + piece.width - last.x;
            last_characters += piece_characters;
            continue;
        }
        merged.push_back(std::move(piece));
        last_characters = piece_characters;
    }
    return merged;
}

std::vector<PdfTextLine> build_text_lines(std::vector<PdfTextSpan> spans) {
    std::vector<PdfTextLine> lines;
    if (spans.empty())
        return lines;
    auto by_baseline = ascending_order(spans.size(), [&](std::size_t i) { return spans[i].y; });

    BaselineGroups groups(line_baseline_tolerance, max_text_lines);
    for (std::size_t position : by_baseline) {
        PdfTextSpan& span = spans[position];
        auto line = groups.find_or_open(span.y);
        if (!line) {
            // At the cap: no more lines, the span goes where it fits best.
            line = groups.nearest(span.y);
        } else if (*line == lines.size()) {
            lines.emplace_back();
        }
        lines[*line].spans.push_back(std::move(span));
    }

    std::vector<double> baselines;
    for (auto& line : lines) {
        baselines.clear();
        for (const auto& span : line.spans)
            baselines.push_back(span.y);
        line.baseline = *median_in_place(baselines);
        if (line.spans.size() >= 2) {
            auto by_x = ascending_order(line.spans.size(), [&](std::size_t i) { return line.spans[i].x; });
            line.spans = gather(std::move(line.spans), by_x);
        }
        insert_word_spaces(line.spans);
        line.spans = merge_line_spans(std::move(line.spans));
    }

    auto top_first = descending_order(lines.size(), [&](std::size_t i) { return lines[i].baseline; });
    return gather(std::move(lines), top_first);
}

}  // namespace zarn::pdf
