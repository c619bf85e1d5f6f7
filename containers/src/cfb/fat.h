// Sector tables of a compound file (the FAT and the mini-FAT) and the chains
// that run through them. A table over bytes in memory is read lazily: it
// keeps the numbers of its own sectors, never a copy of their entries, so a
// DIFAT that names millions of FAT sectors past the end of a small file
// costs a list of sector numbers and no more. A table over a file holds a
// copy of each distinct sector it names within the file, read once when it
// is made, so it never holds more than the file.
#pragma once

#include "containers/src/cfb/header.h"
#include "containers/src/error.h"
#include "core/src/byte_source.h"
#include "core/src/diagnostics.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zarn::containers {

// One u32 entry per sector (mini sector): the next sector of its chain or a
// special value. Entries of a table sector that lies past the end of the file
// read as free (0xFFFFFFFF).
class SectorTable {
public:
    SectorTable() = default;
    // A table over `data` (borrowed; it must outlive the table) made of the
    // given sectors of `sector_size` bytes, in order.
    SectorTable(std::span<const std::uint8_t> data, std::uint32_t sector_size, std::vector<std::uint32_t> sectors);
    // A table holding these entries, for small tables built in memory.
    static SectorTable from_entries(std::vector<std::uint32_t> entries);
    // A table over `source` made of the given sectors: a view of bytes in
    // memory as above, else the sectors that lie within the file read now.
    // Fails only when a read fails.
    static ContainerResult<SectorTable> load(const core::ByteSource& source, std::uint32_t sector_size,
                                             std::vector<std::uint32_t> sectors);

    std::uint64_t size() const;
    bool empty() const { return size() == 0; }
    // The entry at `index`; an index past the table reads as free.
    std::uint32_t entry(std::uint64_t index) const;

private:
    std::span<const std::uint8_t> m_data;  // the file bytes the archive borrows
    std::uint32_t m_entries_per_sector = 0;
    std::vector<std::uint32_t> m_sectors;
    std::vector<std::uint32_t> m_entries;  // the in-memory form only
    bool m_in_memory = false;
    // The form read from a file: each table sector's place among the copies
    // (no_copy for one outside the file), and the copies one after another.
    static constexpr std::uint32_t no_copy = 0xFFFFFFFF;
    std::vector<std::uint32_t> m_copy_of;
    std::vector<std::uint8_t> m_copies;
    bool m_copied = false;
};

// The sectors of the chain that starts at `start`, in chain order. Never
// fails: a sector outside the table ("Cfb{name}OutOfBounds"), a sector met a
// second time ("Cfb{name}Cycle") and a special value inside the chain
// ("Cfb{name}BadEntry") end the chain with a warning, and what was gathered is
// returned. Start values 0xFFFFFFFE and 0xFFFFFFFF give an empty chain.
std::vector<std::uint32_t> follow_sector_chain(const SectorTable& table, std::uint32_t start,
                                               core::DiagnosticsSink& sink, std::string_view chain_name);

// The FAT assembled from the header's DIFAT slots and the DIFAT sector chain.
// Fails (Cfb error, context "assembling DIFAT") only when a DIFAT sector lies
// past the end of the file. A DIFAT chain longer than declared
// (CfbDifatChainTooLong), a DIFAT cycle (CfbDifatCycle), a count that differs
// from the header (CfbFatSectorCountMismatch) and FAT sectors past the end
// (CfbFatSectorTruncated, read as free entries) are warnings.
ContainerResult<SectorTable> build_fat(const core::ByteSource& source, const CfbHeader& header,
                                       core::DiagnosticsSink& sink);

// The mini-FAT along its FAT chain. Never fails: a sector count that differs
// from the header (CfbMiniFatSectorCountMismatch) is a warning, and a sector
// past the end of the file (CfbMiniFatSectorTruncated) ends the table.
// Only a failed read of a file fails.
ContainerResult<SectorTable> build_mini_fat(const core::ByteSource& source, const CfbHeader& header,
                                            const SectorTable& fat, core::DiagnosticsSink& sink);

// The same over bytes in memory, which no read can fail.
ContainerResult<SectorTable> build_fat(std::span<const std::uint8_t> data, const CfbHeader& header,
                                       core::DiagnosticsSink& sink);
SectorTable build_mini_fat(std::span<const std::uint8_t> data, const CfbHeader& header, const SectorTable& fat,
                           core::DiagnosticsSink& sink);

}  // namespace zarn::containers
