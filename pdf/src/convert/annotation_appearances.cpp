#include "pdf/src/convert/annotation_appearances.h"

#include "core/src/format.h"
#include "core/src/unicode.h"
#include "pdf/src/content/interpreter/content_interpreter.h"
#include "pdf/src/content/interpreter/font_records.h"
#include "pdf/src/content/new_content_interpreter.h"
#include "pdf/src/document/annotation_entries.h"
#include "pdf/src/object/text_string.h"
#include "pdf/src/resolve/stream_data.h"
#include "pdf/src/resolve/typed_lookups.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

namespace zarn::pdf {

namespace {

// Subtypes whose appearance is drawing only: their streams are not run for
// text.
constexpr std::string_view drawing_only_subtypes[] = {
    "Ink",    "Line",    "Popup",     "Sound",     "Movie",     "Square",    "Circle",
    "Screen", "TrapNet", "Highlight", "Underline", "StrikeOut", "Watermark", "PrinterMark",
};

// The size of the plain span an annotation's text becomes.
constexpr double annotation_text_size = 12;

// The smallest extent a transformed box is taken to have, so that a box of
// no width or height scales hugely instead of dividing by zero.
constexpr double min_box_extent = 1e-9;

bool all_finite(std::span<const double> numbers) {
    return std::all_of(numbers.begin(), numbers.end(), [](double number) { return std::isfinite(number); });
}

bool transform_finite(const core::Transform& m) { return all_finite(std::array{m.a, m.b, m.c, m.d, m.e, m.f}); }

// Where an appearance goes on the page: the rectangle it is mapped onto,
// its box as stored and its matrix.
struct AppearanceFrame {
    PageRect rect;
    std::optional<std::array<double, 4>> bbox;
    std::optional<std::array<double, 6>> matrix;
};

core::Transform frame_placement(const AppearanceFrame& frame) {
    const double w = frame.rect.x1 - frame.rect.x0;
    const double h = frame.rect.y1 - frame.rect.y0;
    const std::array<double, 4> box = frame.bbox ? *frame.bbox : std::array<double, 4>{0, 0, w, h};
    const core::Transform m = frame.matrix ? core::transform_from(*frame.matrix) : core::identity_transform;
    const std::array<std::array<double, 2>, 4> corners = {
        std::array{box[0], box[1]}, std::array{box[2], box[1]}, std::array{box[0], box[3]}, std::array{box[2], box[3]}};
    double tx0 = 0, ty0 = 0, tx1 = 0, ty1 = 0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto [x, y] = corners[i];
        const double tx = m.a * x + m.c * y + m.e;
        const double ty = m.b * x + m.d * y + m.f;
        if (i == 0) {
            tx0 = tx1 = tx;
            ty0 = ty1 = ty;
            continue;
        }
        tx0 = std::min(tx0, tx);
        tx1 = std::max(tx1, tx);
        ty0 = std::min(ty0, ty);
        ty1 = std::max(ty1, ty);
    }
    const double sx = w / std::max(tx1 - tx0, min_box_extent);
    const double sy = h / std::max(ty1 - ty0, min_box_extent);
    const double place_e = frame.rect.x0 - tx0 * sx;
    const double place_f = frame.rect.y0 - ty0 * sy;
    return {m.a * sx, m.b * sy, m.c * sx, m.d * sy, m.e * sx + place_e, m.f * sy + place_f};
}

// The placement, or nothing when a number of the frame or of the result is
// not finite: such an appearance would be drawn nowhere, or everywhere.
std::optional<core::Transform> finite_placement(const AppearanceFrame& frame) {
    const PageRect& rect = frame.rect;
    if (!all_finite(std::array{rect.x0, rect.y0, rect.x1, rect.y1}))
        return std::nullopt;
    if ((frame.bbox && !all_finite(*frame.bbox)) || (frame.matrix && !all_finite(*frame.matrix)))
        return std::nullopt;
    core::Transform placement = frame_placement(frame);
    if (!transform_finite(placement))
        return std::nullopt;
    return placement;
}

// A fresh run over the appearance's resources, sharing the document's font
// caches; the run keeps its own record of empty forms, since a form found
// empty in one appearance says nothing about the page's content.
ContentInterpreter appearance_run(PdfPage& page, const PdfDictionary& resources, const AppearanceBudgets& budgets) {
    ContentInterpreter run = new_content_interpreter(
        resources, *page.resolver, page.diagnostics, page.index,
        SharedRunMaps{page.loaded_font_cache, page.font_name_cache, nullptr, page.direct_fonts, page.content_budget});
    run.collect.images = false;
    run.guards.operators_run = budgets.operators_run;
    run.guards.operator_budget_spent = budgets.operator_budget_spent;
    run.guards.page = budgets.page;
    run.warned = budgets.warned;
    return run;
}

// What the run spent, for the next appearance run of the page.
void keep_budgets(const ContentInterpreter& run, AppearanceBudgets& budgets) {
    budgets.operators_run = run.guards.operators_run;
    budgets.operator_budget_spent = run.guards.operator_budget_spent;
    budgets.page = run.guards.page;
    budgets.warned = run.warned;
}

// Where the text of an appearance is run: on the annotation's rectangle, so
// that each form field's value sits where the field is drawn (run where it
// was written, every value would land near the page's origin and reading
// order would merge them). Without a rectangle of some area to map onto,
// the appearance runs where it was written. Nothing when the box, matrix or
// placement is not finite.
std::optional<core::Transform> text_placement(const PdfDictionary& annotation, const PdfDictionary& stream) {
    const std::optional<PageRect> rect = annotation_rect(annotation);
    if (!rect || !(rect->x1 > rect->x0) || !(rect->y1 > rect->y0))
        return core::identity_transform;
    return finite_placement({*rect, leading_numbers<4>(stream, "BBox"), leading_numbers<6>(stream, "Matrix")});
}

// Where a plain span of an annotation's text goes: at the left edge of
// /Rect, its 12-point line hanging from the top edge (down to the bottom
// edge at most), so that a field's value sits on the line of the field and
// its label rather than above it.
std::optional<std::pair<double, double>> annotation_anchor(const PdfDictionary& annotation) {
    const std::optional<PageRect> rect = annotation_rect(annotation);
    if (!rect)
        return std::nullopt;
    return std::pair{rect->x0, std::max(rect->y1 - annotation_text_size, rect->y0)};
}

std::optional<std::string> non_empty(std::string text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(std::move(text));
}

void append_anchored(std::vector<PdfTextSpan>& spans, std::optional<std::string> text,
                     const std::optional<std::pair<double, double>>& anchor) {
    if (text && anchor)
        spans.push_back(annotation_text_span(std::move(*text), anchor->first, anchor->second));
}

}  // namespace

