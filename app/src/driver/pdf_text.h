// A PDF written as text or Markdown page by page as its pages are
// converted: each page's blocks are turned into output bytes and dropped at
// once, the lines waiting as bytes (in a temporary file past a bound) for
// the heading levels that only the whole document decides. The output is
// that of converting, extracting and writing the whole Document; nothing is
// written before the last page is converted, so a document whose
// conversion fails writes nothing.
#pragma once

#include "app/src/driver/deferred_heading_text.h"
#include "app/src/output/sink.h"
#include "app/src/output/spill_buffer.h"
#include "core/src/document/metadata.h"
#include "core/src/open_options.h"
#include "core/src/result.h"
#include "pdf/src/document/pdf_document.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zarn::app {

// A PDF's pages converted into output bytes, waiting to be written.
struct PdfPageText {
    std::unique_ptr<DeferredHeadingText> text;
    std::vector<std::uint8_t> levels;  // of the text's paragraphs, in order

    // Fails when the temporary file or the sink does.
    core::Result<void> write(ByteSink& sink) { return text->write(levels, sink); }
};

// Lets go of the bytes of `images` from `first` on; the list keeps its
// length, so that a later page's image keeps its number. Returns the
// images' count, where the next page's begin.
std::size_t release_image_bytes(std::vector<core::ImageAsset>& images, std::size_t first);

// Converts the opened `document` with what `options` select, a page at a
// time, keeping each page's text. `memory_limit` bounds the bytes held in
// memory. Fails as pdf_to_document does; nothing is written.
core::Result<PdfPageText> convert_pdf_text(pdf::PdfDocument document, const core::OpenOptions& options,
                                           std::size_t memory_limit = SpillBuffer::default_memory_limit);

// The same, keeping each page's Markdown, whose blocks cite the pages and
// boxes of the presentation layer when `options` gather one. The images are
// named as they are numbered; their bytes are not kept.
core::Result<PdfPageText> convert_pdf_markdown(pdf::PdfDocument document, const core::OpenOptions& options,
                                               std::size_t memory_limit = SpillBuffer::default_memory_limit);

}  // namespace zarn::app
