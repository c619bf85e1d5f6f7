// PdfTextSpan: one positioned run of text that a shown string produced, in
// page space (the space the page's CTM maps into, PDF units, y upwards).
// Reading order, table detection and conversion read these.
#pragma once

#include "core/src/document/clip_paths.h"
#include "core/src/document/paint.h"
#include "core/src/document/text_run.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zarn::pdf {

// The run's fields as text showing fills them: the origin is (0, rise)
// through the text matrix and the CTM, the width is never negative, the
// advances are in text space with horizontal scaling applied, the colour is
// absent for black, letter_spacing is Tc when not 0, and is_invisible is
// render mode 3 or 7. The text is the decoded glyphs, or the ActualText that
// replaces them.
struct PdfTextSpan : core::PlacedTextRun {
    // First, where they fit in what the base leaves after its last flag.
    std::optional<std::int32_t> mcid;
    bool is_vertical = false;
    // The span's place in the page's span list in content order, set once
    // the page's spans are complete: reading order and table detection keep
    // it, so a line's spans and a table's cells are matched exactly.
    std::uint32_t ordinal = 0;
    // The font's base name without a subset tag ("unknown" without one), or
    // the resource name when the font is not loaded. Shared by every span of
    // the font.
    std::shared_ptr<const std::string> font_name;
    // The base name as written; absent when the font is not loaded. The same
    // string as font_name when nothing was stripped.
    std::shared_ptr<const std::string> font_id;
    // The name of the font's drawing data in the document's registries
    // (FontNameStrings::key); absent when the font is not loaded.
    std::shared_ptr<const std::string> font_key;
    // The clip in force when the text was shown, shared with the state.
    core::ClipPaths clip = {};
    // The soft mask in force when the text was shown, shared with the state.
    std::shared_ptr<const core::SoftMaskGroup> mask_group = {};
};

}  // namespace zarn::pdf
