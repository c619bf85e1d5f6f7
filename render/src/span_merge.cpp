#include "render/src/span_merge.h"

#include "render/src/text_direction.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace zarn::render {

namespace {

// The size a span without one is set in.
constexpr double default_font_size = 12.0;

// Limits of a continuation, in sizes of the run's first span (sizes and
// turns in points and degrees): pieces of one word sit a little apart when
// kerned and a little over each other when a writer backs up.
constexpr double same_size_points = 0.5;
constexpr double same_line_sizes = 0.3;
constexpr double gap_sizes = 0.15;
constexpr double overlap_sizes = 0.3;
constexpr double same_rotation_degrees = 1.0;

double size_of(const core::RawSpan& span) { return span.font_size.value_or(default_font_size); }

// A span without a colour is black.
core::Color colour_of(const core::RawSpan& span) { return span.color.value_or(core::Color{0, 0, 0}); }

// Reading order: the higher line first (page y grows upward), then left to
// right. A value that is not a number ties at its level, so the next level
// (or the original order) decides.
bool reads_before(const core::RawSpan& a, const core::RawSpan& b) {
    if (a.bbox.y_min > b.bbox.y_min)
        return true;
    if (a.bbox.y_min < b.bbox.y_min)
        return false;
    return a.bbox.x_min < b.bbox.x_min;
}

// A stable merge sort of its own: with values that are not numbers the
// order above is not a strict weak ordering, which the standard sorts
// require; a plain merge only needs each comparison to answer.
void sort_in_reading_order(std::vector<const core::RawSpan*>& spans) {
    std::vector<const core::RawSpan*> buffer(spans.size());
    for (std::size_t width = 1; width < spans.size(); width *= 2) {
        for (std::size_t low = 0; low < spans.size(); low += 2 * width) {
            const std::size_t mid = std::min(low + width, spans.size());
            const std::size_t high = std::min(low + 2 * width, spans.size());
            std::size_t left = low;
            std::size_t right = mid;
            std::size_t out = low;
            // Take from the right only when it reads strictly before the
            // left, so that ties keep their order.
            while (left < mid && right < high)
                buffer[out++] = reads_before(*spans[right], *spans[left]) ? spans[right++] : spans[left++];
            while (left < mid)
                buffer[out++] = spans[left++];
            while (right < high)
                buffer[out++] = spans[right++];
        }
        spans.swap(buffer);
    }
}

// Every comparison below fails on a value that is not a number, so such a
// span never joins a run.
bool continues(const core::RawSpan& run, const core::RawSpan& span) {
    // Same font: a span naming a font id joins only a run with the same
    // id; without ids the font names decide. Text painted invisibly (the
    // text layer of a scanned page) and visible text are never joined,
    // since only the visible runs are drawn; nor is text of another colour,
    // opacity or blend mode, since a run is drawn in one (a highlighted
    // line of code changes colour from word to word).
    const bool same_font = *run.font_id == *span.font_id && *run.font_key == *span.font_key &&
                           (span.font_id->has_value() || *run.font_name == *span.font_name);
    if (!same_font || run.is_invisible != span.is_invisible || run.alpha != span.alpha ||
        run.blend_mode != span.blend_mode || run.is_mirrored != span.is_mirrored || colour_of(run) != colour_of(span))
        return false;
    // A turned span's box is not the band of its line, which the tests
    // below read: it is drawn alone, from its own origin.
    if (text_orientation(run.rotation) == TextOrientation::Turned ||
        text_orientation(span.rotation) == TextOrientation::Turned)
        return false;
    const double size = size_of(run);
    if (!(std::fabs(size - size_of(span)) < same_size_points))
        return false;
    if (!(std::fabs(run.bbox.y_min - span.bbox.y_min) < same_line_sizes * size))
        return false;
    const double gap = span.bbox.x_min - run.bbox.x_max;
    const bool adjacent = (gap >= 0 && gap < gap_sizes * size) || (gap < 0 && -gap < overlap_sizes * size);
    if (!adjacent)
        return false;
    if (!(std::fabs(span.rotation - run.rotation) < same_rotation_degrees))
        return false;
    // A run is blended through one clip plane and faded by one soft mask.
    return run.clip == span.clip && run.mask_group == span.mask_group;
}

// The advance, code and glyph-id lists of the run being built, unpacked
// once a second span joins it. An absent list stays absent: a run holds a
// list only when every span joined into it had one.
struct RunLists {
    bool unpacked = false;
    std::optional<std::vector<double>> char_advances;
    std::optional<std::vector<std::uint8_t>> char_codes;
    std::optional<std::vector<std::uint16_t>> char_gids;
};

template <class T>
void assign(std::optional<std::vector<T>>& list, std::optional<std::span<const T>> values) {
    if (!values) {
        list.reset();
        return;
    }
    if (!list)
        list.emplace();
    list->assign(values->begin(), values->end());
}

template <class T>
void extend(std::optional<std::vector<T>>& list, std::optional<std::span<const T>> values) {
    if (!list)
        return;
    if (!values) {
        list.reset();
        return;
    }
    list->insert(list->end(), values->begin(), values->end());
}

template <class T>
std::optional<std::span<const T>> view_of(const std::optional<std::vector<T>>& list) {
    if (!list)
        return std::nullopt;
    return std::span<const T>(*list);
}

void join(core::RawSpan& run, RunLists& lists, const core::RawSpan& span) {
    run.text += span.text;
    // The space between the pieces (a kern, or the stretch of a justified
    // line) belongs to the advances: without it they fall short of the
    // run's width, and the drawing, which spreads them over that width,
    // would shift every glyph of the middle of the run.
    const double gap = span.bbox.x_min - run.bbox.x_max;

    // From the run's left edge to the right edge of the span joined last;
    // in y over every piece. fmin and fmax keep the number of a pair in
    // which one value is not a number.
    const double corner_y0 = std::fmin(run.bbox.y_min, span.bbox.y_min);
    const double corner_y1 = std::fmax(run.bbox.y_max, span.bbox.y_max);
    const double left = run.bbox.x_min;
    const double right = span.bbox.x_max;
    run.bbox.x_min = std::fmin(left, right);
    run.bbox.x_max = std::fmax(left, right);
    run.bbox.y_min = std::fmin(corner_y0, corner_y1);
    run.bbox.y_max = std::fmax(corner_y0, corner_y1);

    if (!lists.unpacked) {
        assign(lists.char_advances, run.glyphs.char_advances());
        assign(lists.char_codes, run.glyphs.char_codes());
        assign(lists.char_gids, run.glyphs.char_gids());
        lists.unpacked = true;
    }
    // The advances are in text space, the gap in page space: a run set at
    // size 1 through a scaled text matrix (as TeX's drivers write) read a
    // kern of half a point as half an em, and the glyph after the kern was
    // drawn over the one before.
    if (lists.char_advances && !lists.char_advances->empty() && span.glyphs.char_advances() && std::isfinite(gap) &&
        run.advance_scale > 0)
        lists.char_advances->back() += gap / run.advance_scale;
    extend(lists.char_advances, span.glyphs.char_advances());
    extend(lists.char_codes, span.glyphs.char_codes());
    extend(lists.char_gids, span.glyphs.char_gids());
}

// Packs the joined lists back into the run; the glyph boxes stay those of
// its first span.
void finish(core::RawSpan& run, RunLists& lists) {
    if (!lists.unpacked)
        return;
    core::GlyphListViews views;
    views.char_advances = view_of(lists.char_advances);
    views.char_codes = view_of(lists.char_codes);
    views.char_gids = view_of(lists.char_gids);
    views.glyph_bboxes = run.glyphs.glyph_bboxes();
    core::GlyphLists packed(views);
    run.glyphs = std::move(packed);
    lists.unpacked = false;
}

}  // namespace

std::vector<core::RawSpan> merge_raw_spans(std::span<const core::RawSpan> raw_spans, std::uint64_t page_index) {
    std::vector<const core::RawSpan*> spans;
    for (const core::RawSpan& span : raw_spans) {
        if (span.page_index == page_index)
            spans.push_back(&span);
    }
    sort_in_reading_order(spans);

    std::vector<core::RawSpan> runs;
    RunLists lists;
    for (const core::RawSpan* span : spans) {
        if (!runs.empty() && continues(runs.back(), *span)) {
            join(runs.back(), lists, *span);
            continue;
        }
        if (!runs.empty())
            finish(runs.back(), lists);
        runs.push_back(*span);
    }
    if (!runs.empty())
        finish(runs.back(), lists);
    return runs;
}

}  // namespace zarn::render
