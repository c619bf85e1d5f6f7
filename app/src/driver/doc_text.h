// A Word 97-2003 document written as text a stretch of body paragraphs at a
// time: its conversion never stands whole, nor, when opened for it, its body,
// each stretch of blocks being normalised, written and dropped before the
// next is made. The output is that of converting, extracting and writing
// the whole Document.
#pragma once

#include "app/src/output/sink.h"
#include "core/src/open_options.h"
#include "core/src/result.h"
#include "doc/src/open.h"

#include <cstddef>
#include <string_view>

namespace zarn::app {

// Body paragraphs converted and written at a time.
inline constexpr std::size_t doc_text_stretch = 256;

// Writes the text of the opened `document` to `sink`, converted with what
// `options` select, `stretch` body paragraphs at a time. A document whose
// conversion could run out of node identifiers is converted whole first,
// so that a failing one writes nothing. Fails when the conversion does,
// its error under `context` (the input's name), or when the sink does.
core::Result<void> write_doc_text(doc::DocDocument document, const core::OpenOptions& options,
                                  std::string_view context, ByteSink& sink, std::size_t stretch = doc_text_stretch);

// The same for a document opened by doc_open_text, whose body is walked a
// stretch at a time when it was left for a walk: neither its text nor its
// paragraphs then stand whole.
core::Result<void> write_doc_text(doc::DocTextDocument document, const core::OpenOptions& options,
                                  std::string_view context, ByteSink& sink, std::size_t stretch = doc_text_stretch);

}  // namespace zarn::app
