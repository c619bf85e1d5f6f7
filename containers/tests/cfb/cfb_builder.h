// A test builder that writes small, valid compound files: header, FAT,
// directory, mini-FAT, mini-stream and regular streams. Tests damage the
// bytes it returns through the layout it records.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zarn::containers::testing {

// Stores the low byte first and overwrites bytes that already exist. The vector is not grown, so
// offset + 1 must lie inside it.
inline void put_u16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = std::uint8_t(value);
    bytes[offset + 1] = std::uint8_t(value >> 8);
}
inline void put_u32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = std::uint8_t(value >> (8 * i));
}
// Writes the low half first, so 4294967808 is stored as 512 followed by 1.
inline void put_u64(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint64_t value) {
    put_u32(bytes, offset, std::uint32_t(value));
    put_u32(bytes, offset + 4, std::uint32_t(value >> 32));
}

// Entries are only collected until build(), which lays out the header, the FAT sectors, the
// directory, the mini-FAT, the mini-stream and then the large streams. An entry's id is its index
// in m_entries and also its directory slot. build() leaves the entries untouched, so it can run
// again after more are added, and each run replaces the recorded layout.
class CfbBuilder {
public:
    // Stands for both a free FAT entry and an absent sibling or child link.
    static constexpr std::uint32_t none = 0xFFFFFFFF;
    static constexpr std::uint32_t end = 0xFFFFFFFE;

    struct Layout {
        std::uint32_t sector_size = 0;
        std::vector<std::uint32_t> fat_sectors;
        std::uint32_t directory_sector = 0;  // first
        std::uint32_t mini_fat_sector = end;
        std::uint32_t mini_stream_sector = end;
        // A non-empty stream below the cutoff has a mini-sector number here, counted in 64-byte
        // units of the mini-stream, so it must not be passed to sector_offset(). Storages and
        // empty streams keep `end`.
        std::vector<std::uint32_t> start_sectors;  // per entry id (0 = root)

        // The header takes up one whole sector ahead of sector 0, so with 512-byte sectors sector
        // 0 starts at 512 and sector 1 at 1024.
        std::size_t sector_offset(std::uint32_t sector) const { return (std::size_t(sector) + 1) * sector_size; }
        std::size_t slot_offset(std::uint32_t id) const {
            // Only ids in the first directory sector; tests stay that small.
            return sector_offset(directory_sector) + 128 * std::size_t(id);
        }
        // A FAT sector holds sector_size / 4 entries. With 512-byte sectors, the entry for sector
        // 130 is number 2 in the second FAT sector, 8 bytes into it.
        std::size_t fat_entry_offset(std::uint32_t sector) const {
            return sector_offset(fat_sectors[sector / (sector_size / 4)]) + 4 * (sector % (sector_size / 4));
        }
    };

    explicit CfbBuilder(std::uint16_t major = 3) : m_major(major) {
        m_entries.push_back({"Root Entry", 5, {}, none, none, none});
    }

    // Adds a stream (type 2) or storage (type 1) as the last child of `parent`;
    // children are chained through right siblings. Returns the entry id.
    std::uint32_t add_stream(std::string name, std::vector<std::uint8_t> bytes, std::uint32_t parent = 0) {
        return add({std::move(name), 2, std::move(bytes), none, none, none}, parent);
    }
    std::uint32_t add_storage(std::string name, std::uint32_t parent = 0) {
        return add({std::move(name), 1, {}, none, none, none}, parent);
    }
    // Decides both where streams are placed and what the header declares, so call it before
    // build().
    void set_cutoff(std::uint32_t cutoff) { m_cutoff = cutoff; }

