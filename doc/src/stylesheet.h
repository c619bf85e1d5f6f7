// The style sheet (STSH) of a Word 97-2003 document: for each style index
// (istd) the built-in style it stands for (sti), its kind, the style it is
// based on and the few properties the reader takes from it: outline level
// and list reference of a paragraph style, hidden text of a paragraph or
// character style. Paragraphs and character runs name their style by istd,
// and what they do not set themselves comes from the style and its bases.
#pragma once

#include "core/src/result.h"
#include "doc/src/properties.h"
#include "doc/src/text.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::doc {

// The istd that names no style: the base of a style based on none.
inline constexpr std::uint16_t no_style = 0x0FFF;

enum class DocStyleKind : std::uint8_t { Paragraph, Character, Other };

struct DocStyle {
    std::uint16_t sti = 0x0FFE;        // built-in identifier: 0 Normal, 1-9 heading 1-9, 0x0FFE user style
    DocStyleKind kind = DocStyleKind::Other;
    std::uint16_t base = no_style;     // istd of the based-on style
    DocParagraphFormat paragraph;      // paragraph styles only
    std::optional<bool> vanish;        // hidden text
    bool operator==(const DocStyle&) const = default;
};

// Styles by istd; an empty slot of the sheet is an absent entry.
struct DocStyleSheet {
    std::vector<std::optional<DocStyle>> styles;
    bool operator==(const DocStyleSheet&) const = default;
};

// Reads the STSH at (fc, lcb) of the table stream. An lcb of 0 is an empty
// sheet. Errors: the sheet outside the stream, a header too short for its
// counts, a base size under 10 bytes, more than 4,094 styles. A style whose
// bytes run past the sheet's end ends the list there, keeping the styles
// before it; a style's properties cut short keep what was read.
core::Result<DocStyleSheet> parse_stylesheet(std::span<const std::uint8_t> table, std::uint32_t fc,
                                             std::uint32_t lcb);

// The heading level (1-6) a paragraph style gives, walking its based-on
// chain up to limits::max_style_chain styles: at each, an outline level
// 0-8 gives that level plus one (capped at 6) and the body-text level 9 or
// above gives none; else a built-in heading (sti 1-9) gives its number,
// capped at 6; else the base style decides. An unknown istd gives none.
std::optional<std::uint8_t> doc_style_heading_level(const DocStyleSheet& sheet, std::uint16_t istd);

// `own` completed from the paragraph style `istd` and its bases: each field
// the paragraph leaves unset takes the nearest style's value.
DocParagraphFormat doc_resolve_paragraph_format(const DocStyleSheet& sheet, std::uint16_t istd,
                                                DocParagraphFormat own);

// Whether text in character style `istd` is hidden: the nearest vanish of
// the style and its bases; false when none sets it.
bool doc_style_hides_text(const DocStyleSheet& sheet, std::uint16_t istd);

// The file positions of the text a reader does not see: runs marked as a
// tracked deletion, and runs marked hidden or whose character style (or its
// bases) hides its text, a run's own mark winning over its style's. `runs`
// are sorted and disjoint, as doc_open leaves them; touching ranges are
// joined.
std::vector<CpRange> doc_hidden_ranges(std::span<const DocCharRun> runs, const DocStyleSheet& sheet);
// The same a run at a time, the runs given in order: `run` joins `ranges`
// when it hides its text.
void add_hidden_range(std::vector<CpRange>& ranges, const DocCharRun& run, const DocStyleSheet& sheet);

}  // namespace zarn::doc
