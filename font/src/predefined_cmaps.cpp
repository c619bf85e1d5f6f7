#include "font/src/predefined_cmaps.h"

#include "font/src/tables/predefined_cmap_data.h"

#include <algorithm>
#include <array>

namespace zarn::font {
namespace {

// Sorted by name (byte-wise) for the binary search.
constexpr std::array<PredefinedCMap, 26> records = [] {
    std::array<PredefinedCMap, 26> table{{
        {"Identity-H", 2, false, true},      {"Identity-V", 2, true, true},
        {"90ms-RKSJ-H", 2, false, false},    {"90ms-RKSJ-V", 2, true, false},
        {"UniJIS-UTF16-H", 2, false, false}, {"UniJIS-UTF16-V", 2, true, false},
        {"UniJIS-UCS2-H", 2, false, false},  {"UniJIS-UCS2-V", 2, true, false},
        {"GBK-EUC-H", 2, false, false},      {"GBK-EUC-V", 2, true, false},
        {"UniGB-UTF16-H", 2, false, false},  {"UniGB-UTF16-V", 2, true, false},
        {"UniGB-UCS2-H", 2, false, false},   {"UniGB-UCS2-V", 2, true, false},
        {"ETen-B5-H", 2, false, false},      {"ETen-B5-V", 2, true, false},
        {"UniCNS-UTF16-H", 2, false, false}, {"UniCNS-UTF16-V", 2, true, false},
        {"UniCNS-UCS2-H", 2, false, false},  {"UniCNS-UCS2-V", 2, true, false},
        {"KSCms-UHC-H", 2, false, false},    {"KSCms-UHC-V", 2, true, false},
        {"UniKS-UTF16-H", 2, false, false},  {"UniKS-UTF16-V", 2, true, false},
        {"UniKS-UCS2-H", 2, false, false},   {"UniKS-UCS2-V", 2, true, false},
    }};
    std::sort(table.begin(), table.end(),
              [](const PredefinedCMap& a, const PredefinedCMap& b) { return a.name < b.name; });
    return table;
}();

constexpr bool every_codespace_has_a_record() {
    for (const auto& codespace : tables::predefined_codespaces) {
        bool found = false;
        for (const auto& record : records)
            found = found || record.name == codespace.name;
        if (!found)
            return false;
    }
    return true;
}
static_assert(every_codespace_has_a_record());

std::string big_endian_bytes(std::uint32_t value, std::size_t length) {
    std::string bytes(length, '\0');
    for (std::size_t i = length; i-- > 0; value >>= 8)
        bytes[i] = char(value & 0xFF);
    return bytes;
}

CMap build_program(const PredefinedCMap& record) {
    CMap cmap;
    cmap.vertical = record.vertical;
    auto codespace = std::find_if(tables::predefined_codespaces.begin(), tables::predefined_codespaces.end(),
                                  [&](const auto& entry) { return entry.name == record.name; });
    if (codespace != tables::predefined_codespaces.end()) {
        for (std::size_t i = 0; i < codespace->range_count; ++i) {
            const auto& range = codespace->ranges[i];
            cmap.codespace_ranges.push_back(
                {big_endian_bytes(range.low, range.length), big_endian_bytes(range.high, range.length)});
        }
    } else {
        cmap.codespace_ranges.push_back(
            {std::string(record.code_length, '\0'), std::string(record.code_length, '\xFF')});
    }
    if (record.identity)
        cmap.cid_ranges.push_back({std::string(record.code_length, '\0'), std::string(record.code_length, '\xFF'), 0});
    reindex_cmap(cmap);
    return cmap;
}

const std::array<CMap, records.size()>& programs() {
    static const std::array<CMap, records.size()> built = [] {
        std::array<CMap, records.size()> all;
        for (std::size_t i = 0; i < records.size(); ++i)
            all[i] = build_program(records[i]);
        return all;
    }();
    return built;
}

}  // namespace

const PredefinedCMap* predefined_cmap(std::string_view name) {
    auto it = std::lower_bound(records.begin(), records.end(), name,
                               [](const PredefinedCMap& record, std::string_view key) { return record.name < key; });
    if (it == records.end() || it->name != name)
        return nullptr;
    return &*it;
}

const CMap& predefined_cmap_program(const PredefinedCMap& record) {
    // Found again by name, so a copy of a record works as well as the original.
    const PredefinedCMap* known = predefined_cmap(record.name);
    if (!known) {
        static const CMap empty;
        return empty;
    }
    return programs()[std::size_t(known - records.data())];
}

const CMap* predefined_mixed_length_cmap(std::string_view name) {
    // Most composite fonts are Identity-H or -V, whose codes all have two
    // bytes; skip the search for them, since this runs once per shown string.
    if (name.starts_with("Identity-"))
        return nullptr;
    const PredefinedCMap* record = predefined_cmap(name);
    if (!record)
        return nullptr;
    const CMap& program = predefined_cmap_program(*record);
    return program.codespace_ranges.size() > 1 ? &program : nullptr;
}

}  // namespace zarn::font
