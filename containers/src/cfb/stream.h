// Reading a stream's bytes along its sector chain, either through the FAT
// from the file or through the mini-FAT from the mini-stream.
#pragma once

#include "containers/src/cfb/directory.h"
#include "containers/src/cfb/fat.h"
#include "core/src/diagnostics.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::containers {

// The entry's bytes along its FAT chain in `data`. Never fails and never
// returns more than the entry's size: a sector at or past the end of the file
// ends the read (CfbStreamOutOfBounds), a sector cut by the end gives its
// available bytes (CfbStreamTruncated), and a result shorter than the size is
// reported with both counts (CfbStreamShort). The buffer reserved is bounded
// by the bytes the chain can hold, whatever the size declares.
std::vector<std::uint8_t> read_fat_chain_data(std::span<const std::uint8_t> data, std::uint32_t sector_size,
                                              const SectorTable& fat, const CfbEntry& entry,
                                              core::DiagnosticsSink& sink);

// The same along the mini-FAT chain in 64-byte mini sectors of `mini_stream`,
// with the kinds CfbMiniStreamOutOfBounds, CfbMiniStreamTruncated and
// CfbMiniStreamShort.
std::vector<std::uint8_t> read_mini_chain_data(std::span<const std::uint8_t> mini_stream,
                                               const SectorTable& mini_fat, const CfbEntry& entry,
                                               core::DiagnosticsSink& sink);

}  // namespace zarn::containers
