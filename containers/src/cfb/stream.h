// Reading a stream's bytes along its sector chain, either through the FAT
// from the file or through the mini-FAT from the mini-stream.
#pragma once

#include "containers/src/cfb/directory.h"
#include "containers/src/cfb/fat.h"
#include "core/src/diagnostics.h"

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace zarn::containers {

// A stream's bytes: a view into the bytes its chain runs through when the
// sectors it takes lie one after another there (as writers lay out nearly
// every stream), else a copy gathered sector by sector. A view lives as long
// as those bytes: the caller's file bytes, or the archive's mini-stream.
struct CfbStreamBytes {
    std::variant<std::span<const std::uint8_t>, std::vector<std::uint8_t>> storage;

    std::span<const std::uint8_t> bytes() const;
    bool is_view() const { return std::holds_alternative<std::span<const std::uint8_t>>(storage); }
};

// A stream as the stretches of bytes its chain runs through, in stream order,
// sectors that follow each other joined into one stretch: a fragmented stream
// read where it lies instead of gathered into a copy. The stretches live as
// long as the bytes they view (the caller's file bytes, or the archive's
// mini-stream).
class CfbStreamStretches {
public:
    CfbStreamStretches() = default;
    // One stretch: bytes already in one piece read the same way.
    explicit CfbStreamStretches(std::span<const std::uint8_t> bytes);

    // Appends `bytes`; empty ones are left out.
    void append(std::span<const std::uint8_t> bytes);

    std::uint64_t size() const { return m_size; }
    std::size_t stretch_count() const { return m_stretches.size(); }

    // The bytes from `offset` (below size()) to the end of the stretch that
    // holds it, at most `length` of them.
    std::span<const std::uint8_t> run_at(std::uint64_t offset, std::uint64_t length) const;

    // The bytes [offset, offset + length), which must lie within size(): a
    // view when one stretch holds them all, else gathered into `scratch`.
    std::span<const std::uint8_t> range(std::uint64_t offset, std::uint64_t length,
                                        std::vector<std::uint8_t>& scratch) const;

private:
    std::vector<std::span<const std::uint8_t>> m_stretches;
    std::vector<std::uint64_t> m_starts;  // stream offset of each stretch
    std::uint64_t m_size = 0;
};

// The entry's bytes along its FAT chain in `data`. Never fails and never
// returns more than the entry's size: a sector at or past the end of the file
// ends the read (CfbStreamOutOfBounds), a sector cut by the end gives its
// available bytes (CfbStreamTruncated), and a result shorter than the size is
// reported with both counts (CfbStreamShort). A copy is bounded by the bytes
// the chain can hold, whatever the size declares.
CfbStreamBytes fat_chain_bytes(std::span<const std::uint8_t> data, std::uint32_t sector_size,
                               const SectorTable& fat, const CfbEntry& entry, core::DiagnosticsSink& sink);

// The same along the mini-FAT chain in 64-byte mini sectors of `mini_stream`,
// with the kinds CfbMiniStreamOutOfBounds, CfbMiniStreamTruncated and
// CfbMiniStreamShort.
CfbStreamBytes mini_chain_bytes(std::span<const std::uint8_t> mini_stream, const SectorTable& mini_fat,
                                const CfbEntry& entry, core::DiagnosticsSink& sink);

// The same bytes, warnings and limits as fat_chain_bytes and
// mini_chain_bytes, as stretches: nothing is copied whatever the layout.
CfbStreamStretches fat_chain_stretches(std::span<const std::uint8_t> data, std::uint32_t sector_size,
                                       const SectorTable& fat, const CfbEntry& entry, core::DiagnosticsSink& sink);
CfbStreamStretches mini_chain_stretches(std::span<const std::uint8_t> mini_stream, const SectorTable& mini_fat,
                                        const CfbEntry& entry, core::DiagnosticsSink& sink);

// The bytes as an owned vector: a copy's buffer moved out, a view copied.
std::vector<std::uint8_t> into_vector(CfbStreamBytes stream);

}  // namespace zarn::containers
