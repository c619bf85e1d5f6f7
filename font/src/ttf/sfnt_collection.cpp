/*
 * Locates one face's table directory in a font file and cuts that face's tables out as views. The
 * offset that the first function returns for a face index is the `directory` the second one
 * expects. The directory is searched in the bytes from that offset on, while the range found there
 * is applied to the whole file.
 */
#include "font/src/ttf/sfnt_collection.h"

#include "core/src/byte_reader.h"
#include "core/src/format.h"
#include "font/src/ttf/truetype_font.h"

namespace zarn::font {
namespace {

constexpr std::size_t collection_header_size = 12;
constexpr std::size_t directory_header_size = 12;
constexpr std::uint32_t tag_ttcf = 0x74746366;  // "ttcf"

}  // namespace

core::Result<std::size_t> sfnt_face_directory(std::span<const std::uint8_t> file, std::uint32_t index) {
    // Also keeps the later subtraction of the collection header size from wrapping below zero.
    if (file.size() < directory_header_size)
        return core::Error(core::format("font file of {} bytes is too short for a table directory", file.size()));
    core::ByteReader in(file);
    if (in.u32_be() != tag_ttcf) {
        if (index != 0)
            return core::Error(core::format("font file holds one face, not face {}", index));
        return std::size_t(0);
    }
    in.skip(4);  // the collection's version
    const std::uint32_t faces = in.u32_be();
    if (index >= faces)
        return core::Error(core::format("font collection has {} faces, not face {}", faces, index));
    // Bounded by the file: the offsets must all lie in it.
    if (faces > (file.size() - collection_header_size) / 4)
        return core::Error(core::format("font collection of {} bytes cannot hold {} face offsets", file.size(), faces));
    // Face 2 has its offset at byte 12 + 2 * 4 = 20; the two tests above ensure four bytes are
    // there.
    in.seek(collection_header_size + std::size_t(index) * 4);
    const std::size_t directory = in.u32_be();
    if (directory > file.size() || file.size() - directory < directory_header_size)
        return core::Error(
            core::format("face {} of the font collection has its directory at {}, past the file's {} bytes", index,
                         directory, file.size()));
    return directory;
}

std::span<const std::uint8_t> sfnt_face_table(std::span<const std::uint8_t> file, std::size_t directory,
                                              std::string_view tag) {
    if (directory > file.size())
        return {};
    const auto range = sfnt_find_table(file.subspan(directory), tag);
    // Summed in 64 bits: offset 0xFFFFFFF0 with length 0x20 would wrap to 0x10 in 32 bits and
    // pass.
    if (!range || std::uint64_t(range->offset) + range->length > file.size())
        return {};
    return file.subspan(range->offset, range->length);
}

}  // namespace zarn::font
