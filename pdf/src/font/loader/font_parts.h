// The parts of a font dictionary that simple, composite and Type 3 fonts
// read alike: the base font name, the ToUnicode map, the /Widths array and
// the embedded font program. None of them fails a font: what cannot be read
// is left out, with a warning only where the ToUnicode map is concerned.
#pragma once

#include "font/src/pdf_font.h"
#include "font/src/tounicode.h"
#include "pdf/src/limits.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::pdf {

// /BaseFont as text (bytes that are not UTF-8 replaced): a name, directly or
// through a reference; nothing otherwise, a failing resolution included.
std::optional<std::string> read_base_font(PdfResolver& resolver, const PdfDictionary& font);

// The parsed program of an indirect /ToUnicode stream, or nothing when there
// is none or it maps nothing. Warns (DecodeError) "failed to resolve
// /ToUnicode stream (obj {}): {}" and "failed to decode /ToUnicode stream:
// {}" (at the stream's data offset) and gives nothing.
std::optional<font::ToUnicodeMap> load_tounicode(PdfResolver& resolver, const PdfDictionary& font);

// /FirstChar (direct, non-negative integer) and every element of /Widths
// (integers and reals, anything else as 0). Nothing when a part is missing or
// unreadable, when /LastChar is below /FirstChar, or when the two span more
// than limits::max_simple_width_codes codes.
std::optional<font::SimpleWidths> read_simple_widths(PdfResolver& resolver, const PdfDictionary& font);

struct EmbeddedProgram {
    font::ProgramBytes bytes;  // decoded, never empty; shared with the decoded-stream cache
    font::ProgramKind kind = font::ProgramKind::None;
};

// The first of /FontFile2, /FontFile3 and /FontFile of the font descriptor
// (direct or indirect) that is an indirect stream decoding to some bytes.
// Failures along the way are dropped. Emits the info "font descriptor present
// but no embedded font program (FontFile/FontFile2/FontFile3)" when a
// descriptor gives none; nothing without a descriptor.
std::optional<EmbeddedProgram> load_embedded_program(PdfResolver& resolver, const PdfDictionary& font);

}  // namespace zarn::pdf
