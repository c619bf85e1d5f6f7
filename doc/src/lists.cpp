/*
 * Decodes a document's list table and list overrides, then answers what list a paragraph belongs
 * to. Parsing runs in two passes over each table: the fixed-size entries come first and settle how
 * many variable-length records follow, then one reader walks those records in sequence. Once both
 * tables are read, each override is tied to its list by index, so the later lookup needs no search
 * by id. That lookup takes the list's own level as a base and lays the override's changes for the
 * level over it.
 */
#include "doc/src/lists.h"

#include "doc/src/limits.h"

#include "core/src/byte_reader.h"
#include "core/src/format.h"

#include <algorithm>
#include <unordered_map>

namespace zarn::doc {
namespace {

constexpr std::uint64_t list_entry_size = 28;      // LSTF
constexpr std::uint64_t override_entry_size = 16;  // LFO
constexpr std::uint64_t level_fixed_size = 28;     // LVLF
constexpr std::uint8_t format_bullet = 23;
constexpr std::uint8_t format_none = 255;

// The numbering of an ordered level's format (nfc); formats other than the
// four letter and roman ones count in digits.
core::ListNumbering list_numbering(std::uint8_t number_format) {
    // Bullets (23) and unnumbered levels (255) also fall to the default; their Decimal carries no
    // meaning, since doc_list_place marks them unordered.
    switch (number_format) {
    case 1: return core::ListNumbering::UpperRoman;
    case 2: return core::ListNumbering::LowerRoman;
    case 3: return core::ListNumbering::UpperLetter;
    case 4: return core::ListNumbering::LowerLetter;
    default: return core::ListNumbering::Decimal;
    }
}
constexpr std::size_t max_levels = 9;

// The table's bytes at (fc, lcb), or the error naming `what`.
core::Result<std::span<const std::uint8_t>> table_part(std::span<const std::uint8_t> table, std::uint32_t fc,
                                                        std::uint32_t lcb, std::string_view what) {
    // The order of the two tests matters: the subtraction cannot wrap once fc is known to lie
    // within the table, whereas fc + lcb in 32 bits could. With a 100-byte table, fc 90 and lcb
    // 20, 10 bytes are left, fewer than 20, so it is an error.
    if (fc > table.size() || table.size() - fc < lcb)
        return core::Error(core::format("{} out of bounds: offset {}..{}, table stream length {}", what, fc,
                                        std::uint64_t(fc) + lcb, table.size()));
    return table.subspan(fc, lcb);
}

// One LVL: its fixed part, then its paragraph and character sprms and its
// number text, which are skipped. The reader has failed when it is cut.
DocListLevel read_level(core::ByteReader& in) {
    // The fixed part gets its own reader, so `in` moves past all 28 bytes although only 26 are
    // consumed here.
    core::ByteReader fixed = in.sub_reader(level_fixed_size);
    DocListLevel level;
    level.start = std::int32_t(fixed.u32_le());
    level.number_format = fixed.u8();
    fixed.skip(19);
    const std::uint8_t chpx_size = fixed.u8();
    const std::uint8_t papx_size = fixed.u8();
    // Both sizes come from the fixed part and are widened before adding, as their sum can reach
    // 510.
    in.skip(std::size_t(chpx_size) + papx_size);
    const std::uint16_t text_length = in.u16_le();
    // The length counts 16-bit units, so a text of 3 takes 6 bytes. A wrong step here would
    // misplace every level after this one.
    in.skip(2 * std::size_t(text_length));
    return level;
}

core::Result<std::vector<DocList>> read_lists(std::span<const std::uint8_t> table, std::uint32_t fc,
                                              std::uint32_t lcb) {
    std::vector<DocList> lists;
    // An absent table is settled before the bounds check, so its fc may hold any value.
    if (lcb == 0)
        return lists;
    ZARN_TRY_ASSIGN(const std::span<const std::uint8_t> entries, table_part(table, fc, lcb, "PlfLst"));
    core::ByteReader in(entries);
    const std::uint16_t count = in.u16_le();
    if (in.failed())
        return core::Error(core::format("PlfLst too small: {} bytes, need at least 2", lcb));
    if (count > limits::max_lists)
        return core::Error(core::format("PlfLst has too many lists: {}, maximum is {}", count, limits::max_lists));
    // Checked before anything is reserved. With lcb 30, 28 bytes remain after the count: one list
    // fits, two would need 56 and are refused.
    if (list_entry_size * count > in.remaining())
        return core::Error(core::format("PlfLst of {} lists runs past its {} bytes", count, lcb));
    lists.reserve(count);
    for (std::uint16_t k = 0; k < count; ++k) {
        core::ByteReader entry = in.sub_reader(list_entry_size);
        DocList& list = lists.emplace_back();
        list.id = std::int32_t(entry.u32_le());
        entry.skip(22);
        const bool simple = (entry.u8() & 0x01) != 0;
        // The size set here decides how many LVLs the second pass reads for this list, so it must
        // be right for the lists after it too.
        list.levels.resize(simple ? 1 : max_levels);
    }

    // The levels are not counted in lcb: they follow the table, nine for
    // each list or one for a simple list.
    core::ByteReader levels(table);
    // table_part has already shown that this offset is within the stream.
    levels.seek(std::size_t(fc) + lcb);
    for (std::size_t k = 0; k < lists.size(); ++k)
        for (DocListLevel& level : lists[k].levels) {
            level = read_level(levels);
            if (levels.failed())
                return core::Error(core::format("list {} of PlfLst: its levels run past the table stream", k));
        }
    return lists;
}

// The per-level data after the overrides' entries: for each override a CP
// and its level changes, a level given whole when it says so. Reading stops
// at the first damage, keeping the changes read before it.
void read_level_overrides(core::ByteReader& in, std::vector<DocListOverride>& overrides,
                          std::span<const std::uint8_t> level_counts) {
    for (std::size_t k = 0; k < overrides.size(); ++k) {
        // Present for each override, even one with no level changes.
        in.skip(4);  // the CP, kept by Word for its own bookkeeping
        for (std::uint8_t n = 0; n < level_counts[k]; ++n) {
            const std::int32_t start = std::int32_t(in.u32_le());
            const std::uint32_t flags = in.u32_le();
            std::optional<DocListLevel> level;
            if (flags & 0x20)
                level = read_level(in);
            // Tested before anything is stored, so values from a cut record never reach the
            // overrides.
            if (in.failed())
                return;
            // The low four bits can give 0 to 15. A level of 9 or more is dropped only after its
            // record has been read in full, which keeps the reader in step. Flags 0x32, for
            // example, mean level 2 with both a new start and a whole level.
            const std::size_t index = flags & 0x0F;
            if (index >= max_levels)
                continue;
            DocLevelOverride& change = overrides[k].levels[index];
            if (flags & 0x10)
                change.start = start;
            if (level)
                change.level = level;
        }
    }
}

core::Result<std::vector<DocListOverride>> read_overrides(std::span<const std::uint8_t> table, std::uint32_t fc,
                                                          std::uint32_t lcb) {
    std::vector<DocListOverride> overrides;
    if (lcb == 0)
        return overrides;
    ZARN_TRY_ASSIGN(const std::span<const std::uint8_t> bytes, table_part(table, fc, lcb, "PlfLfo"));
    core::ByteReader in(bytes);
    const std::uint32_t count = in.u32_le();
    if (in.failed())
        return core::Error(core::format("PlfLfo too small: {} bytes, need at least 4", lcb));
    if (count > limits::max_list_overrides)
        return core::Error(core::format("PlfLfo has too many list overrides: {}, maximum is {}", count,
                                        limits::max_list_overrides));
    if (override_entry_size * count > in.remaining())
        return core::Error(core::format("PlfLfo of {} list overrides runs past its {} bytes", count, lcb));
    overrides.resize(count);
    // Shares its index with `overrides`: the counts are needed only until the data after the
    // entries is read.
    std::vector<std::uint8_t> level_counts(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        core::ByteReader entry = in.sub_reader(override_entry_size);
        overrides[k].list_id = std::int32_t(entry.u32_le());
        entry.skip(8);
        level_counts[k] = entry.u8();
    }
    // Its failure is not reported, because the entries themselves are already complete.
    read_level_overrides(in, overrides, level_counts);
    return overrides;
}

}  // namespace

core::Result<DocListTables> parse_list_tables(std::span<const std::uint8_t> table, std::uint32_t list_fc,
                                              std::uint32_t list_lcb, std::uint32_t override_fc,
                                              std::uint32_t override_lcb) {
    DocListTables tables;
    ZARN_TRY_ASSIGN(tables.lists, read_lists(table, list_fc, list_lcb));
    ZARN_TRY_ASSIGN(tables.overrides, read_overrides(table, override_fc, override_lcb));
    // Lists are found by id; the first list of an id wins.
    std::unordered_map<std::int32_t, std::uint32_t> by_id;
    // emplace leaves an existing key alone, which is what makes the first list win.
    for (std::size_t k = 0; k < tables.lists.size(); ++k)
        by_id.emplace(tables.lists[k].id, std::uint32_t(k));
    for (DocListOverride& entry : tables.overrides) {
        auto found = by_id.find(entry.list_id);
        if (found != by_id.end())
            entry.list = found->second;
    }
    return tables;
}

std::optional<DocListPlace> doc_list_place(const DocListTables& tables, std::uint16_t ilfo, std::uint8_t level) {
    // The override count is capped at 10,000, so 0xF801 (63,489) always exceeds it and needs no
    // test of its own.
    if (ilfo == 0 || ilfo > tables.overrides.size())
        return std::nullopt;
    const DocListOverride& entry = tables.overrides[ilfo - 1];
    if (!entry.list || *entry.list >= tables.lists.size())
        return std::nullopt;
    const std::vector<DocListLevel>& levels = tables.lists[*entry.list].levels;
    if (levels.empty())
        return std::nullopt;
    // Only the base level is clamped. For a simple list at level 3 the base is level 0, while the
    // override below is still looked up at level 3.
    const std::size_t index = std::min<std::size_t>(level, levels.size() - 1);
    DocListLevel chosen = levels[index];
    // `level` is the caller's and may exceed the nine slots of the override's array.
    if (level < max_levels) {
        const DocLevelOverride& change = entry.levels[level];
        if (change.level)
            chosen = *change.level;
        // Applied after the whole level, so when an override gives both, its separate start
        // replaces the one inside that level.
        if (change.start)
            chosen.start = *change.start;
    }
    DocListPlace place;
    place.kind = chosen.number_format == format_bullet || chosen.number_format == format_none
                     ? core::ListKind::Unordered
                     : core::ListKind::Ordered;
    // Clamped before the cast, since -1 would otherwise turn into a huge unsigned number.
    place.start = std::uint64_t(std::max(chosen.start, 0));
    place.numbering = list_numbering(chosen.number_format);
    return place;
}

}  // namespace zarn::doc
