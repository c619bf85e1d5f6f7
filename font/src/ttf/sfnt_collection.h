// Faces of a font collection file (several sfnt faces sharing one file and,
// often, their outline tables), and tables of one face. A table directory
// of a collection gives offsets from the start of the file, not from the
// directory, so a face's tables are looked up in the whole file.
#pragma once

#include "core/src/result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zarn::font {

// Where face `index` keeps its table directory. A collection ("ttcf") gives
// the offset from its header; a file of one face is read as a collection
// of one whose directory starts at 0. Fails on data too short for the
// header or its offsets, an index past the faces, or a directory offset
// that leaves no room for a directory header.
core::Result<std::size_t> sfnt_face_directory(std::span<const std::uint8_t> file, std::uint32_t index);

// The bytes of the face's table as a view into the file; empty when the
// face has no such table or the table extends past the file.
std::span<const std::uint8_t> sfnt_face_table(std::span<const std::uint8_t> file, std::size_t directory,
                                              std::string_view tag);

}  // namespace zarn::font