PdfTextSpan annotation_text_span(std::string text, double x, double y) {
    PdfTextSpan span;
    span.text = std::move(text);
    span.font_name = std::make_shared<const std::string>();
    span.x = x;
    span.y = y;
    span.font_size = annotation_text_size;
    return span;
}

void annotation_appearances(PdfPage& page, const PdfDictionary& annotation, std::vector<PdfTextSpan>& spans,
                            AppearanceCycleSet& seen) {
    const PdfObject* subtype_value = annotation.find("Subtype");
    const auto* subtype_name = subtype_value ? std::get_if<PdfName>(&subtype_value->value) : nullptr;
    if (!subtype_name)
        return;
    const std::string_view subtype = subtype_name->bytes;
    if (std::find(std::begin(drawing_only_subtypes), std::end(drawing_only_subtypes), subtype) !=
        std::end(drawing_only_subtypes))
        return;
    // What the page does not show is not its text either.
    if (annotation_flags(annotation) & (annotation_hidden_flag | annotation_no_view_flag))
        return;
    const auto anchor = annotation_anchor(annotation);
    // A sticky note's text is its /Contents; its appearance is only the icon.
    if (subtype == "Text") {
        const PdfObject* contents = annotation.find("Contents");
        const auto* string = contents ? std::get_if<PdfString>(&contents->value) : nullptr;
        if (string)
            append_anchored(spans, non_empty(decode_text_string(string->bytes)), anchor);
        return;
    }
    std::vector<PdfTextSpan> drawn = run_appearance_stream(page, annotation, seen);
    if (drawn.empty() && subtype == "Widget") {
        // A field without a drawn value (or whose appearance was already
        // run) still has its value.
        append_anchored(spans, widget_field_value(*page.resolver, annotation), anchor);
        return;
    }
    spans.insert(spans.end(), std::make_move_iterator(drawn.begin()), std::make_move_iterator(drawn.end()));
}

