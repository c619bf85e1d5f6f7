// The glyph-shaped part of a clip: the runs of text shown in a clipping
// render mode within one text object. Their glyphs, as drawing would place
// them, make the clip's region together (a point inside any glyph is
// inside), whatever colour or opacity the runs were shown with. No runs
// make an empty region, which hides everything.
#pragma once

#include "core/src/document/presentation.h"

#include <vector>

namespace zarn::core {

struct TextClip {
    std::vector<RawSpan> runs;
    bool operator==(const TextClip&) const = default;
};

}  // namespace zarn::core
