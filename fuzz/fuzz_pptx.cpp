// PPTX packages of any bytes: opening, every slide's page operations and
// notes, and the conversion into the document model must finish without a
// fault.
#include "core/src/diagnostics.h"
#include "pptx/src/convert.h"
#include "pptx/src/document.h"
#include "pptx/src/page.h"

#include <cstdint>
#include <memory>
#include <span>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zarn;
    auto opened = pptx::open_pptx(std::span<const std::uint8_t>(data, size), std::make_shared<core::NullDiagnostics>());
    if (!opened.ok())
        return 0;
    pptx::PptxDocument document = std::move(opened).value();
    for (std::uint64_t index = 0; index < document.slides.size(); ++index) {
        const pptx::PptxSlide& slide = document.slides[index];
        (void)pptx::pptx_slide_text(slide);
        (void)pptx::pptx_slide_lines(slide);
        (void)pptx::pptx_slide_spans(slide);
        (void)pptx::pptx_slide_tables(slide);
        (void)pptx::pptx_slide_images(slide);
        (void)pptx::pptx_slide_notes_text(document, index);
    }
    core::NullDiagnostics sink;
    (void)pptx::pptx_to_document(std::move(document), sink, 100);
    return 0;
}