std::vector<PdfTextSpan> run_appearance_stream(PdfPage& page, const PdfDictionary& annotation,
                                               AppearanceCycleSet& seen) {
    const std::optional<ObjRef> ref = normal_appearance_ref(*page.resolver, annotation);
    if (!ref)
        return {};
    // Recorded before resolving, so a stream that fails is not tried again
    // either.
    if (!seen.run.insert(*ref).second) {
        annotation_warning(page, core::format("circular /AP reference detected for {}, skipping", reference_text(*ref)));
        return {};
    }
    auto resolved = resolve_object(*page.resolver, *ref);
    if (!resolved.ok()) {
        annotation_warning(page, core::format("failed to resolve appearance stream {}: {}", reference_text(*ref),
                                              resolved.error().text()));
        return {};
    }
    const auto* stream = std::get_if<PdfStream>(&resolved.value().value);
    if (!stream)
        return {};
    auto resources = dict_get_dict(*page.resolver, stream->dict, "Resources");
    PdfDictionary appearance_resources;
    if (resources.ok() && resources.value())
        appearance_resources = std::move(*resources.value());
    auto data = decode_stream_data(*page.resolver, *stream, *ref, StreamUse::Content);
    if (!data.ok()) {
        PdfError error = std::move(data).error().with_context("decoding annotation appearance stream");
        annotation_warning(
            page, core::format("failed to decode appearance stream {}: {}", reference_text(*ref), error.text()));
        return {};
    }
    const std::vector<std::uint8_t>& bytes = data.value();
    if (bytes.empty())
        return {};
    const std::optional<core::Transform> placement = text_placement(annotation, stream->dict);
    if (!placement)
        return {};
    ContentInterpreter run = appearance_run(page, appearance_resources, seen.budgets);
    const std::string content = placed_appearance_content(
        *placement, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    interpret_content(run, content);
    keep_budgets(run, seen.budgets);
    publish_font_records(run, *page.font_asset_registry, *page.font_resource_registry);
    return std::move(run.output.spans);
}

std::optional<std::string> widget_field_value(PdfResolver& resolver, const PdfDictionary& annotation) {
    const PdfObject* value = annotation.find("V");
    if (!value)
        return std::nullopt;
    if (const auto* name = std::get_if<PdfName>(&value->value)) {
        std::string text = core::to_valid_utf8(name->bytes);
        if (text == "Off")
            return std::nullopt;
        return non_empty(std::move(text));
    }
    std::optional<PdfObject> resolved;
    if (const auto* ref = std::get_if<ObjRef>(&value->value)) {
        auto object = resolve_object(resolver, *ref);
        if (!object.ok())
            return std::nullopt;
        resolved = std::move(object).value();
        value = &*resolved;
    }
    // A Name reached through a reference is not a field value.
    const auto* string = std::get_if<PdfString>(&value->value);
    return string ? non_empty(decode_text_string(string->bytes)) : std::nullopt;
}

AnnotationAppearance annotation_appearance_content(PdfPage& page, const PdfAnnotation& annotation) {
    AppearanceBudgets budgets;
    return annotation_appearance_content(page, annotation, budgets);
}

AnnotationAppearance annotation_appearance_content(PdfPage& page, const PdfAnnotation& annotation,
                                                   AppearanceBudgets& budgets) {
    if (!annotation.appearance_content)
        return {};
    const std::optional<core::Transform> placement =
        finite_placement({annotation.rect, annotation.appearance_bbox, annotation.appearance_matrix});
    if (!placement)
        return {};
    const PdfDictionary no_resources;
    ContentInterpreter run = appearance_run(
        page, annotation.appearance_resources ? *annotation.appearance_resources : no_resources, budgets);
    run.collect.paths = true;
    run.collect.paint = true;
    interpret_content(run, placed_appearance_content(*placement, *annotation.appearance_content));
    keep_budgets(run, budgets);
    // The fonts only an appearance uses (a check box's symbol font) are the
    // document's too: the renderer draws the appearance with them.
    publish_font_records(run, *page.font_asset_registry, *page.font_resource_registry);
    return AnnotationAppearance{std::move(run.output.paint_paths), std::move(run.output.spans)};
}

// Saved and restored around the content, so that what the content leaves
// on the state stack or in the state does not matter.
std::string placed_appearance_content(const core::Transform& placement, std::string_view content) {
    std::string out = "q\n";
    for (double number : {placement.a, placement.b, placement.c, placement.d, placement.e, placement.f}) {
        append_real_display(out, number);
        out += ' ';
    }
    out += "cm\n";
    out += content;
    out += "\nQ\n";
    return out;
}

core::Transform appearance_placement(const PdfAnnotation& annotation) {
    return frame_placement({annotation.rect, annotation.appearance_bbox, annotation.appearance_matrix});
}

}  // namespace zarn::pdf
