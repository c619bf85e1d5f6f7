/*
 * Turns the sector numbers named by a parsed header into lookup tables, and follows linked chains
 * through them. build_fat gathers the FAT's own sector numbers from the header slots and the DIFAT
 * chain. build_mini_fat needs that finished FAT, because the mini-FAT's sectors are themselves
 * linked through it. Both end in SectorTable::load, which picks a view or a copy, and entry() then
 * hides which form the table has. Damage mostly goes to the sink as warnings while the work
 * continues with what is usable.
 */
#include "containers/src/cfb/fat.h"

#include "containers/src/cfb/read.h"
#include "containers/src/cfb/warn.h"
#include "containers/src/limits.h"
#include "core/src/byte_reader.h"
#include "core/src/format.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace zarn::containers {

using cfb_detail::read_bytes;
using cfb_detail::send_warning;

namespace {


// Byte offset of sector n; (2^32) x 2^16 fits easily in 64 bits.
std::uint64_t sector_offset(std::uint32_t sector, std::uint32_t sector_size) {
    // The added 1 skips the header, which fills the place of one whole sector: with 512-byte
    // sectors, sector 0 starts at 512 and sector 3 at 2048. Widening before the addition keeps
    // 0xFFFFFFFF from wrapping to 0.
    return (std::uint64_t(sector) + 1) * sector_size;
}

// True only when the whole sector fits. In a file of 1500 bytes with 512-byte sectors, sector 0
// (512 to 1024) fits, but sector 1 at 1024 has only 476 bytes left and does not.
bool sector_in_file(std::uint64_t offset, std::uint32_t sector_size, std::uint64_t length) {
    // The first test must come first: it keeps the unsigned subtraction from wrapping.
    return offset <= length && sector_size <= length - offset;
}

}  // namespace

// Each entry takes 4 bytes, so a 512-byte sector holds 128 of them. No sector is checked against
// the data here; entry() does that at each lookup.
SectorTable::SectorTable(std::span<const std::uint8_t> data, std::uint32_t sector_size,
                         std::vector<std::uint32_t> sectors)
    : m_data(data), m_entries_per_sector(sector_size / 4), m_sectors(std::move(sectors)) {}

// m_entries_per_sector stays 0 in this form, so size() and entry() must test m_in_memory before
// they divide or multiply by it.
SectorTable SectorTable::from_entries(std::vector<std::uint32_t> entries) {
    SectorTable table;
    table.m_entries = std::move(entries);
    table.m_in_memory = true;
    return table;
}

ContainerResult<SectorTable> SectorTable::load(const core::ByteSource& source, std::uint32_t sector_size,
                                               std::vector<std::uint32_t> sectors) {
    // The view borrows the source's bytes, so they must outlive the table.
    if (std::optional<std::span<const std::uint8_t>> bytes = source.in_memory())
        return SectorTable(*bytes, sector_size, std::move(sectors));
    // Built with no sectors at first, since the loop still walks the list; it is moved in at the
    // end, and size() counts from it in this form too.
    SectorTable table(std::span<const std::uint8_t>(), sector_size, {});
    table.m_copied = true;
    table.m_copy_of.reserve(sectors.size());
    // A sector named twice is read once: the copies never exceed the file.
    std::unordered_map<std::uint32_t, std::uint32_t> copied;
    std::vector<std::uint8_t> scratch;
    for (std::uint32_t sector : sectors) {
        const std::uint64_t offset = sector_offset(sector, sector_size);
        if (!sector_in_file(offset, sector_size, source.size())) {
            // The placeholder keeps m_copy_of parallel to the sector list. Without it, every later
            // table sector would answer for the wrong indices.
            table.m_copy_of.push_back(no_copy);
            continue;
        }
        // The map's size before insertion is the number of the next copy. Sectors 5, 9, 5 give
        // m_copy_of 0, 1, 0 and only two copies.
        auto [at, added] = copied.try_emplace(sector, std::uint32_t(copied.size()));
        if (added) {
            ZARN_TRY_ASSIGN(std::span<const std::uint8_t> bytes, read_bytes(source, offset, sector_size, scratch));
            // The bytes may lie in scratch, which the next read reuses, so they are copied out at
            // once.
            table.m_copies.insert(table.m_copies.end(), bytes.begin(), bytes.end());
        }
        table.m_copy_of.push_back(at->second);
    }
    table.m_sectors = std::move(sectors);
    return table;
}

std::uint64_t SectorTable::size() const {
    if (m_in_memory)
        return m_entries.size();
    // Sectors outside the file count too: three 512-byte table sectors make 384 entries, whether
    // or not all are readable.
    return std::uint64_t(m_sectors.size()) * m_entries_per_sector;
}

