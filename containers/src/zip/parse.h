// The ZIP structure records: the end of central directory record and its
// ZIP64 forms, the central directory, the ZIP64 extra field and the local
// file header. All integers are little-endian; every position computed from
// a size or offset field is compared with the data length without wrap-around.
#pragma once

#include "containers/src/error.h"
#include "containers/src/zip/archive.h"
#include "core/src/diagnostics.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::containers {

// Where the central directory lies and how many records it claims.
struct ZipDirectoryLocation {
    std::uint64_t entry_count = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
};

// The start of the last end record whose comment fits in the data, searched
// over the last 65,558 bytes. Fails with "data too small to be a ZIP archive"
// or "could not find end of central directory signature", each under the
// context "scanning for end of central directory".
ContainerResult<std::uint64_t> find_end_record(std::span<const std::uint8_t> data);

// The values of the end record at `end_record`, replaced from the ZIP64
// record when a field is saturated and a locator precedes the end record.
// Warns ZipTrailingData for bytes after the record. Fails for a truncated or
// mis-signed ZIP64 record.
ContainerResult<ZipDirectoryLocation> read_end_record(std::span<const std::uint8_t> data, std::uint64_t end_record,
                                                      core::DiagnosticsSink& diagnostics);

// The entries in central-directory order, names decoded and sanitised.
// Fails on a bad end record, a directory past the data, more than
// 1,000,000 entries (ResourceLimit) or a truncated or mis-signed record.
// Warns ZipTrailingData, ZipSlipPath and ZipDuplicateEntry.
ContainerResult<std::vector<ZipEntry>> parse_central_directory(std::span<const std::uint8_t> data,
                                                               core::DiagnosticsSink& diagnostics);

// The sizes and offset from the first ZIP64 extra block (id 0x0001), each
// taken only when its 32-bit field is 0xFFFFFFFF. A damaged extra field
// leaves the values as they are.
void apply_zip64_extra(std::span<const std::uint8_t> extra, std::uint64_t& uncompressed_size,
                       std::uint64_t& compressed_size, std::uint64_t& local_header_offset);

// The offset of the entry data behind the local header at `offset`.
ContainerResult<std::uint64_t> read_local_header(std::span<const std::uint8_t> data, std::uint64_t offset);

// Sets overlapping_entry on every entry whose bytes (local header through
// compressed data) share some with another entry's: a well-formed archive
// stores each entry once, and entries sharing one stream let a small file
// inflate the same data again and again.
void mark_overlapping_entries(std::span<const std::uint8_t> data, std::vector<ZipEntry>& entries);

}  // namespace zarn::containers
