// Turning one entry's bytes into its content: size and ratio limits, stored
// copy or raw DEFLATE inflation in bounded windows, and the CRC-32 check.
#pragma once

#include "containers/src/error.h"
#include "containers/src/zip/archive.h"
#include "core/src/diagnostics.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zarn::containers {

// The entry's content. Fails (ResourceLimit) when a declared size passes
// max_entry_size, the declared ratio passes max_ratio or inflation reaches
// max_entry_size; fails (Zip) on a bad local header, data past the end, an
// unknown method or corrupt DEFLATE data. A CRC-32 mismatch warns
// ZipCrcMismatch and returns the bytes all the same.
ContainerResult<std::vector<std::uint8_t>> decompress_entry(std::span<const std::uint8_t> data, const ZipEntry& entry,
                                                            core::DiagnosticsSink& diagnostics,
                                                            const ZipLimits& limits);

// The same, with the content in a string (not yet checked as UTF-8).
ContainerResult<std::string> decompress_entry_text(std::span<const std::uint8_t> data, const ZipEntry& entry,
                                                   core::DiagnosticsSink& diagnostics, const ZipLimits& limits);

}  // namespace zarn::containers
