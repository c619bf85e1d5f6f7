#include "app/src/format/pdf/block_nodes.h"

#include "core/src/format.h"
#include "core/src/warning.h"
#include "pdf/src/text/numeric.h"

#include <string>
#include <string_view>
#include <utility>

namespace zarn::app {

namespace {

void warn_refused(PageNodeContext& context, std::string_view overlay, core::NodeId id) {
    if (!context.diagnostics)
        return;
    context.diagnostics->warning(
        core::new_custom_warning("OverlaySetFailed", core::format("overlay set failed for {} (NodeId {})", overlay, id)));
}

// x to x + width and y to y + font size, each pair ordered; a negative width
// (text drawn leftwards) still gives x_min <= x_max.
core::BoundingBox span_inline_box(const core::TextSpan& span) {
    const double right = span.x + span.width;
    const double top = span.y + span.font_size;
    return core::BoundingBox{pdf::fold_min(span.x, right), pdf::fold_min(span.y, top), pdf::fold_max(span.x, right),
                             pdf::fold_max(span.y, top)};
}

}  // namespace

void set_page_assignment(PageNodeContext& context, core::NodeId id) {
    if (!context.presentation)
        return;
    if (!context.presentation->page_assignments.set(id, context.page_index).ok())
        warn_refused(context, "page_assignment", id);
}

void set_geometry(PageNodeContext& context, core::NodeId id, core::BoundingBox box) {
    if (!context.presentation)
        return;
    if (!context.presentation->geometry.set(id, box).ok())
        warn_refused(context, "geometry", id);
}

void set_text_styling(PageNodeContext& context, core::NodeId id, core::TextStyling styling) {
    if (!context.presentation)
        return;
    if (!context.presentation->text_styling.set(id, std::move(styling)).ok())
        warn_refused(context, "text_styling", id);
}

void copy_text_styling(PageNodeContext& context, core::NodeId id, const core::TextStyling& styling) {
    if (!context.presentation)
        return;
    if (!context.presentation->text_styling.set_copy(id, styling).ok())
        warn_refused(context, "text_styling", id);
}

namespace {

// A span's text grows glyph by glyph and keeps the room it grew into; an
// inline holds it until the last page is converted, so it keeps only its
// characters (a line of a page set in one run is one text).
void fit(std::string& text) {
    if (text.capacity() - text.size() > 16)
        text.shrink_to_fit();
}

core::TextStyle span_style(const core::TextSpan& span) {
    return core::TextStyle{span.is_bold, span.is_italic, false, false, span.is_superscript, span.is_subscript};
}

// Whether the span joins the run before it: of the same style, and starting
// with an ASCII character, so that normalising the joined text (NFC, which
// never composes an ASCII character with what precedes it) gives what
// normalising each part gives.
bool joins(const core::TextSpan& previous, const core::TextSpan& span) {
    return span_style(previous) == span_style(span) && !span.text.empty() &&
           static_cast<unsigned char>(span.text.front()) < 0x80;
}

// A line's spans as text inlines, runs of one style joined, for outputs that
// read only the text and its emphasis: far fewer nodes on pages set word by
// word, and the same text.
core::Result<std::vector<core::Inline>> joined_line_inlines(std::vector<core::TextSpan> spans,
                                                            PageNodeContext& context) {
    std::size_t runs = 0;
    for (std::size_t i = 0; i < spans.size(); ++i)
        runs += i == 0 || !joins(spans[i - 1], spans[i]);
    std::vector<core::Inline> inlines;
    inlines.reserve(runs);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (i > 0 && joins(spans[i - 1], spans[i])) {
            std::get<core::TextInline>(inlines.back().value).text += spans[i].text;
            continue;
        }
        ZARN_TRY_ASSIGN(core::NodeId id, core::alloc_node_id(context.document));
        inlines.push_back(core::Inline{core::TextInline{id, std::move(spans[i].text), span_style(spans[i])}});
    }
    for (core::Inline& node : inlines)
        fit(std::get<core::TextInline>(node.value).text);
    return inlines;
}

// A line's spans as text inlines, runs of one style joined where `join`
// allows it, every span taking its identifier as if it stood alone: for
// outputs that write the blocks' identities but no inline's. `join` is asked
// of the last span's text, not the whole run's: a run it let grow is that
// span's text extended at seams it accepted, with the same last character,
// and so that each span is looked at once.
core::Result<std::vector<core::Inline>> seam_joined_line_inlines(
    std::vector<core::TextSpan> spans, PageNodeContext& context,
    const std::function<bool(std::string_view, std::string_view)>& join) {
    std::vector<core::Inline> inlines;
    inlines.reserve(spans.size());
    std::size_t last_length = 0;  // of the last span's text, at the end of the last inline's
    for (std::size_t i = 0; i < spans.size(); ++i) {
        ZARN_TRY_ASSIGN(core::NodeId id, core::alloc_node_id(context.document));
        if (i > 0 && joins(spans[i - 1], spans[i])) {
            std::string& run = std::get<core::TextInline>(inlines.back().value).text;
            if (join(std::string_view(run).substr(run.size() - last_length), spans[i].text)) {
                run += spans[i].text;
                last_length = spans[i].text.size();
                continue;
            }
        }
        last_length = spans[i].text.size();
        inlines.push_back(core::Inline{core::TextInline{id, std::move(spans[i].text), span_style(spans[i])}});
    }
    for (core::Inline& node : inlines)
        fit(std::get<core::TextInline>(node.value).text);
    if (inlines.size() < inlines.capacity())
        inlines.shrink_to_fit();
    return inlines;
}

}  // namespace

core::Result<std::vector<core::Inline>> collect_line_inlines(std::vector<core::TextSpan> spans,
                                                             PageNodeContext& context) {
    if (context.join_runs && !context.presentation)
        return joined_line_inlines(std::move(spans), context);
    if (context.join_where && *context.join_where && !(context.presentation && context.inline_overlays))
        return seam_joined_line_inlines(std::move(spans), context, *context.join_where);
    // One exact allocation per line; the span list goes when this returns.
    std::vector<core::Inline> inlines;
    inlines.reserve(spans.size());
    const bool overlays = context.presentation && context.inline_overlays;
    // Each span's styling is set in this one record, whose font name keeps
    // its room, and copied only when the overlay keeps it anew: the words
    // of a line mostly share one.
    core::TextStyling styling;
    for (core::TextSpan& span : spans) {
        ZARN_TRY_ASSIGN(core::NodeId id, core::alloc_node_id(context.document));
        if (overlays) {
            styling.font_name = *span.font_name;
            styling.font_size = span.font_size;
            styling.color = span.color;
            styling.letter_spacing = span.letter_spacing;
            copy_text_styling(context, id, styling);
            set_geometry(context, id, span_inline_box(span));
            set_page_assignment(context, id);
        }
        fit(span.text);
        inlines.push_back(core::Inline{core::TextInline{id, std::move(span.text), span_style(span)}});
    }
    return inlines;
}

}  // namespace zarn::app
