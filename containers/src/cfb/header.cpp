/*
 * Decodes the fixed header into a CfbHeader that the table builders and stream readers work from.
 * All fields are read first, in file order, and judged afterwards. Values that would make the
 * layout unreadable end the parse with an error, while odd but workable ones are reported to the
 * sink and replaced or kept.
 */
#include "containers/src/cfb/header.h"

#include "containers/src/cfb/warn.h"
#include "core/src/byte_reader.h"
#include "core/src/format.h"

#include <algorithm>
#include <array>

namespace zarn::containers {

using cfb_detail::send_warning;

std::string_view cfb_version_name(CfbVersion version) {
    switch (version) {
    case CfbVersion::V3: return "V3";
    case CfbVersion::V4: return "V4";
    }
    // Reached only for a value that is neither enumerator.
    return "V3";
}

ContainerResult<CfbHeader> parse_cfb_header(std::span<const std::uint8_t> data, core::DiagnosticsSink& sink) {
    if (data.size() < cfb_header_size)
        return ContainerError::cfb(
            core::format("file too small for CFB header ({} bytes, need {})", data.size(), cfb_header_size));

    static constexpr std::array<std::uint8_t, 8> signature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // The reader sees just the 512 header bytes and moves forward only, so each read or skip below
    // must keep its width and place or every later field shifts.
    core::ByteReader in(data.first(cfb_header_size));
    std::span<const std::uint8_t> magic = in.bytes(signature.size());
    if (!std::equal(signature.begin(), signature.end(), magic.begin()))
        return ContainerError::cfb("invalid CFB magic signature", 0);
    // 8 signature bytes and these 18 put the major version at offset 26, which is the offset its
    // warning reports.
    in.skip(18);  // class id and minor version
    const std::uint16_t major = in.u16_le();
    const std::uint16_t byte_order = in.u16_le();
    const std::uint16_t shift = in.u16_le();
    const std::uint16_t mini_shift = in.u16_le();
    in.skip(6);  // reserved
    const std::uint32_t directory_sectors = in.u32_le();

    CfbHeader header;
    header.fat_sector_count = in.u32_le();
    header.first_directory_sector = in.u32_le();
    in.skip(4);  // transaction signature
    header.mini_stream_cutoff = in.u32_le();
    header.first_mini_fat_sector = in.u32_le();
    header.mini_fat_sector_count = in.u32_le();
    header.first_difat_sector = in.u32_le();
    header.difat_sector_count = in.u32_le();
    // The slots start at offset 76, and 109 of 4 bytes end exactly at 512. Free slots are left out
    // wherever they stand, so the list may be shorter than 109.
    for (std::size_t slot = 0; slot < 109; ++slot) {
        std::uint32_t sector = in.u32_le();
        if (sector != cfb_free_sector)
            header.difat.push_back(sector);
    }
    // The size check above covers all 512 bytes, so no read here can fail.

    if (byte_order != 0xFFFE)
        return ContainerError::cfb(
            core::format("unsupported byte order mark 0x{:04X}, expected 0xFFFE", byte_order), 28);

    // Shift 9 means 512-byte sectors and shift 12 means 4096. The expected value serves only the
    // comparison; the file's own shift sets the size.
    std::uint16_t expected_shift = 9;
    if (major == 4) {
        header.version = CfbVersion::V4;
        expected_shift = 12;
    } else if (major != 3) {
        send_warning(sink, "CfbUnknownVersion",
                     core::format("unknown CFB major version {}, defaulting to v3", major), 26);
    }

    if (shift != expected_shift)
        send_warning(sink, "CfbSectorShiftMismatch",
                     core::format("sector shift {} does not match {} (expected {}), using shift {}", shift,
                                  cfb_version_name(header.version), expected_shift, shift),
                     30);
    // Bounds the shift before it is used: sectors run from 128 to 65,536 bytes, so each holds at
    // least 32 entries. A shift of 20 first draws the mismatch warning, then fails here.
    if (shift < 7 || shift > 16)
        return ContainerError::cfb(core::format("sector shift {} is outside valid range (7..=16)", shift), 30);
    header.sector_size = std::uint32_t(1) << shift;

    // Nothing is stored from this field; mini_sector_size keeps its default of 64.
    if (mini_shift != 6)
        send_warning(sink, "CfbMiniSectorShift",
                     core::format("mini sector shift is {}, expected 6, using 6", mini_shift), 32);

    // Version 4 files count their directory sectors; version 3 files must leave
    // the field at zero, but the count is never needed, so only say so.
    if (directory_sectors != 0 && header.version == CfbVersion::V3)
        send_warning(sink, "CfbV3DirSectors",
                     core::format("v3 header has nonzero directory sector count ({})", directory_sectors), 40);

    if (header.mini_stream_cutoff == 0) {
        send_warning(sink, "CfbMiniCutoffZero", "mini-stream cutoff is 0, treating as 4096", 56);
        header.mini_stream_cutoff = 4096;
    }
    return header;
}

}  // namespace zarn::containers
