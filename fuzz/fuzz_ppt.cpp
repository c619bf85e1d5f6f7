// PowerPoint 97-2003 presentations of any bytes: opening reads the compound
// file, the newest edit, the persist directory and every slide with its
// notes; then each slide is given in each page form and the whole deck
// converted. All must finish without a fault, whatever the compound file
// and its records hold.
#include "core/src/diagnostics.h"
#include "ppt/src/convert.h"
#include "ppt/src/open.h"
#include "ppt/src/page.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace {

// No control character but tab and line feed may reach any text.
void check_clean(std::string_view text) {
    for (char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') || c == 0x7F)
            __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zarn;
    auto sink = std::make_shared<core::NullDiagnostics>();
    auto document = ppt::open_ppt(std::span<const std::uint8_t>(data, size), sink);
    if (!document.ok())
        return 0;
    const ppt::PptDocument& opened = document.value();
    for (const auto& slide : opened.slides) {
        for (const auto& block : slide.text_blocks)
            check_clean(block.text);
        for (const auto& block : slide.notes)
            check_clean(block.text);
        check_clean(ppt::ppt_slide_text(slide));
        for (const auto& line : ppt::ppt_slide_lines(slide))
            for (const auto& span : line.spans)
                check_clean(span.text);
        for (const auto& span : ppt::ppt_slide_spans(slide))
            check_clean(span.text);
    }
    (void)ppt::ppt_metadata(opened);
    // The identifiers of the document's nodes cannot run out on an input of
    // fuzzing size, so the conversion of every slide must succeed.
    const std::uint64_t slide_count = opened.slides.size();
    if (!ppt::ppt_to_document(std::move(document).value(), *sink, slide_count).ok())
        __builtin_trap();
    return 0;
}
