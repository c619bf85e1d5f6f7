// The inlines and blocks of one paragraph in conversion: runs become text
// inlines (in links when they carry a hyperlink) and note references, with
// their character styling; a paragraph with inlines becomes a block with its
// layout.
#pragma once

#include "core/src/document/document.h"
#include "core/src/result.h"
#include "docx/src/convert_images.h"
#include "docx/src/paragraph.h"
#include "docx/src/styles.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zarn::docx {

// The background colour a w:highlight name stands for; exact, case-sensitive.
std::optional<core::Color> docx_highlight_color(std::string_view name);

// Whether the bold a paragraph style gives its runs is emphasis. In body
// text it is; in a heading it is the heading's own look, and only the bold
// a run sets itself stays.
enum class StyleBold : std::uint8_t { Emphasis, HeadingLook };

// The inlines of the paragraph's visible runs, in order: per run a note
// reference (when it has one), then its text inline, in a link when the run
// has a hyperlink. A run whose bold (italic) is unset takes the paragraph
// style's, through its based-on chain (bold not under HeadingLook). The
// run's pictures become inline images where they stand in its text, through
// `images` (none without it); a picture that cannot be had leaves no inline.
// Allocates the inlines' identifiers and records their text_styling and the
// links' URLs in `out`.
core::Result<std::vector<core::Inline>> docx_emit_run(core::Document& out, const DocxParagraph& paragraph,
                                                      const DocxStyleMap& styles, core::SeenUrls& seen_urls,
                                                      StyleBold style_bold = StyleBold::Emphasis,
                                                      DocxImageAssets* images = nullptr,
                                                      DocxImageSource source = DocxImageSource::MainPart);

// Records the paragraph's alignment, indents and spacing for block `id`
// when it has any of them.
core::Result<void> docx_record_layout(core::Document& out, const DocxParagraph& paragraph, core::NodeId id);

// The paragraph blocks of every paragraph of every part (headers or footers,
// parts in order), skipping those without inlines. No headings, no lists.
core::Result<std::vector<core::Block>> docx_ancillary_blocks(core::Document& out,
                                                             const std::vector<std::vector<DocxParagraph>>& parts,
                                                             const DocxStyleMap& styles, core::SeenUrls& seen_urls,
                                                             DocxImageAssets* images = nullptr);

}  // namespace zarn::docx
