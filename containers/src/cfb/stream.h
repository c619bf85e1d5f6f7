// Reading a stream's bytes along its sector chain, either through the FAT
// from the file or through the mini-FAT from the mini-stream.
#pragma once

#include "containers/src/cfb/directory.h"
#include "containers/src/cfb/fat.h"
#include "containers/src/error.h"
#include "core/src/byte_source.h"
#include "core/src/diagnostics.h"
#include "core/src/result.h"

#include <cstdint>
#include <optional>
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
// read where it lies instead of gathered into a copy. Over bytes in memory
// the stretches view them and live as long as they do (the caller's file
// bytes, or the archive's mini-stream). Over a file the stretches are places
// in it, read as they are reached into a window of at most read_window
// bytes that the stretches hold, never more than a read asks for: a view
// they give lasts until their next read, and they are not for several
// threads at once.
class CfbStreamStretches {
public:
    static constexpr std::uint64_t read_window = 65'536;
    static constexpr std::uint64_t window_refill = 4'096;

    CfbStreamStretches() = default;
    // One stretch: bytes already in one piece read the same way.
    explicit CfbStreamStretches(std::span<const std::uint8_t> bytes);
    // No stretch yet, over the file of `source`.
    explicit CfbStreamStretches(core::ByteSource source);

    // Appends `bytes`, in memory; empty ones are left out.
    void append(std::span<const std::uint8_t> bytes);
    // Appends the `length` bytes at `offset` of the file; empty ones are
    // left out.
    void append_place(std::uint64_t offset, std::uint64_t length);

    std::uint64_t size() const { return m_size; }
    std::size_t stretch_count() const { return m_stretches.size(); }

    // The bytes from `offset` (below size()) to the end of the stretch that
    // holds it, at most `length` of them; over a file, fewer when the read
    // window ends first, and a failed read of the file fails.
    core::Result<std::span<const std::uint8_t>> run_at(std::uint64_t offset, std::uint64_t length) const;

    // The bytes [offset, offset + length), which must lie within size(): a
    // view when one stretch (or read window) holds them all, else gathered
    // into `scratch`. A failed read of the file fails.
    core::Result<std::span<const std::uint8_t>> range(std::uint64_t offset, std::uint64_t length,
                                                      std::vector<std::uint8_t>& scratch) const;

private:
    struct Stretch {
        const std::uint8_t* bytes = nullptr;  // in memory; null over a file
        std::uint64_t place = 0;              // over a file: its offset there
        std::uint64_t length = 0;
    };

    std::vector<Stretch> m_stretches;
    std::vector<std::uint64_t> m_starts;  // stream offset of each stretch
    std::uint64_t m_size = 0;
    std::optional<core::ByteSource> m_source;  // over a file only
    // The bytes last read from the file: the stream's bytes from
    // m_window_start, within one stretch.
    mutable std::vector<std::uint8_t> m_window;
    mutable std::uint64_t m_window_start = 0;
};

// The entry's bytes along its FAT chain in `source`. Never fails over bytes
// in memory, and never returns more than the entry's size: a sector at or
// past the end of the file ends the read (CfbStreamOutOfBounds), a sector
// cut by the end gives its available bytes (CfbStreamTruncated), and a
// result shorter than the size is reported with both counts
// (CfbStreamShort). A copy is bounded by the bytes the chain can hold,
// whatever the size declares. Over a file the bytes are always a copy, and
// a failed read fails.
ContainerResult<CfbStreamBytes> fat_chain_bytes(const core::ByteSource& source, std::uint32_t sector_size,
                                                const SectorTable& fat, const CfbEntry& entry,
                                                core::DiagnosticsSink& sink);
CfbStreamBytes fat_chain_bytes(std::span<const std::uint8_t> data, std::uint32_t sector_size,
                               const SectorTable& fat, const CfbEntry& entry, core::DiagnosticsSink& sink);

// The same along the mini-FAT chain in 64-byte mini sectors of `mini_stream`,
// with the kinds CfbMiniStreamOutOfBounds, CfbMiniStreamTruncated and
// CfbMiniStreamShort.
CfbStreamBytes mini_chain_bytes(std::span<const std::uint8_t> mini_stream, const SectorTable& mini_fat,
                                const CfbEntry& entry, core::DiagnosticsSink& sink);

// The same bytes, warnings and limits as fat_chain_bytes and
// mini_chain_bytes, as stretches: nothing is copied whatever the layout,
// and nothing is read from a file until the stretches are.
CfbStreamStretches fat_chain_stretches(const core::ByteSource& source, std::uint32_t sector_size,
                                       const SectorTable& fat, const CfbEntry& entry, core::DiagnosticsSink& sink);
CfbStreamStretches mini_chain_stretches(std::span<const std::uint8_t> mini_stream, const SectorTable& mini_fat,
                                        const CfbEntry& entry, core::DiagnosticsSink& sink);

// The bytes as an owned vector: a copy's buffer moved out, a view copied.
std::vector<std::uint8_t> into_vector(CfbStreamBytes stream);

}  // namespace zarn::containers