// Splits the index into a table sector and a slot within it. With 128 entries per sector, index
// 300 is slot 44 of the third table sector, 176 bytes in.
std::uint32_t SectorTable::entry(std::uint64_t index) const {
    if (index >= size())
        return cfb_free_sector;
    if (m_in_memory)
        return m_entries[index];
    std::uint32_t sector_size = m_entries_per_sector * 4;
    if (m_copied) {
        const std::uint32_t copy = m_copy_of[index / m_entries_per_sector];
        if (copy == no_copy)
            return cfb_free_sector;
        // Copies lie end to end, so copy 1 with 512-byte sectors and slot 44 is read at 512 + 176
        // = 688.
        const std::uint64_t at = std::uint64_t(copy) * sector_size + (index % m_entries_per_sector) * 4;
        core::ByteReader in(std::span<const std::uint8_t>(m_copies).subspan(at, 4));
        return in.u32_le();
    }
    std::uint32_t sector = m_sectors[index / m_entries_per_sector];
    std::uint64_t offset = sector_offset(sector, sector_size);
    if (!sector_in_file(offset, sector_size, m_data.size()))
        return cfb_free_sector;
    core::ByteReader in(m_data.subspan(offset, sector_size));
    in.skip((index % m_entries_per_sector) * 4);
    return in.u32_le();
}

// Entries 3 to 4, 4 to 2 and 2 to 4 show the walk: 3 and 4 climb, 2 turns back and fills the
// visited set with 3 and 4, then the second 4 is refused. The result is 3, 4, 2.
std::vector<std::uint32_t> follow_sector_chain(const SectorTable& table, std::uint32_t start,
                                               core::DiagnosticsSink& sink, std::string_view chain_name) {
    std::vector<std::uint32_t> chain;
    if (start == cfb_end_of_chain || start == cfb_free_sector)
        return chain;
    // Every sector enters the chain once, so the walk ends after at most
    // table-size steps whatever the entries say. While the chain climbs,
    // as writers lay out nearly every stream, each sector lies past all the
    // ones before it and can not repeat one: the set of visited sectors is
    // built only once the chain turns back.
    std::unordered_set<std::uint32_t> visited;
    bool climbing = true;
    std::uint32_t current = start;
    for (;;) {
        if (current >= table.size()) {
            send_warning(sink, core::format("Cfb{}OutOfBounds", chain_name),
                         core::format("{} chain references sector {} but table has only {} entries", chain_name,
                                      current, table.size()));
            break;
        }
        // Equality counts as turning back, so a sector that links to itself is caught: the set
        // receives it here and the insert below then fails.
        if (climbing && !chain.empty() && current <= chain.back()) {
            climbing = false;
            visited.insert(chain.begin(), chain.end());
        }
        if (!climbing && !visited.insert(current).second) {
            send_warning(sink, core::format("Cfb{}Cycle", chain_name),
                         core::format("{} chain has cycle at sector {}", chain_name, current));
            break;
        }
        chain.push_back(current);
        std::uint32_t next = table.entry(current);
        if (next == cfb_end_of_chain)
            break;
        // The sector holding the special value is already in the chain and stays there; only the
        // walk beyond it stops.
        if (next == cfb_difat_sector || next == cfb_fat_sector || next == cfb_free_sector) {
            send_warning(sink, core::format("Cfb{}BadEntry", chain_name),
                         core::format("{} chain hit special value 0x{:08X} at sector {}", chain_name, next, current));
            break;
        }
        current = next;
    }
    return chain;
}

