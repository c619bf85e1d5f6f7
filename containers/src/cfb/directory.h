// The directory of a compound file: 128-byte slots along a FAT chain whose
// sibling trees name the storages and streams. The walk turns them into a flat
// list with "/"-joined paths and a case-blind path map.
#pragma once

#include "containers/src/cfb/fat.h"
#include "containers/src/cfb/header.h"
#include "containers/src/error.h"
#include "core/src/byte_source.h"
#include "core/src/diagnostics.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarn::containers {

inline constexpr std::uint32_t cfb_no_entry = 0xFFFFFFFF;
inline constexpr std::uint32_t cfb_max_directory_depth = 256;

enum class CfbEntryType : std::uint8_t { Storage, Stream, Root };

struct CfbEntry {
    std::string name;
    std::string path;  // names below the root joined with "/"; empty for the root
    std::uint64_t size = 0;
    std::uint32_t start_sector = cfb_end_of_chain;  // FAT sector, or mini sector for small streams
    CfbEntryType entry_type = CfbEntryType::Stream;
};

struct RawDirEntry {
    std::string name;
    std::uint64_t size = 0;
    std::uint32_t left_sibling = cfb_no_entry;
    std::uint32_t right_sibling = cfb_no_entry;
    std::uint32_t child = cfb_no_entry;
    std::uint32_t start_sector = cfb_end_of_chain;
    std::uint32_t slot_index = 0;
    std::uint8_t raw_type = 0;
};

struct CfbDirectory {
    std::vector<CfbEntry> entries;  // root first, then in walk order
    std::unordered_map<std::string, std::size_t> by_path;  // ASCII-upper-cased path -> index
};

// The path as `by_path` keys it: only the letters a to z are upper-cased.
std::string cfb_path_key(std::string_view path);

// Reads the directory along its FAT chain and walks it from the root entry.
// Fails (Cfb error) only when the chain is empty. Sectors past the end of the
// file read as zero (CfbDirSectorTruncated); slots past `max_entries`
// (CfbDirEntryLimit), bad name lengths, a missing root, cycles, dangling ids,
// unknown types, streams with children and trees deeper than 256 are warnings
// and the walk goes on with what it can reach. Nothing is allocated for the
// sectors of bytes in memory; at most `max_entries` slots are kept. Only a
// failed read of a file fails otherwise.
ContainerResult<CfbDirectory> parse_cfb_directory(const core::ByteSource& source, const CfbHeader& header,
                                                  const SectorTable& fat, std::uint64_t max_entries,
                                                  core::DiagnosticsSink& sink);
// The same over bytes in memory.
ContainerResult<CfbDirectory> parse_cfb_directory(std::span<const std::uint8_t> data, const CfbHeader& header,
                                                  const SectorTable& fat, std::uint64_t max_entries,
                                                  core::DiagnosticsSink& sink);

}  // namespace zarn::containers
