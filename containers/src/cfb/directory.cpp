/*
 * Rebuilds the tree of storages and streams as a flat list of entries with full paths, plus a map
 * from case-folded path to list index. Slots are first parsed in stream order and the usable ones
 * kept; then a walk starting at the child of slot 0 follows the sibling and child links among
 * them. Links name a slot by its index in the directory stream, so each kept slot carries that
 * index. Damaged slots and links give warnings and the rest is still read, while an empty sector
 * chain or a failed read is an error.
 */
#include "containers/src/cfb/directory.h"

#include "containers/src/cfb/read.h"
#include "containers/src/cfb/warn.h"
#include "core/src/byte_reader.h"
#include "core/src/codepage.h"
#include "core/src/format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

namespace zarn::containers {

using cfb_detail::send_warning;

namespace {

constexpr std::size_t slot_size = 128;

// Other values give nothing. Type 0 never gets this far from a parsed slot, because read_slot
// drops it as empty.
std::optional<CfbEntryType> entry_type_of(std::uint8_t raw_type) {
    switch (raw_type) {
    case 1: return CfbEntryType::Storage;
    case 2: return CfbEntryType::Stream;
    case 5: return CfbEntryType::Root;
    }
    return std::nullopt;
}

// Reads one slot, or nothing when it is empty or unusable.
std::optional<RawDirEntry> read_slot(std::span<const std::uint8_t, slot_size> slot, std::uint32_t index,
                                     CfbVersion version, core::DiagnosticsSink& sink) {
    // The reads must stay in this order, as each one moves the position on: the name ends at 64,
    // the links start at 68, the skipped block at 80, the start sector at 116 and the size at 120,
    // which fills the slot to 128.
    core::ByteReader in(slot);
    std::span<const std::uint8_t> name = in.bytes(64);
    const std::uint16_t name_length = in.u16_le();
    const std::uint8_t raw_type = in.u8();
    in.skip(1);  // colour
    RawDirEntry entry;
    entry.left_sibling = in.u32_le();
    entry.right_sibling = in.u32_le();
    entry.child = in.u32_le();
    in.skip(36);  // class id, state bits, creation and modification times
    entry.start_sector = in.u32_le();
    // Version 3 writers may leave garbage in the high half of the size.
    entry.size = version == CfbVersion::V4 ? in.u64_le() : in.u32_le();
    // The slot is 128 bytes, so no read above can fail.

    if (raw_type == 0)
        return std::nullopt;
    // The length is in bytes and cannot pass the 64-byte name field. A slot dropped here also
    // takes its links with it, so entries reachable only through it are lost to the walk.
    if (name_length < 1 || name_length > 64) {
        send_warning(sink, "CfbDirEntryBadNameLen",
                     core::format("directory entry {} has invalid name length {}, skipping", index, name_length));
        return std::nullopt;
    }
    if (name_length % 2 != 0)
        send_warning(sink, "CfbDirEntryOddNameLen",
                     core::format("directory entry {} has odd name byte count {}, truncating to even", index,
                                  name_length));
    // The length counts the terminating zero, which is dropped unread.
    std::size_t units = name_length / 2 == 0 ? 0 : name_length / 2 - 1;
    // Length 22 gives 11 units less the terminator, so 10 units or 20 bytes are decoded. An odd 7
    // gives 3 - 1 = 2 units, and lengths 1 and 2 give an empty name.
    entry.name = core::decode_code_page(name.first(units * 2), core::CodePage::Utf16Le).text;
    // Kept raw even when the type is unknown, so that the walk can still follow this slot's
    // sibling links before skipping the entry itself.
    entry.raw_type = raw_type;
    entry.slot_index = index;
    return entry;
}

// Walks the sibling trees in order (left, slot, right) and appends an entry for each slot of a
// known type. One visited list serves the whole walk, across all storages, so a slot is entered at
// most once however the links are tangled. The slots and the sink are held by reference and must
// outlive the walk.
class DirectoryWalk {
public:
    DirectoryWalk(const std::vector<RawDirEntry>& slots, core::DiagnosticsSink& sink)
        : m_slots(slots), m_visited(slots.size(), false), m_sink(sink) {}

    // The position among the kept slots of the slot with this index.
    std::optional<std::size_t> position_of(std::uint32_t id) const {
        // Skipped slots leave gaps, so an index is not a position. With slots 0, 1 and 3 kept,
        // index 3 is at position 2 and index 2 is not found. The binary search relies on the slots
        // being in rising index order.
        auto found = std::lower_bound(m_slots.begin(), m_slots.end(), id,
                                      [](const RawDirEntry& slot, std::uint32_t value) { return slot.slot_index < value; });
        if (found == m_slots.end() || found->slot_index != id)
            return std::nullopt;
        return std::size_t(found - m_slots.begin());
    }

    void mark_visited(std::size_t position) { m_visited[position] = true; }