ContainerResult<SectorTable> build_fat(const core::ByteSource& source, const CfbHeader& header,
                                       core::DiagnosticsSink& sink) {
    std::vector<std::uint8_t> scratch;
    // Header slots come first and the DIFAT chain's sectors after them. This order matters, since
    // a sector's position in the list decides which entries it holds.
    std::vector<std::uint32_t> fat_sectors = header.difat;
    const std::uint32_t size = header.sector_size;
    if (header.first_difat_sector < cfb_end_of_chain && header.difat_sector_count != 0) {
        // The declared count is capped by a fixed limit, so the header alone can't set how long
        // the loop runs.
        std::uint32_t allowance = std::min(header.difat_sector_count, limits::max_difat_sectors);
        std::unordered_set<std::uint32_t> visited;
        std::uint32_t current = header.first_difat_sector;
        for (std::uint32_t read = 0;; ++read) {
            // Tested before reading a further sector, so a chain of exactly the allowed length
            // ends quietly at its end marker. With an allowance of 2, the warning comes only if
            // the second sector names a third.
            if (read >= allowance) {
                send_warning(sink, "CfbDifatChainTooLong",
                             core::format("DIFAT chain exceeded limit of {}, stopping", allowance));
                break;
            }
            if (!visited.insert(current).second) {
                send_warning(sink, "CfbDifatCycle", core::format("DIFAT chain has cycle at sector {}", current));
                break;
            }
            std::uint64_t offset = sector_offset(current, size);
            if (!sector_in_file(offset, size, source.size()))
                return ContainerError::cfb(core::format("DIFAT sector {} at offset {} extends beyond file (len {})",
                                                        current, offset, source.size()))
                    .with_context("assembling DIFAT");
            // Every DIFAT sector lies inside the file, so this list grows by
            // at most a quarter of the file's length.
            ZARN_TRY_ASSIGN(std::span<const std::uint8_t> difat_sector, read_bytes(source, offset, size, scratch));
            core::ByteReader in(difat_sector);
            // Stops one slot short: a 512-byte sector gives 127 FAT sector numbers and leaves the
            // reader at the 128th slot.
            for (std::uint32_t slot = 0; slot + 1 < size / 4; ++slot) {
                std::uint32_t sector = in.u32_le();
                // A free slot is passed over rather than taken as the end, so numbers after a gap
                // still count.
                if (sector != cfb_free_sector)
                    fat_sectors.push_back(sector);
            }
            // The last slot names the next DIFAT sector.
            current = in.u32_le();
            if (current == cfb_end_of_chain || current == cfb_free_sector)
                break;
        }
    }

    if (fat_sectors.size() != header.fat_sector_count)
        send_warning(sink, "CfbFatSectorCountMismatch",
                     core::format("DIFAT yielded {} FAT sectors but header declares {}", fat_sectors.size(),
                                  header.fat_sector_count));
    // Sectors past the end are reported but kept in the list, as removing one would shift the
    // entries of all that follow.
    for (std::uint32_t sector : fat_sectors) {
        std::uint64_t offset = sector_offset(sector, size);
        if (!sector_in_file(offset, size, source.size()))
            send_warning(sink, "CfbFatSectorTruncated",
                         core::format("FAT sector {} at offset {} extends beyond file (len {}), filling with FREESECT",
                                      sector, offset, source.size()));
    }
    return SectorTable::load(source, size, std::move(fat_sectors));
}

ContainerResult<SectorTable> build_mini_fat(const core::ByteSource& source, const CfbHeader& header,
                                            const SectorTable& fat, core::DiagnosticsSink& sink) {
    if (header.first_mini_fat_sector == cfb_end_of_chain) {
        if (header.mini_fat_sector_count != 0)
            send_warning(sink, "CfbMiniFatSectorCountMismatch",
                         core::format("no mini-FAT chain but header declares {} mini-FAT sectors",
                                      header.mini_fat_sector_count));
        return SectorTable::load(source, header.sector_size, {});
    }
    // The links are read from the FAT, so chain warnings carry the FAT's name. The count is
    // compared below before any cut, and so describes the chain as linked.
    std::vector<std::uint32_t> chain = follow_sector_chain(fat, header.first_mini_fat_sector, sink, "FAT");
    if (chain.size() != header.mini_fat_sector_count)
        send_warning(sink, "CfbMiniFatSectorCountMismatch",
                     core::format("mini-FAT chain has {} sectors but header declares {}", chain.size(),
                                  header.mini_fat_sector_count));
    for (std::size_t i = 0; i < chain.size(); ++i) {
        std::uint64_t offset = sector_offset(chain[i], header.sector_size);
        if (!sector_in_file(offset, header.sector_size, source.size())) {
            send_warning(sink, "CfbMiniFatSectorTruncated",
                         core::format("mini-FAT sector {} at offset {} extends beyond file, stopping", chain[i],
                                      offset));
            // Drops this sector and all after it, even those inside the file: with 900 outside,
            // the chain 10, 900, 11 leaves just 10. Mini sectors beyond the shortened table then
            // lie out of bounds.
            chain.resize(i);
            break;
        }
    }
    return SectorTable::load(source, header.sector_size, std::move(chain));
}

ContainerResult<SectorTable> build_fat(std::span<const std::uint8_t> data, const CfbHeader& header,
                                       core::DiagnosticsSink& sink) {
    // The returned table still views `data`, not the temporary source.
    return build_fat(core::ByteSource::memory(data), header, sink);
}

SectorTable build_mini_fat(std::span<const std::uint8_t> data, const CfbHeader& header, const SectorTable& fat,
                           core::DiagnosticsSink& sink) {
    // Taking the value without a check relies on load returning a view for bytes in memory, before
    // any read that could fail.
    return std::move(build_mini_fat(core::ByteSource::memory(data), header, fat, sink)).value();
}

}  // namespace zarn::containers
