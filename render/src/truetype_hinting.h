// Glyphs of the document's TrueType fonts grid-fitted by their own hinting
// programs: one hinting machine per font and pixel size, the hinted glyphs
// memoised in the font cache.
#pragma once

#include "font/src/hinting/vm/hint_vm.h"
#include "render/src/font_cache.h"

#include <cstdint>
#include <string_view>

namespace zarn::render {

// The memo key of a hinted glyph: the glyph id and the pixel size.
inline constexpr std::uint32_t hinted_glyph_key(std::uint16_t gid, std::uint16_t ppem) {
    return std::uint32_t(gid) << 16 | ppem;
}

// The glyph `gid` of the cached TrueType font `name` fitted at `ppem`
// pixels per em: its points in pixels, y up, the four phantom points after
// the last contour. Null when the font is no cached TrueType font with a
// font or control-value program, the glyph is composite, empty or missing,
// the size is 0, or the font program fails; a failure is not remembered,
// so a later call tries again. The pointer stays valid until the next
// call on the cache.
const font::HintedGlyph* hint_truetype_glyph_cached(FontCache& cache, std::string_view name, std::uint16_t gid,
                                                    std::uint16_t ppem);

}  // namespace zarn::render
