#include "app/src/format/pdf/annotation_paint.h"

namespace zarn::app {

// FIXME: annotations are not painted yet.
std::vector<AnnotationQuad> annotation_quads(const pdf::PdfAnnotation&) { return {}; }

std::uint32_t annotation_base_z(std::size_t) { return 2147483647u; }

std::vector<core::PaintPath> markup_paint_paths(const pdf::PdfAnnotation&, std::uint32_t, std::uint64_t) {
    return {};
}

void append_page_annotations(pdf::PdfPage&, std::uint64_t, core::Presentation&) {}

}  // namespace zarn::app
