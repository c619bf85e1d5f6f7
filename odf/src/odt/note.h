// A `text:note` met in a paragraph: the paragraphs of its body go to the
// body's footnotes or endnotes; nothing of it stays in the paragraph.
#pragma once

#include "containers/src/xml/reader.h"
#include "core/src/result.h"
#include "odf/src/odt/paragraph.h"

#include <cstdint>
#include <string_view>

namespace zarn::odf {

// Reads the rest of the note whose start was just read; `depth`, the
// paragraph's counter, already counts the note's start and is back at its
// value before it on return.
core::Result<void> parse_odt_note(containers::XmlReader& reader, std::uint64_t& depth, std::string_view note_class,
                                  OdtParagraphContext& context);

}  // namespace zarn::odf