    std::vector<std::uint8_t> build() {
        const std::uint32_t size = m_major == 4 ? 4096 : 512;
        m_layout = Layout{};
        m_layout.sector_size = size;
        m_layout.start_sectors.assign(m_entries.size(), end);

        std::vector<std::uint8_t> mini_stream;
        std::vector<std::uint32_t> mini_fat;
        std::vector<std::vector<std::uint8_t>> sectors;  // content of each non-FAT sector, in order
        std::vector<std::uint32_t> next;                 // FAT entry of each such sector (relative)
        // Cuts the bytes into zero-padded sectors and links them in `next`. 1200 bytes at size 512
        // become three sectors, the last with 176 bytes of data, linked first + 1, first + 2, end.
        // Empty input adds no sector and returns `end`, which is also the right start value for a
        // missing chain.
        auto append_run = [&](const std::vector<std::uint8_t>& bytes) {
            std::uint32_t first = std::uint32_t(sectors.size());
            std::size_t count = (bytes.size() + size - 1) / size;
            for (std::size_t i = 0; i < count; ++i) {
                std::vector<std::uint8_t> sector(size, 0);
                std::size_t take = std::min<std::size_t>(size, bytes.size() - i * size);
                std::copy_n(bytes.begin() + std::ptrdiff_t(i * size), take, sector.begin());
                sectors.push_back(std::move(sector));
                next.push_back(i + 1 == count ? end : first + std::uint32_t(i) + 1);
            }
            return count == 0 ? end : first;
        };

        // Starts at 1 because the root has no bytes of its own: its slot later describes the
        // mini-stream gathered here.
        for (std::size_t id = 1; id < m_entries.size(); ++id) {
            const Entry& e = m_entries[id];
            if (e.type != 2 || e.bytes.empty() || e.bytes.size() >= m_cutoff)
                continue;
            std::uint32_t first = std::uint32_t(mini_stream.size() / 64);
            std::size_t count = (e.bytes.size() + 63) / 64;
            for (std::size_t i = 0; i < count; ++i)
                mini_fat.push_back(i + 1 == count ? end : first + std::uint32_t(i) + 1);
            mini_stream.insert(mini_stream.end(), e.bytes.begin(), e.bytes.end());
            // Pads to the next multiple of 64, so the next stream starts on a mini-sector
            // boundary. After 100 bytes this adds 28; the outer modulo adds nothing when the size
            // is already a multiple.
            mini_stream.resize(mini_stream.size() + (64 - mini_stream.size() % 64) % 64, 0);
            m_layout.start_sectors[id] = first;
        }

        // Sector numbers before the FAT sectors are known are relative; FAT
        // sectors are placed first, so each gets shifted by their count.
        std::vector<std::uint8_t> directory((m_entries.size() + size / 128 - 1) / (size / 128) * size, 0);
        // Appended as zeros just to reserve the sectors, because the slots need start sectors that
        // are not settled yet. They are filled in directly in `out` at the end.
        std::uint32_t directory_run = append_run(directory);
        std::vector<std::uint8_t> mini_fat_bytes(mini_fat.size() * 4);
        for (std::size_t i = 0; i < mini_fat.size(); ++i)
            put_u32(mini_fat_bytes, 4 * i, mini_fat[i]);
        std::uint32_t mini_fat_run = append_run(mini_fat_bytes);
        std::uint32_t mini_stream_run = append_run(mini_stream);
        std::vector<std::uint32_t> stream_runs(m_entries.size(), end);
        for (std::size_t id = 1; id < m_entries.size(); ++id) {
            const Entry& e = m_entries[id];
            if (e.type == 2 && e.bytes.size() >= m_cutoff)
                stream_runs[id] = append_run(e.bytes);
        }

        std::uint32_t per_fat = size / 4;
        std::uint32_t fat_count = 1;
        // The FAT must also describe its own sectors, so its size depends on itself. With 128
        // entries per FAT sector, 127 other sectors still fit in one, while 128 need a second.
        while (std::uint64_t(fat_count) * per_fat < fat_count + sectors.size())
            ++fat_count;
        // Leaves the `end` and `none` markers alone; adding to them would turn them into other
        // values.
        auto shift = [&](std::uint32_t relative) { return relative >= end ? relative : relative + fat_count; };
        for (std::uint32_t i = 0; i < fat_count; ++i)
            m_layout.fat_sectors.push_back(i);
        m_layout.directory_sector = shift(directory_run);
        m_layout.mini_fat_sector = shift(mini_fat_run);
        m_layout.mini_stream_sector = shift(mini_stream_run);
        m_layout.start_sectors[0] = m_layout.mini_stream_sector;
        for (std::size_t id = 1; id < m_entries.size(); ++id) {
            if (stream_runs[id] != end)
                m_layout.start_sectors[id] = shift(stream_runs[id]);
        }

        std::vector<std::uint8_t> out((1 + fat_count + sectors.size()) * size, 0);
        // Header.
        const std::uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        std::copy_n(signature, 8, out.begin());
        put_u16(out, 24, 0x3E);
        put_u16(out, 26, m_major);
        put_u16(out, 28, 0xFFFE);
        put_u16(out, 30, m_major == 4 ? 12 : 9);
        put_u16(out, 32, 6);
        // The directory sector count is a version 4 field and stays 0 in version 3.
        put_u32(out, 40, m_major == 4 ? std::uint32_t(directory.size() / size) : 0);
        put_u32(out, 44, fat_count);
        put_u32(out, 48, m_layout.directory_sector);
        put_u32(out, 56, m_cutoff);
        put_u32(out, 60, m_layout.mini_fat_sector);
        put_u32(out, 64, std::uint32_t((mini_fat_bytes.size() + size - 1) / size));
        put_u32(out, 68, end);
        put_u32(out, 72, 0);
        // FAT sectors are numbered from 0, so each used slot holds its own index. No DIFAT chain
        // is written, so the file must need at most 109 FAT sectors.
        for (std::uint32_t slot = 0; slot < 109; ++slot)
            put_u32(out, 76 + 4 * slot, slot < fat_count ? slot : none);
        // FAT.
        for (std::uint32_t i = 0; i < fat_count * per_fat; ++i) {
            // Entries beyond the last sector of the file keep this value and read as free.
            std::uint32_t value = none;
            if (i < fat_count)
                value = 0xFFFFFFFD;
            else if (i - fat_count < sectors.size())
                value = shift(next[i - fat_count]);
            put_u32(out, m_layout.sector_offset(i / per_fat) + 4 * (i % per_fat), value);
        }
        // Other sectors.
        for (std::size_t i = 0; i < sectors.size(); ++i)
            std::copy(sectors[i].begin(), sectors[i].end(),
                      out.begin() + std::ptrdiff_t(m_layout.sector_offset(fat_count + std::uint32_t(i))));
        // Directory slots.
        for (std::size_t id = 0; id < m_entries.size(); ++id) {
            const Entry& e = m_entries[id];
            // The directory's sectors are consecutive, so this offset also holds for ids beyond
            // the first directory sector. The slots must be written after the sector copy above,
            // which would otherwise overwrite them with zeros.
            std::size_t at = m_layout.slot_offset(std::uint32_t(id));
            for (std::size_t c = 0; c < e.name.size(); ++c)
                put_u16(out, at + 2 * c, std::uint8_t(e.name[c]));
            // The length is in bytes and counts the terminating zero unit, so "S" gives 4. The
            // field before it holds 64 bytes, which limits names to 31 characters.
            put_u16(out, at + 64, std::uint16_t(2 * (e.name.size() + 1)));
            out[at + 66] = e.type;
            out[at + 67] = 1;
            put_u32(out, at + 68, e.left);
            put_u32(out, at + 72, e.right);
            put_u32(out, at + 76, e.child);
            put_u32(out, at + 116, m_layout.start_sectors[id]);
            // The root records the padded mini-stream size, while a stream records its exact
            // length without padding.
            put_u64(out, at + 120, id == 0 ? mini_stream.size() : e.bytes.size());
        }
        for (std::size_t id = m_entries.size(); id < directory.size() / 128; ++id) {
            std::size_t at = m_layout.slot_offset(std::uint32_t(id));
            // A zero link would refer to entry 0, the root, so unused slots need explicit absent
            // links.
            put_u32(out, at + 68, none);
            put_u32(out, at + 72, none);
            put_u32(out, at + 76, none);
        }
        return out;
    }

    // Holds useful values only after build(), and the reference shows the new layout once build()
    // runs again.
    const Layout& layout() const { return m_layout; }

private:
    struct Entry {
        std::string name;
        std::uint8_t type;
        std::vector<std::uint8_t> bytes;
        std::uint32_t left, right, child;
    };

    std::uint32_t add(Entry entry, std::uint32_t parent) {
        auto id = std::uint32_t(m_entries.size());
        m_entries.push_back(std::move(entry));
        // Taken after push_back, which may move the entries and leave an earlier pointer dangling.
        // The walk goes from the parent's child along right links to the first absent one, so
        // siblings keep the order in which they were added.
        std::uint32_t* link = &m_entries[parent].child;
        while (*link != none)
            link = &m_entries[*link].right;
        *link = id;
        return id;
    }

    std::uint16_t m_major;
    std::uint32_t m_cutoff = 4096;
    std::vector<Entry> m_entries;
    Layout m_layout;
};

}  // namespace zarn::containers::testing
