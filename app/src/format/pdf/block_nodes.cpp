#include "app/src/format/pdf/block_nodes.h"

#include "core/src/format.h"
#include "core/src/warning.h"
#include "pdf/src/text/numeric.h"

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

core::Result<std::vector<core::Inline>> collect_line_inlines(std::vector<core::TextSpan> spans,
                                                             PageNodeContext& context) {
    // One exact allocation per line; the span list goes when this returns.
    std::vector<core::Inline> inlines;
    inlines.reserve(spans.size());
    for (core::TextSpan& span : spans) {
        ZARN_TRY_ASSIGN(core::NodeId id, core::alloc_node_id(context.document));
        if (context.presentation) {
            set_text_styling(context, id,
                             core::TextStyling{*span.font_name, span.font_size, span.color, std::nullopt,
                                               span.letter_spacing});
            set_geometry(context, id, span_inline_box(span));
            set_page_assignment(context, id);
        }
        const core::TextStyle style{span.is_bold, span.is_italic, false, false, span.is_superscript,
                                    span.is_subscript};
        inlines.push_back(core::Inline{core::TextInline{id, std::move(span.text), style}});
    }
    return inlines;
}

}  // namespace zarn::app
