// The records a page run leaves for the document's font registries: the
// embedded programs of its simple and composite fonts, and what drawing the
// glyphs of its Type 3 fonts needs. Page extraction publishes them after the
// page's content run; the first record published under a name stays.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"

#include <vector>

namespace zarn::pdf {

// One record per loaded simple or composite font with an embedded program,
// in ascending order of font reference.
std::vector<PdfFontAsset> collect_font_decoders(const ContentInterpreter& run);

// One record per loaded Type 3 font, in ascending order of font reference.
std::vector<Type3FontResources> collect_font_resources(const ContentInterpreter& run);

// Collects both lists and adds them to the registries: each registry is
// locked once, and only when its list is not empty; a name the registry
// already holds keeps its record.
void publish_font_records(const ContentInterpreter& run, FontAssetRegistry& assets, FontResourceRegistry& resources);

}  // namespace zarn::pdf
