// Turning one entry's bytes into its content: size and ratio limits, stored
// copy or raw DEFLATE inflation in bounded windows, and the CRC-32 check.
#pragma once

#include "containers/src/error.h"
#include "containers/src/zip/archive.h"
#include "core/src/diagnostics.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace zarn::containers {

// What one read may still add to its archive's running total. Decompression
// stops as soon as the entry produces more, setting `exceeded` and the bytes
// `produced` by then, and fails; the caller reports the archive total.
struct ZipReadBudget {
    std::uint64_t archive_room = UINT64_MAX;
    bool exceeded = false;
    std::uint64_t produced = 0;
    // Asked on a CRC-32 mismatch whether to warn; absent: always.
    std::function<bool()> crc_warning = {};
};

// The entry's content. Fails (ResourceLimit) when a declared size passes
// max_entry_size, inflation reaches max_entry_size, or the ratio passes
// max_ratio on an entry larger than limits::ratio_check_floor (declared or
// inflated so far); fails (Zip) on an encrypted entry (an Encryption error),
// a bad local header, data past the end, an unknown method, corrupt DEFLATE
// data or DEFLATE data inflating past the declared uncompressed size. Every
// limit is checked while inflating, window by window. A CRC-32 mismatch warns
// ZipCrcMismatch and returns the bytes all the same.
ContainerResult<std::vector<std::uint8_t>> decompress_entry(std::span<const std::uint8_t> data, const ZipEntry& entry,
                                                            core::DiagnosticsSink& diagnostics,
                                                            const ZipLimits& limits,
                                                            ZipReadBudget* budget = nullptr);

// The same, with the content in a string (not yet checked as UTF-8).
ContainerResult<std::string> decompress_entry_text(std::span<const std::uint8_t> data, const ZipEntry& entry,
                                                   core::DiagnosticsSink& diagnostics, const ZipLimits& limits,
                                                   ZipReadBudget* budget = nullptr);

}  // namespace zarn::containers
