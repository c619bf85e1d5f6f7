// Image XObjects: Do on an XObject of /Subtype /Image reads its dictionary,
// its soft mask and its filter kind, decodes its data (JPEG and JPEG 2000
// bytes pass through undecoded), expands 8-bit indexed samples into their
// base colours, and places one PdfImage in the run within the run's image
// count and byte budget.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {

// A soft mask read as one alpha byte per pixel; `rows` counts the rows the
// data holds (at least one), which may be fewer than its /Height.
struct ImageSoftMask {
    std::vector<std::uint8_t> data;
    std::uint32_t width = 0;
    std::uint32_t rows = 0;
};

// The soft mask stream `ref` names, inverted under /Decode [1 0]. None, in
// silence, when it does not resolve to a stream, lacks a size, or decodes
// to nothing or fails to decode.
std::optional<ImageSoftMask> load_soft_mask(PdfResolver& resolver, ObjRef ref);

// An 8-bit indexed image expanded into its base colour's samples: one entry
// of the lookup table per index byte, zeros for an index past the table.
struct IndexedExpansion {
    std::vector<std::uint8_t> data;
    std::string base;  // the base colour space's name
};

// Expands `data` under the colour space `color_space` ([/Indexed base hival
// lookup]) when the expansion fits `byte_room`. Nothing when the colour
// space is not such an array, the lookup table is of the wrong kind, the
// expansion is over limits::max_indexed_expansion_bytes or the data holds
// fewer bytes than pixels (the last two with an info naming the image).
// When the expansion is over `byte_room`, `over_budget` is set and nothing
// is allocated.
struct IndexedResult {
    std::optional<IndexedExpansion> expansion;
    bool over_budget = false;
};
IndexedResult expand_indexed_image(ContentInterpreter& run, const PdfObject& color_space,
                                   const std::vector<std::uint8_t>& data, std::uint32_t width, std::uint32_t height,
                                   std::string_view name, std::uint64_t byte_room);

// Places the image XObject `name` (object `ref`, its stream consumed).
// Missing or invalid /Width or /Height, an undecodable stream, and the run's
// image count or byte budget spent skip it with a warning.
void do_image_xobject(ContentInterpreter& run, std::string_view name, ObjRef ref, PdfStream stream);

}  // namespace zarn::pdf
