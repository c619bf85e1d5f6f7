// Composite (Type 0) fonts: multi-byte codes split by a CMap (named, or
// embedded as a stream) and measured through the descendant CID font's
// /W and /DW.
#pragma once

#include "core/src/result.h"
#include "font/src/pdf_font.h"
#include "pdf/src/object/error.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

namespace zarn::pdf {

// The Composite variant of a Type 0 font dictionary; only the first
// descendant is read, and a missing or unusable one leaves the CID font's
// defaults. Emits the infos "resolved ToUnicode CMap ({} mappings) for
// composite font {}" and "parsed embedded CMap stream ({} codespace
// ranges)"; warns (DecodeError) "failed to decode /Encoding CMap stream: {}".
//
// Fails when /DescendantFonts does not resolve to an array, under "resolving
// DescendantFonts", and when its first element is a reference that does not
// resolve to a dictionary, under "resolving CIDFont dictionary" and "loading
// CID descendant font".
core::Result<font::CompositeFont, PdfError> load_composite_font(PdfResolver& resolver, const PdfDictionary& font);

// The descendant CID font: its subtype, base font, /DW, /W (with the
// warnings of read_cid_widths and the info "loaded /W array ({} CID width
// entries) for {}") and embedded program, whose advances are checked against
// /W. Never fails.
font::CidFont load_cid_font(PdfResolver& resolver, const PdfDictionary& cid_font);

}  // namespace zarn::pdf
