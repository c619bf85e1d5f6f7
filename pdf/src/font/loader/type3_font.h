// Type 3 fonts: glyphs drawn by content streams of their own (/CharProcs).
// Loading collects what running or outlining them later needs: the glyph
// procedures by name, the resources reference, the font matrix and the
// glyph names of the codes.
#pragma once

#include "core/src/result.h"
#include "font/src/pdf_font.h"
#include "pdf/src/limits.h"
#include "pdf/src/object/error.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>

namespace zarn::pdf {

struct Type3Procedures {
    std::map<std::string, ObjRef> char_procs;  // glyph name to its content stream
    std::optional<ObjRef> resources;           // /Resources when indirect
    bool operator==(const Type3Procedures&) const = default;
};

struct LoadedType3Font {
    font::Type3Font font;
    Type3Procedures procedures;
};

// The Type3 variant of a font dictionary and its procedures. Warns
// (FontError) about a /CharProcs that is not a dictionary, entries that are
// not references, and more than limits::max_char_procs entries (the names that sort
// first byte-wise are kept); emits the info "loaded Type3 /CharProcs ({}
// glyphs, {} glyph names)". Fails only when an indirect /Encoding does not
// resolve, under "resolving /Encoding" and "loading encoding for Type3 font".
core::Result<LoadedType3Font, PdfError> load_type3_font(PdfResolver& resolver, const PdfDictionary& font);

}  // namespace zarn::pdf
