// A DOCX file written as text a stretch of body elements at a time: the
// parts around the body are read whole, but the body is read twice from the
// main part, a stretch at a time, and never stands whole, nor does its
// conversion. The first reading gives the body's warnings and failures, as
// opening the file does, and a bound on the node identifiers; the second
// converts each stretch, normalises and writes its blocks and drops them.
// The output is that of converting, extracting and writing the whole
// Document.
#pragma once

#include "app/src/output/sink.h"
#include "core/src/open_options.h"
#include "core/src/result.h"
#include "docx/src/open.h"
#include "docx/src/package.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zarn::app {

// Body paragraphs and tables read, converted and written at a time.
inline constexpr std::size_t docx_text_stretch = 256;

// The first reading: opens the DOCX `bytes` but for the body, then reads
// the body through (docx_check_body) with the warnings going to the
// options' sink. A body of one stretch is kept, not read twice. Fails as
// opening the file through its reader would, before the caller puts the
// input's name in front (and path_reader_failure its reader's context).
struct DocxTextSource {
    docx::DocxParts parts;
    docx::DocxBodyCheck body;
};
core::Result<DocxTextSource> open_docx_text(std::vector<std::uint8_t> bytes, const core::OpenOptions& options,
                                            std::size_t stretch = docx_text_stretch);

// The second: writes the text of `source` to `sink`, converted with what
// `options` select, `stretch` body elements at a time. A document whose
// conversion could run out of node identifiers is converted whole first, so
// that a failing one writes nothing. Fails when the conversion does, its
// error under `context` (the input's name), or when the sink does.
core::Result<void> write_docx_text(DocxTextSource source, const core::OpenOptions& options,
                                   std::string_view context, ByteSink& sink, std::size_t stretch = docx_text_stretch);

}  // namespace zarn::app
