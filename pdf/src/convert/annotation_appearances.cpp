#include "pdf/src/convert/annotation_appearances.h"

namespace zarn::pdf {

// FIXME: appearance streams are not run yet.
PdfTextSpan annotation_text_span(std::string text, double x, double y) {
    PdfTextSpan span;
    span.text = std::move(text);
    span.x = x;
    span.y = y;
    return span;
}

void annotation_appearances(PdfPage&, const PdfDictionary&, std::vector<PdfTextSpan>&, AppearanceCycleSet&) {}

std::vector<PdfTextSpan> run_appearance_stream(PdfPage&, const PdfDictionary&, AppearanceCycleSet&) { return {}; }

std::optional<std::string> widget_field_value(PdfResolver&, const PdfDictionary&) { return std::nullopt; }

AnnotationAppearance annotation_appearance_content(PdfPage&, const PdfAnnotation&) { return {}; }

core::Transform appearance_placement(const PdfAnnotation&) { return core::identity_transform; }

}  // namespace zarn::pdf
