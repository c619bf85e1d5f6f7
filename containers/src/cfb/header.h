// The fixed 512-byte header of a compound file: version, sector sizes, where
// the directory, mini-FAT and DIFAT begin, and the first 109 FAT sector numbers.
#pragma once

#include "containers/src/error.h"
#include "core/src/diagnostics.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zarn::containers {

inline constexpr std::uint32_t cfb_difat_sector = 0xFFFFFFFC;
inline constexpr std::uint32_t cfb_fat_sector = 0xFFFFFFFD;
inline constexpr std::uint32_t cfb_end_of_chain = 0xFFFFFFFE;
inline constexpr std::uint32_t cfb_free_sector = 0xFFFFFFFF;

inline constexpr std::uint64_t cfb_header_size = 512;
inline constexpr std::uint32_t cfb_mini_sector_size = 64;

enum class CfbVersion : std::uint8_t { V3, V4 };

// "V3" or "V4".
std::string_view cfb_version_name(CfbVersion version);

struct CfbHeader {
    std::vector<std::uint32_t> difat;  // header slots in order, 0xFFFFFFFF slots left out
    std::uint32_t sector_size = 512;   // 1 << shift, 128 to 65,536
    std::uint32_t mini_sector_size = cfb_mini_sector_size;
    std::uint32_t mini_stream_cutoff = 4096;
    std::uint32_t fat_sector_count = 0;  // as declared
    std::uint32_t first_directory_sector = cfb_end_of_chain;
    std::uint32_t first_mini_fat_sector = cfb_end_of_chain;
    std::uint32_t mini_fat_sector_count = 0;  // as declared
    std::uint32_t first_difat_sector = cfb_end_of_chain;
    std::uint32_t difat_sector_count = 0;  // as declared
    CfbVersion version = CfbVersion::V3;
};

// Fails (Cfb error) on an input under 512 bytes, a wrong signature, a byte
// order other than 0xFFFE and a sector shift outside 7 to 16. An unknown major
// version (V3 substituted), a shift that does not match the version (the
// file's shift kept), a mini sector shift other than 6 (64 kept), a nonzero
// V3 directory sector count and a zero cutoff (4096 substituted) are warnings
// carrying the field's offset.
ContainerResult<CfbHeader> parse_cfb_header(std::span<const std::uint8_t> data, core::DiagnosticsSink& sink);

}  // namespace zarn::containers
