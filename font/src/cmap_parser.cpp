/*
 * Reads a CMap program into lookup tables and answers code questions from them. parse_cmap scans
 * the text once per kind of section, adds the text mappings, then merges a predefined parent
 * behind the program's own entries and builds the range index. Splitting a string comes first for
 * a caller: cmap_code_length gives the bytes of one code, which cmap_code_to_cid and
 * cmap_code_to_text then look up. The index has to match cid_ranges, so code that changes the
 * ranges must rebuild it.
 */
#include "font/src/cmap_parser.h"

#include "font/src/cmap_text.h"
#include "font/src/limits.h"
#include "font/src/predefined_cmaps.h"

#include "core/src/unicode.h"

namespace zarn::font {
namespace {

// Single characters and ranges share one limit, so entries read earlier take room from those read
// later: chars before ranges, the program's own before a parent's.
std::size_t cid_total(const CMap& cmap) {
    return cmap.cid_map.size() + cmap.cid_ranges.size();
}

void read_codespace_ranges(std::string_view text, CMap& cmap) {
    std::size_t from = 0;
    while (cmap.codespace_ranges.size() < limits::max_codespace_ranges) {
        auto section = find_cmap_section(text, "begincodespacerange", "endcodespacerange", from);
        if (!section)
            break;
        CMapScanner scanner{section->body};
        while (cmap.codespace_ranges.size() < limits::max_codespace_ranges) {
            auto low = next_hex_string(scanner);
            if (!low)
                break;
            auto high = next_hex_string(scanner);
            if (!high)
                break;
            // Both strings are already consumed, so skipping the pair leaves the scanner at the
            // next one. cmap_code_length takes a range's length from low alone and needs the two
            // to be equal.
            if (low->empty() || low->size() != high->size())
                continue;
            cmap.codespace_ranges.push_back({std::move(*low), std::move(*high)});
        }
        from = section->resume;
    }
}

void read_cid_chars(std::string_view text, CMap& cmap) {
    std::size_t from = 0;
    while (cid_total(cmap) < limits::max_cid_mappings) {
        auto section = find_cmap_section(text, "begincidchar", "endcidchar", from);
        if (!section)
            break;
        CMapScanner scanner{section->body};
        // The budget counts pairs read, repeated codes included, so the map cannot pass the limit
        // inside a section.
        for (std::size_t budget = limits::max_cid_mappings - cid_total(cmap); budget > 0; --budget) {
            auto code = next_hex_string(scanner);
            if (!code)
                break;
            auto cid = next_decimal_u32(scanner);
            if (!cid)
                break;
            // A code given twice keeps its last CID.
            cmap.cid_map.insert_or_assign(std::move(*code), *cid);
        }
        from = section->resume;
    }
}

void read_cid_ranges(std::string_view text, CMap& cmap) {
    std::size_t from = 0;
    while (cid_total(cmap) < limits::max_cid_mappings) {
        auto section = find_cmap_section(text, "begincidrange", "endcidrange", from);
        if (!section)
            break;
        CMapScanner scanner{section->body};
        std::size_t budget = limits::max_cid_mappings - cid_total(cmap);
        while (budget > 0) {
            auto low = next_hex_string(scanner);
            if (!low)
                break;
            auto high = next_hex_string(scanner);
            if (!high)
                break;
            auto first_cid = next_decimal_u32(scanner);
            if (!first_cid)
                break;
            // A skipped range does not use up the budget; the loop still ends, because the section
            // runs out of strings.
            if (low->empty() || low->size() != high->size())
                continue;
            cmap.cid_ranges.push_back({std::move(*low), std::move(*high), *first_cid});
            --budget;
        }
        from = section->resume;
    }
}

// The character after "/WMode" and the white space that follows it.
bool reads_vertical(std::string_view text, std::size_t wmode) {
    std::size_t position = wmode + std::string_view("/WMode").size();
    while (position < text.size()) {
        std::size_t next = position;
        char32_t c = core::next_code_point(text, next);
        if (!core::is_white_space(c))
            return c == U'1';
        // Moves on only past white space, so "/WMode 1" is decided by the "1" and "/WMode 0" by
        // the "0".
        position = next;
    }
    return false;
}

// The name before the first "usecmap": the text after the last "/" ahead of
// it, trimmed. None without a usecmap or a "/".
std::optional<std::string_view> parent_name(std::string_view text) {
    // For "/90ms-RKSJ-H usecmap" the result is "90ms-RKSJ-H".
    std::size_t use = text.find("usecmap");
    if (use == std::string_view::npos)
        return std::nullopt;
    std::string_view before = core::trim_white_space(text.substr(0, use));
    std::size_t slash = before.rfind('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    return core::trim_white_space(before.substr(slash + 1));
}

int compare_bytes(std::string_view a, std::string_view b) {
    return a.compare(b);  // char traits compare as unsigned bytes
}

}  // namespace

std::optional<std::uint32_t> next_decimal_u32(CMapScanner& scanner) {
    std::string_view text = scanner.text;
    std::size_t p = scanner.position;
    while (p < text.size() && is_scanner_space(text[p]))
        ++p;
    // Stored before the digit test, so the white space stays consumed even when no number follows.
    scanner.position = p;
    if (p >= text.size() || text[p] < '0' || text[p] > '9')
        return std::nullopt;
    std::uint64_t value = 0;
    bool overflow = false;
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) {
        value = value * 10 + std::uint64_t(text[p] - '0');
        // 4294967295 is accepted and 4294967296 is not. Resetting the value to 4294967296 keeps
        // the next step at 42949672969 or less, far inside 64 bits, while the loop goes on to
        // consume the whole number.
        if (value > 0xFFFFFFFFu) {
            overflow = true;
            value = 0xFFFFFFFFu + std::uint64_t(1);  // stays above the limit without growing
        }
    }
    scanner.position = p;
    if (overflow)
        return std::nullopt;
    return std::uint32_t(value);
}

CMap parse_cmap(std::span<const std::uint8_t> program, std::uint32_t depth) {
    std::string_view text = program_text(program);
    CMap cmap;
    read_codespace_ranges(text, cmap);
    read_cid_chars(text, cmap);
    read_cid_ranges(text, cmap);
    cmap.to_unicode = parse_tounicode(program);

    std::size_t wmode = text.find("/WMode");
    if (wmode != std::string_view::npos)
        cmap.vertical = reads_vertical(text, wmode);

    // Runs after the program's own sections, because the merge must see which codes already have a
    // CID.
    if (depth <= limits::max_usecmap_depth) {
        auto name = parent_name(text);
        const PredefinedCMap* parent = name ? predefined_cmap(*name) : nullptr;
        if (parent) {
            merge_parent_cmap(cmap, predefined_cmap_program(*parent));
            // A /WMode in the program wins even when it says 0; the parent's mode counts only
            // where the program has none.
            if (wmode == std::string_view::npos && parent->vertical)
                cmap.vertical = true;
        }
    }
    // Needed when no parent was merged, as the index has not been built in that case.
    reindex_cmap(cmap);
    return cmap;
}

void reindex_cmap(CMap& cmap) {
    cmap.cid_range_index.build(cmap.cid_ranges.size(), [&](std::size_t i) {
        return CodeRangeBounds{cmap.cid_ranges[i].low, cmap.cid_ranges[i].high};
    });
}

void merge_parent_cmap(CMap& cmap, const CMap& parent) {
    for (const auto& range : parent.codespace_ranges) {
        if (cmap.codespace_ranges.size() >= limits::max_codespace_ranges)
            break;
        cmap.codespace_ranges.push_back(range);
    }
    for (const auto& [code, cid] : parent.cid_map) {
        if (cid_total(cmap) >= limits::max_cid_mappings)
            break;
        // try_emplace leaves an existing entry alone, so the program's own CID for a code beats
        // the parent's.
        cmap.cid_map.try_emplace(code, cid);
    }
    for (const auto& range : parent.cid_ranges) {
        if (cid_total(cmap) >= limits::max_cid_mappings)
            break;
        // Appended last, so that the first covering range is the program's own where both cover a
        // code.
        cmap.cid_ranges.push_back(range);
    }
    reindex_cmap(cmap);
}

std::size_t cmap_code_length(const CMap& cmap, std::string_view bytes, std::size_t position) {
    std::size_t remaining = position < bytes.size() ? bytes.size() - position : 0;
    std::size_t best = 0;
    for (const auto& range : cmap.codespace_ranges) {
        std::size_t length = range.low.size();
        // Only a strictly longer range can replace the best one, and one longer than the remaining
        // bytes is never compared.
        if (length <= best || length > remaining)
            continue;
        std::string_view code = bytes.substr(position, length);
        if (compare_bytes(range.low, code) <= 0 && compare_bytes(code, range.high) <= 0)
            best = length;
    }
    // Never zero, so a caller that advances by the result gets past bytes no range covers, or a
    // code cut off at the end.
    return best == 0 ? 1 : best;
}

std::optional<std::uint32_t> cmap_code_to_cid(const CMap& cmap, std::string_view code) {
    if (!cmap.cid_map.empty()) {
        auto it = cmap.cid_map.find(code);
        if (it != cmap.cid_map.end())
            return it->second;
    }
    std::size_t first = 0;
    // The index serves codes of one to four bytes, and only while it fits the current number of
    // ranges; otherwise the scan below starts at the first range.
    if (code.size() >= 1 && code.size() <= 4 && cmap.cid_range_index.indexes(cmap.cid_ranges.size())) {
        auto covering = cmap.cid_range_index.first_covering(code);
        if (!covering)
            return std::nullopt;
        first = *covering;
    }
    // With an index hit, the scan starts at the covering range.
    for (std::size_t i = first; i < cmap.cid_ranges.size(); ++i) {
        const CidRange& range = cmap.cid_ranges[i];
        if (range.low.size() != code.size())
            continue;
        // CIDs run on with the code: if <0010> has CID 100, then <0015> gives 100 + 5 = 105.
        if (compare_bytes(range.low, code) <= 0 && compare_bytes(code, range.high) <= 0)
            return range.first_cid + (big_endian_value(code) - big_endian_value(range.low));
    }
    return std::nullopt;
}

std::optional<std::string> cmap_code_to_text(const CMap& cmap, std::string_view code) {
    return tounicode_lookup(cmap.to_unicode, code);
}

}  // namespace zarn::font
