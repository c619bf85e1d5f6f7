#include "pdf/src/text/bidi_lines.h"

#include "core/src/unicode.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace zarn::pdf {

namespace {

bool is_right_to_left_character(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

// Whether a UTF-8 lead byte can start one of the ranges above: U+0590 to
// U+07FF start with 0xD6 to 0xDF, U+0800 to U+08FF with 0xE0, the
// presentation forms with 0xEF and the supplementary blocks with 0xF0.
bool may_start_right_to_left(unsigned char byte) { return (byte >= 0xD6 && byte <= 0xE0) || byte == 0xEF || byte == 0xF0; }

bool line_has_right_to_left_text(const PdfTextLine& line) {
    for (const auto& span : line.spans)
        if (has_right_to_left_text(span.text))
            return true;
    return false;
}

// Text of the span's characters [first, first + count) of `characters`,
// backwards when `backwards`. Read backwards, a letter keeps the combining
// marks drawn after it (vowel points, harakat) behind it.
std::string piece_text(std::span<const char32_t> characters, std::size_t first, std::size_t count, bool backwards) {
    std::string text;
    text.reserve(count);
    if (!backwards) {
        for (std::size_t i = first; i < first + count; ++i)
            core::append_utf8(text, characters[i]);
        return text;
    }
    std::size_t end = first + count;
    while (end > first) {
        std::size_t base = end - 1;
        while (base > first && core::is_nonspacing_mark(characters[base]))
            --base;
        for (std::size_t i = base; i < end; ++i)
            core::append_utf8(text, characters[i]);
        end = base;
    }
    return text;
}

// The glyph lists of the glyphs [first, first + count) of a span of `total`
// characters: lists with one entry per character are cut, others dropped
// (their entries cannot be told apart by character).
core::GlyphLists piece_glyphs(const core::GlyphLists& glyphs, std::size_t first, std::size_t count,
                              std::size_t total) {
    if (glyphs.empty())
        return {};
    core::SpanGlyphs lists = glyphs.unpacked();
    auto cut = [&](auto& list) {
        if (!list)
            return;
        if (list->size() != total) {
            list.reset();
            return;
        }
        list->erase(list->begin() + std::ptrdiff_t(first + count), list->end());
        list->erase(list->begin(), list->begin() + std::ptrdiff_t(first));
    };
    cut(lists.char_advances);
    cut(lists.char_codes);
    cut(lists.char_gids);
    cut(lists.glyph_bboxes);
    return core::GlyphLists(lists);
}

}  // namespace

bool has_right_to_left_text(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!may_start_right_to_left(static_cast<unsigned char>(text[i])))
            continue;
        std::size_t position = i;
        if (is_right_to_left_character(core::next_code_point(text, position)))
            return true;
    }
    return false;
}

void reorder_right_to_left_line(PdfTextLine& line, bool right_to_left_page) {
    if (line.is_vertical || !line_has_right_to_left_text(line))
        return;

    // The line's characters in display order; span i holds
    // [starts[i], starts[i + 1]).
    std::vector<char32_t> characters;
    std::vector<std::size_t> starts;
    starts.reserve(line.spans.size() + 1);
    auto leftmost = core::StrongDirection::none;
    auto rightmost = core::StrongDirection::none;
    for (const auto& span : line.spans) {
        starts.push_back(characters.size());
        std::size_t position = 0;
        while (position < span.text.size()) {
            char32_t c = core::next_code_point(span.text, position);
            characters.push_back(c);
            auto direction = core::strong_direction(c);
            if (direction == core::StrongDirection::none)
                continue;
            if (leftmost == core::StrongDirection::none)
                leftmost = direction;
            rightmost = direction;
        }
    }
    starts.push_back(characters.size());

    // A right-to-left paragraph starts at the right, a left-to-right one at
    // the left: when the letters at both ends agree they tell the direction.
    // Otherwise ("Hello" left of a Hebrew word reads either way) the page's
    // main direction decides.
    bool right_to_left = leftmost == rightmost ? rightmost == core::StrongDirection::right_to_left
                                               : right_to_left_page;
    std::vector<core::BidiRun> runs = core::display_to_logical_runs(characters, right_to_left);
    if (runs.empty())
        return;

    // Each run read in its direction, cut where it crosses span boundaries.
    std::vector<PdfTextSpan> reordered;
    reordered.reserve(line.spans.size() + runs.size());
    auto span_of = [&](std::size_t character) {
        return std::size_t(std::upper_bound(starts.begin(), starts.end(), character) - starts.begin()) - 1;
    };
    for (const core::BidiRun& run : runs) {
        const std::size_t run_end = run.start + run.length;
        std::size_t first_span = span_of(run.start);
        std::size_t last_span = span_of(run_end - 1);
        for (std::size_t step = 0; step <= last_span - first_span; ++step) {
            std::size_t index = run.right_to_left ? last_span - step : first_span + step;
            const PdfTextSpan& source = line.spans[index];
            std::size_t span_start = starts[index];
            std::size_t span_count = starts[index + 1] - span_start;
            std::size_t first = std::max(run.start, span_start);
            std::size_t count = std::min(run_end, span_start + span_count) - first;
            if (count == 0)
                continue;
            PdfTextSpan piece;
            if (count == span_count) {
                piece = source;
            } else {
                // A cut span: each piece keeps the share of the width its
                // characters had in the display.
                piece = source;
                std::size_t offset = first - span_start;
                double share = source.width / double(span_count);
                piece.x = source.x + share * double(offset);
                piece.width = share * double(count);
                piece.glyphs = piece_glyphs(source.glyphs, offset, count, span_count);
            }
            piece.text = piece_text(characters, first, count, run.right_to_left);
            reordered.push_back(std::move(piece));
        }
    }
    line.spans = std::move(reordered);
}

void reorder_right_to_left_lines(std::vector<PdfTextLine>& lines) {
    bool any = false;
    for (const auto& line : lines)
        any = any || (!line.is_vertical && line_has_right_to_left_text(line));
    if (!any)
        return;
    // The page's main direction: right to left unless it holds more
    // left-to-right letters than right-to-left ones.
    std::size_t left_to_right = 0;
    std::size_t right_to_left = 0;
    for (const auto& line : lines) {
        for (const auto& span : line.spans) {
            std::size_t position = 0;
            while (position < span.text.size()) {
                auto direction = core::strong_direction(core::next_code_point(span.text, position));
                left_to_right += direction == core::StrongDirection::left_to_right;
                right_to_left += direction == core::StrongDirection::right_to_left;
            }
        }
    }
    for (auto& line : lines)
        reorder_right_to_left_line(line, right_to_left >= left_to_right);
}

}  // namespace zarn::pdf
