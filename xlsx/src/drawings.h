// The pictures of a workbook's sheets: the image parts that the drawing
// parts of each sheet relate to, read while the package is open. Their
// placement on the sheet is not read; they are listed per sheet.
#pragma once

#include "containers/src/opc/package.h"
#include "core/src/diagnostics.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace zarn::xlsx {

struct XlsxPictures {
    // The bytes of each distinct image part, in the order first met.
    std::vector<std::vector<std::uint8_t>> images;
    // Per sheet, the positions in `images` of its pictures, in the order
    // its drawings relate to them.
    std::vector<std::vector<std::size_t>> sheet_images;
    // Image part name to its position in `images`, or to none when it could
    // not be read, while reading.
    std::unordered_map<std::string, std::optional<std::size_t>> index_of_part;
    bool limit_warned = false;
};

// Appends the pictures of one sheet (its part and relationships) to
// `pictures`, whose sheet_images gains one entry. An image part named again
// is read once, and listed once per sheet. Never fails: a drawing or image part the package lacks or
// cannot read warns XlsxImageMissing and is passed over; past
// limits::max_pictures distinct pictures, XlsxMaxPictures once and no more.
void xlsx_read_sheet_pictures(const containers::OpcPackage& package, std::string_view sheet_part,
                              std::span<const containers::Relationship> sheet_relationships, XlsxPictures& pictures,
                              core::DiagnosticsSink& sink);

}  // namespace zarn::xlsx
