// Font dictionaries written in place in a /Font resource table have no
// object number, yet runs key fonts by reference: the loaded-font cache, the
// interned names and the decoded-glyph cache all do. Object 0 heads the
// free list and never holds a font, so its generations key these
// dictionaries: each distinct dictionary of the document gets the next one,
// and an equal dictionary met again (on another page, in another form) gets
// the same key and so the same loaded font.
#pragma once

#include "pdf/src/document/shared_maps.h"
#include "pdf/src/object/object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zarn::pdf {

struct DirectFontDictionaries {
    // dictionaries[i] is keyed by ObjRef{0, i + 1}.
    std::vector<std::shared_ptr<const PdfDictionary>> dictionaries;
    std::unordered_multimap<std::uint64_t, std::size_t> by_hash;  // content hash -> index
};

using DirectFontRegistry = Guarded<DirectFontDictionaries>;

// Whether `ref` is the key of a direct font dictionary rather than a
// reference found in a file.
inline bool is_direct_font_key(ObjRef ref) { return ref.num == 0 && ref.gen != 0; }

// What a reference to a font becomes in a run's font table: references to
// object 0 all read as object 0 generation 0, so that no reference found in
// a file can take the key of a direct dictionary.
inline ObjRef file_font_reference(ObjRef ref) { return ref.num == 0 ? ObjRef{0, 0} : ref; }

// The key of `font`, registered on first sight; nothing once the document
// has used every key.
std::optional<ObjRef> direct_font_key(DirectFontRegistry& registry, const PdfDictionary& font);

// The dictionary registered under `key`; null for any other reference.
std::shared_ptr<const PdfDictionary> direct_font_dictionary(DirectFontRegistry& registry, ObjRef key);

}  // namespace zarn::pdf
