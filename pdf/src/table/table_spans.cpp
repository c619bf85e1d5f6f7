#include "pdf/src/table/table_spans.h"

#include "pdf/src/table/run_sort.h"
#include "pdf/src/table/table_span_fields.h"
#include "pdf/src/text/line_building.h"
#include "pdf/src/text/numeric.h"
#include "pdf/src/text/text_measure.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::pdf {

namespace {

std::string_view font_name_of(const PdfTextSpan& span) {
    return span.font_name ? std::string_view(*span.font_name) : std::string_view();
}

// Top to bottom (y descending), then left to right, ties in input order: the
// permutation a stable sort by those keys would make.
std::vector<std::uint32_t> reading_permutation(std::span<const PdfTextSpan> spans) {
    struct Keyed {
        std::int64_t y;
        std::int64_t x;
        std::uint32_t position;
    };
    std::vector<Keyed> keyed(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i)
        keyed[i] = {total_order_key(spans[i].y), total_order_key(spans[i].x), std::uint32_t(i)};
    auto before = [](const Keyed& a, const Keyed& b) {
        if (a.y != b.y)
            return a.y > b.y;
        if (a.x != b.x)
            return a.x < b.x;
        return a.position < b.position;
    };
    // Spans come mostly in reading order, in a few stretches of it (the
    // body, a running head, a page number).
    sort_by_runs(keyed, before);
    std::vector<std::uint32_t> order(spans.size());
    for (std::size_t i = 0; i < keyed.size(); ++i)
        order[i] = keyed[i].position;
    return order;
}

// A span's character count, worked out when first asked: most neighbouring
// pieces already differ in font, size or baseline and are never measured.
class CharacterCount {
public:
    std::size_t of(std::string_view text) {
        if (!m_known) {
            m_value = count_characters(text);
            m_known = true;
        }
        return m_value;
    }
    void set(std::size_t value) {
        m_value = value;
        m_known = true;
    }

private:
    std::size_t m_value = 0;
    bool m_known = false;
};

// Whether `next` is a further piece of the word `current` holds, whose
// character counts are `current_characters` and `next_characters`. Same
// font and size on one baseline; an overlap counts when it is less than
// half a mean glyph, a gap when it is no word space.
bool continues_word(const PdfTextSpan& current, CharacterCount& current_characters, const PdfTextSpan& next,
                    CharacterCount& next_characters) {
    // Pieces of one word share their font's name: the same string needs no
    // comparing.
    if (current.font_name != next.font_name && font_name_of(current) != font_name_of(next))
        return false;
    if (!(std::fabs(current.font_size - next.font_size) < 0.1))
        return false;
    double baseline_reach = fold_max(0.3 * (current.font_size + next.font_size) / 2, 1.0);
    if (!(std::fabs(current.y - next.y) <= baseline_reach))
        return false;
    double gap = next.x - (current.x + current.width);
    if (gap < 0) {
        const std::size_t characters = current_characters.of(current.text);
        double glyph = characters > 0 && current.width > 0 ? current.width / double(characters) : current.font_size;
        return std::fabs(gap) < 0.5 * glyph;
    }
    return !needs_word_space(current, current_characters.of(current.text), next, next_characters.of(next.text), gap);
}

// Appends a copy of the fields tables read, made in place, so that no whole
// span is moved or destroyed.
void append_slim_copy(std::vector<PdfTextSpan>& prepared, const PdfTextSpan& span) {
    copy_table_fields(prepared.emplace_back(), span);
}

// The prepared spans with their holders. With `page_may_serve`, no span is
// copied while the page's spans come in reading order and none joins the
// one before: copies are made from the first join on, and none at all when
// there is none, the page's spans serving as they are.
TableSpans prepare_spans(std::span<const PdfTextSpan> spans, bool page_may_serve) {
    TableSpans result;
    if (spans.empty())
        return result;
    std::vector<PdfTextSpan>& prepared = result.prepared;
    result.holder.resize(spans.size());
    const std::vector<std::uint32_t> order = reading_permutation(spans);
    bool in_order = true;
    for (std::size_t i = 0; i < order.size() && in_order; ++i)
        in_order = order[i] == i;

    // Copies of the first `count` spans in reading order, one each.
    auto copy_first = [&](std::size_t count) {
        prepared.reserve(spans.size());
        for (std::size_t k = 0; k < count; ++k) {
            append_slim_copy(prepared, spans[order[k]]);
            result.holder[order[k]] = std::uint32_t(k);
        }
    };
    bool copied = !page_may_serve || !in_order;
    if (copied)
        copy_first(1);
    else
        result.holder[0] = 0;

    // Later pieces are appended to the last prepared span in place; only the
    // first piece of a word is copied, in the fields tables read. Its
    // character count, once worked out, is kept so that a long run of pieces
    // is not recounted at every piece. Before any copy the last span is the
    // page's own, alike in every field read.
    CharacterCount current_characters;
    for (std::size_t i = 1; i < order.size(); ++i) {
        const PdfTextSpan& next = spans[order[i]];
        const PdfTextSpan& current = copied ? prepared.back() : spans[order[i - 1]];
        CharacterCount next_characters;
        if (continues_word(current, current_characters, next, next_characters)) {
            if (!copied) {
                copy_first(i);
                copied = true;
            }
            PdfTextSpan& word = prepared.back();
            current_characters.set(current_characters.of(word.text) + next_characters.of(next.text));
            word.text += next.text;
            // A piece lying inside the word never narrows it.
            word.width = fold_max(word.width, next.x + next.width - word.x);
            result.holder[order[i]] = std::uint32_t(prepared.size() - 1);
            continue;
        }
        if (copied) {
            result.holder[order[i]] = std::uint32_t(prepared.size());
            append_slim_copy(prepared, next);
        } else {
            result.holder[order[i]] = std::uint32_t(i);
        }
        current_characters = next_characters;
    }
    result.page_order = !copied;
    return result;
}

}  // namespace

std::vector<PdfTextSpan> prepare_table_spans(std::span<const PdfTextSpan> spans) {
    return std::move(prepare_table_spans_with_holders(spans).spans);
}

PreparedSpans prepare_table_spans_with_holders(std::span<const PdfTextSpan> spans) {
    TableSpans prepared = prepare_spans(spans, false);
    return PreparedSpans{std::move(prepared.prepared), std::move(prepared.holder)};
}

TableSpans table_spans(std::span<const PdfTextSpan> spans) { return prepare_spans(spans, true); }

}  // namespace zarn::pdf