    // Siblings are walked with an explicit stack, so a degenerate sibling list
    // of any length cannot exhaust the call stack; only storages recurse.
    void walk(std::uint32_t tree, const std::string& parent_path, std::uint32_t depth, std::vector<CfbEntry>& out) {
        if (tree == cfb_no_entry)
            return;
        // The root's children are at depth 1 and each nested storage adds one. Going too deep
        // drops only that subtree; the callers carry on with their remaining siblings. The limit
        // bounds the recursion.
        if (depth > cfb_max_directory_depth) {
            send_warning(m_sink, "CfbDirTreeTooDeep",
                         core::format("directory tree depth exceeds {}, stopping traversal", cfb_max_directory_depth));
            return;
        }
        std::vector<std::size_t> stack;
        std::uint32_t current = tree;
        for (;;) {
            // Goes down the left links, stacking each slot to be emitted later. A bad or repeated
            // link ends only this descent: the slots already stacked are still emitted and their
            // right links followed.
            while (current != cfb_no_entry) {
                std::optional<std::size_t> position = position_of(current);
                if (!position) {
                    send_warning(m_sink, "CfbDirEntryOutOfBounds",
                                 core::format("directory entry references invalid index {}", current));
                    break;
                }
                if (m_visited[*position]) {
                    send_warning(m_sink, "CfbDirSiblingCycle",
                                 core::format("directory entry {} already visited (cycle or duplicate reference)",
                                              current));
                    break;
                }
                // Marked when stacked, not when emitted, so a left link back to a slot still
                // waiting on the stack is caught and the loop ends.
                m_visited[*position] = true;
                stack.push_back(*position);
                current = m_slots[*position].left_sibling;
            }
            if (stack.empty())
                return;
            const RawDirEntry& slot = m_slots[stack.back()];
            stack.pop_back();
            // Set before the type is checked, so the continue below skips only this entry and not
            // its right subtree.
            current = slot.right_sibling;
            std::optional<CfbEntryType> type = entry_type_of(slot.raw_type);
            if (!type) {
                send_warning(m_sink, "CfbDirUnknownType",
                             core::format("directory entry '{}' has unknown type {}, skipping", slot.name,
                                          slot.raw_type));
                continue;
            }
            std::string path = parent_path.empty() ? slot.name : parent_path + "/" + slot.name;
            // Added before its children are walked, so a storage precedes its contents in the
            // list. A storage A directly under the root has the path "A", and its stream B has
            // "A/B".
            out.push_back(CfbEntry{slot.name, path, slot.size, slot.start_sector, *type});
            if (*type == CfbEntryType::Storage) {
                walk(slot.child, path, depth + 1, out);
            } else if (slot.child != cfb_no_entry) {
                send_warning(m_sink, "CfbDirStreamHasChild",
                             core::format("stream '{}' has child_id {} but streams cannot have children", slot.name,
                                          slot.child));
            }
        }
    }

private:
    const std::vector<RawDirEntry>& m_slots;  // sorted by slot_index
    std::vector<bool> m_visited;               // by position among the kept slots
    core::DiagnosticsSink& m_sink;
};

}  // namespace

std::string cfb_path_key(std::string_view path) {
    std::string key(path);
    for (char& c : key) {
        // Only these 26 letters change, so "Workbook" becomes "WORKBOOK" and other bytes stay as
        // they are. Map keys and lookups both go through here and must keep agreeing.
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return key;
}

ContainerResult<CfbDirectory> parse_cfb_directory(const core::ByteSource& source, const CfbHeader& header,
                                                  const SectorTable& fat, std::uint64_t max_entries,
                                                  core::DiagnosticsSink& sink) {
    std::vector<std::uint32_t> chain = follow_sector_chain(fat, header.first_directory_sector, sink, "FAT");
    if (chain.empty())
        return ContainerError::cfb("directory sector chain is empty");

    const std::uint32_t size = header.sector_size;
    // A 512-byte sector holds 4 slots and a 4096-byte one holds 32.
    const std::uint64_t slots_per_sector = size / slot_size;
    const std::optional<std::span<const std::uint8_t>> memory = source.in_memory();
    // The directory stream is never copied from bytes in memory: each slot
    // is read from its sector, and missing bytes read as zero, so a long
    // chain through sectors past the end of the file costs nothing. From a
    // file, the sectors within it are read into one buffer; the chain holds
    // each sector once, so that is never more than the file.
    std::uint64_t slots_in_file = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> places;  // offset and length within the file
    places.reserve(chain.size());
    std::uint64_t in_file_bytes = 0;
    for (std::uint32_t sector : chain) {
        // The header takes up the space of one sector ahead of sector 0, so with 512-byte sectors,
        // sector 3 starts at 4 * 512 = 2048. Widening before the addition keeps large sector
        // numbers from wrapping.
        std::uint64_t offset = (std::uint64_t(sector) + 1) * size;
        // In a file of 2100 bytes, that sector at 2048 has a length of 52; one starting at or past
        // the end has 0.
        std::uint64_t length = offset < source.size() ? std::min<std::uint64_t>(size, source.size() - offset) : 0;
        if (length < size)
            send_warning(sink, "CfbDirSectorTruncated",
                         core::format("directory sector {} at offset {} extends beyond file end {}", sector, offset,
                                      source.size()));
        // Rounded up because a cut slot is still parsed: 52 bytes count as (52 + 127) / 128 = 1
        // slot.
        slots_in_file += (length + slot_size - 1) / slot_size;
        in_file_bytes += length;
        // Sectors with no bytes in the file are recorded too, since slot indexes are worked out
        // from the position in the chain.
        places.emplace_back(offset, length);
    }
    std::vector<std::uint8_t> copies;
    if (!memory) {
        copies.reserve(std::size_t(in_file_bytes));
        std::vector<std::uint8_t> scratch;
        for (const auto& [offset, length] : places) {
            if (length == 0)
                continue;
            ZARN_TRY_ASSIGN(std::span<const std::uint8_t> bytes,
                            cfb_detail::read_bytes(source, offset, length, scratch));
            copies.insert(copies.end(), bytes.begin(), bytes.end());
        }
    }
    // The views are made only after the buffer is complete, so no later insertion can move the
    // bytes they point to.
    std::vector<std::span<const std::uint8_t>> sectors;
    sectors.reserve(places.size());
    std::uint64_t copied = 0;
    for (const auto& [offset, length] : places) {
        if (memory) {
            sectors.push_back(length == 0 ? std::span<const std::uint8_t>()
                                          : memory->subspan(std::size_t(offset), std::size_t(length)));
        } else {
            sectors.push_back(std::span<const std::uint8_t>(copies).subspan(std::size_t(copied), std::size_t(length)));
            // Advances by the same lengths, in the same order, as the copying loop, which is what
            // matches each view to its sector.
            copied += length;
        }
    }

    std::vector<RawDirEntry> kept;
    // Bounded by what the file can hold as well as by the limit, so neither a huge limit nor a
    // long chain past the end reserves memory for slots that cannot exist.
    kept.reserve(std::min(max_entries, slots_in_file));
    bool stopped = false;
    for (std::size_t k = 0; k < sectors.size() && !stopped; ++k) {
        for (std::uint64_t j = 0; j < slots_per_sector; ++j) {
            // The limit counts kept slots, not empty or unusable ones, and is tested before the
            // next slot is parsed.
            if (kept.size() >= max_entries) {
                send_warning(sink, "CfbDirEntryLimit",
                             core::format("directory entry count exceeds limit {}, truncating", max_entries));
                stopped = true;
                break;
            }
            std::uint64_t within = j * slot_size;
            // Zero bytes make an empty slot; the rest of the sector is zero too.
            if (within >= sectors[k].size())
                break;
            // Zero-filled, so a slot cut off by the end of the file reads zeros for its missing
            // part.
            std::array<std::uint8_t, slot_size> slot{};
            std::size_t available = std::min<std::uint64_t>(slot_size, sectors[k].size() - within);
            std::memcpy(slot.data(), sectors[k].data() + within, available);
            // Counts every slot place, whether empty, skipped or beyond the file, because the
            // links count them too: with 4 slots to a sector, slot 1 of the third sector is 2 * 4
            // + 1 = 9.
            std::uint64_t index = k * slots_per_sector + j;
            // This value marks an absent link, so no link could name such a slot. Stopping here
            // also keeps the cast below from losing bits.
            if (index >= cfb_no_entry) {
                stopped = true;
                break;
            }
            std::optional<RawDirEntry> entry = read_slot(slot, std::uint32_t(index), header.version, sink);
            if (entry)
                kept.push_back(std::move(*entry));
        }
    }

    CfbDirectory directory;
    // Not an error: the caller gets a directory with no entries, in which no path is found.
    if (kept.empty())
        return directory;
    if (kept.front().slot_index != 0) {
        send_warning(sink, "CfbDirNoRoot", "no root entry (index 0) found in directory");
        return directory;
    }
    const RawDirEntry& root = kept.front();
    // The root comes first, with an empty path that keeps its own name out of its children's
    // paths. If its type is unknown it gets no entry, but its children are still walked.
    if (std::optional<CfbEntryType> type = entry_type_of(root.raw_type))
        directory.entries.push_back(CfbEntry{root.name, "", root.size, root.start_sector, *type});
    DirectoryWalk walk(kept, sink);
    // The root is not reached by the walk itself, so it is marked by hand; otherwise a link back
    // to slot 0 would list it a second time.
    walk.mark_visited(0);
    walk.walk(root.child, "", 1, directory.entries);

    // When two paths differ only in case, the later entry wins: with "Book" at 2 and "BOOK" at 5,
    // a lookup of either gives 5. Both stay in the list.
    for (std::size_t i = 0; i < directory.entries.size(); ++i)
        directory.by_path.insert_or_assign(cfb_path_key(directory.entries[i].path), i);
    return directory;
}

ContainerResult<CfbDirectory> parse_cfb_directory(std::span<const std::uint8_t> data, const CfbHeader& header,
                                                  const SectorTable& fat, std::uint64_t max_entries,
                                                  core::DiagnosticsSink& sink) {
    return parse_cfb_directory(core::ByteSource::memory(data), header, fat, max_entries, sink);
}

}  // namespace zarn::containers
