// The text of a slide: text types, text blocks, and the decoding of the two
// text atoms (UTF-16LE TextCharsAtom, Windows-1252 TextBytesAtom) to UTF-8.
#pragma once

#include "core/src/diagnostics.h"
#include "ppt/src/styles.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::ppt {

// At most this many bytes of one text atom are decoded; the rest is cut.
inline constexpr std::uint64_t max_text_atom_bytes = 10'485'760;

// What a block of text is on its slide, from the TextHeaderAtom before it.
enum class PptTextType : std::uint8_t { Title, Body, Notes, Other, CenterBody, CenterTitle, HalfBody };

// The type a TextHeaderAtom's textType names; unknown values are Other.
PptTextType ppt_text_type(std::uint32_t text_type);

// The text of one text atom.
struct PptTextBlock {
    std::string text;  // UTF-8; paragraph and line breaks are "\n"
    // Absent until a StyleTextPropAtom is attached to the block.
    std::optional<std::vector<PptCharRun>> runs;
    PptTextType text_type = PptTextType::Body;
    bool operator==(const PptTextBlock&) const = default;
};

// The text of a TextCharsAtom (UTF-16LE) or a TextBytesAtom (Windows-1252).
// A leading byte-order mark selects UTF-8, UTF-16LE or UTF-16BE instead and is
// dropped. Paragraph breaks (U+000D) and soft line breaks (U+000B) become
// "\n", and every other control character but tab (C0, DEL, C1) a space,
// one unit for one, so character runs keep their positions. Never
// fail: an odd trailing byte is dropped, data past max_text_atom_bytes is
// cut, and malformed sequences become U+FFFD, each with a warning (no decode
// warning for a cut atom, whose end may split a character).
std::string ppt_decode_text_chars(std::span<const std::uint8_t> data, core::DiagnosticsSink& sink);
std::string ppt_decode_text_bytes(std::span<const std::uint8_t> data, core::DiagnosticsSink& sink);

// The length of UTF-8 text in UTF-16 code units, the unit in which
// character runs count: a character above U+FFFF counts two.
std::uint64_t ppt_utf16_length(std::string_view text);

}  // namespace zarn::ppt
