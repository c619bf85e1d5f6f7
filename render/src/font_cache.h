// The per-document font store text drawing takes its glyphs from. Text
// drawing is not part of this build yet, so the cache holds nothing; the
// render command still makes one per document and hands it to every page.
#pragma once

#include "core/src/document/document.h"

namespace zarn::render {

struct FontCache {};

inline FontCache new_font_cache(const core::Document&) { return FontCache{}; }

}  // namespace zarn::render
