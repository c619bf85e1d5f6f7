// An opened compound file: header, FAT, mini-FAT, directory and the
// mini-stream, over bytes the caller owns and keeps alive or over an open
// file, which the caller keeps open. Streams are found by path and read on
// request; the archive never changes after opening, so it may be read from
// several threads through a shared reference.
#pragma once

#include "containers/src/cfb/directory.h"
#include "containers/src/cfb/fat.h"
#include "containers/src/cfb/header.h"
#include "containers/src/cfb/stream.h"
#include "containers/src/error.h"
#include "core/src/byte_source.h"
#include "core/src/diagnostics.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarn::containers {

struct CfbArchive {
    CfbHeader header;
    SectorTable fat;       // reads `data` lazily
    SectorTable mini_fat;  // reads `data` lazily
    std::vector<CfbEntry> entries;
    std::unordered_map<std::string, std::size_t> by_path;  // ASCII-upper-cased path -> index
    std::vector<std::uint8_t> mini_stream;  // the root entry's stream, the home of all mini sectors
    core::ByteSource source;                // the caller's file bytes or open file, borrowed
    std::shared_ptr<core::DiagnosticsSink> diagnostics;
    std::uint64_t max_stream_size = 0;
    std::uint64_t max_entries = 0;
};

// Opens the compound file in `data`, which must outlive the archive. Fails
// with the header's and the DIFAT's Cfb errors (contexts "parsing CFB header",
// "building FAT"), an empty directory chain ("parsing directory"), or a
// ResourceLimit error when the root entry declares more than
// `max_stream_size` bytes ("reading mini-stream container"). Every other
// fault is a warning to `diagnostics` (a null sink drops them).
ContainerResult<CfbArchive> cfb_open(std::span<const std::uint8_t> data,
                                     std::shared_ptr<core::DiagnosticsSink> diagnostics,
                                     std::uint64_t max_stream_size, std::uint64_t max_entries);

// The same over `source`. From a file, the header, the FAT, the mini-FAT,
// the directory and the mini-stream are read now and the streams when they
// are asked for; a failed read fails, with the system error when there is
// one (an Io error) or as a Cfb error when the file was cut short after it
// was opened. Limits, warnings and the other failures are those of the
// bytes in memory.
ContainerResult<CfbArchive> cfb_open(const core::ByteSource& source,
                                     std::shared_ptr<core::DiagnosticsSink> diagnostics,
                                     std::uint64_t max_stream_size, std::uint64_t max_entries);

// The entry whose path equals `path` ignoring the case of a to z; nothing else
// is normalised, so "/Workbook" does not find "Workbook". The root has the
// empty path. The pointer lives as long as the archive.
const CfbEntry* find_stream(const CfbArchive& archive, std::string_view path);

// The entry's bytes: from the mini-stream below the cutoff, along the FAT
// otherwise (and always for the root). Fails only when the declared size
// exceeds the archive's `max_stream_size` (ResourceLimit, context "reading
// stream '{}'"), before anything is allocated; damaged chains give a short
// result with warnings.
ContainerResult<std::vector<std::uint8_t>> read_stream(const CfbArchive& archive, const CfbEntry& entry);

// The same bytes without a copy when the stream's sectors lie one after
// another (see CfbStreamBytes): a view that lives as long as the archive and
// the file bytes it borrows. Same failures and warnings as read_stream.
// From a file the bytes are a copy, and a failed read fails.
ContainerResult<CfbStreamBytes> read_stream_bytes(const CfbArchive& archive, const CfbEntry& entry);

// The same bytes as stretches of the file (or mini-stream), never copied
// (see CfbStreamStretches): from a file, read only as the stretches are.
// Same failures and warnings as read_stream.
ContainerResult<CfbStreamStretches> read_stream_stretches(const CfbArchive& archive, const CfbEntry& entry);

}  // namespace zarn::containers
