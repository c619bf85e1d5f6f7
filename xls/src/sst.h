// The workbook's shared string table: the SST record and the CONTINUE
// records after it, turned into the texts that LABELSST cells index.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::xls {

// Strings are capped at this many, and each at this many characters.
inline constexpr std::uint32_t sst_max_strings = 1'048'576;
inline constexpr std::uint32_t sst_max_chars = 32'767;

// The shared strings in record order, kept as one UTF-8 buffer with the end
// of each string, so a table of a million strings is two allocations.
struct XlsSharedStrings {
    std::string text;
    std::vector<std::size_t> ends;  // ends[k]: where string k ends in `text`

    std::size_t size() const { return ends.size(); }
    bool empty() const { return ends.empty(); }
    std::string_view operator[](std::size_t index) const {
        const std::size_t begin = index == 0 ? 0 : ends[index - 1];
        return std::string_view(text).substr(begin, ends[index] - begin);
    }
};

// Reads the table from its record payloads: `segments[0]` is the SST
// record's payload and each later segment the payload of one CONTINUE
// record that follows it, in stream order. The segments are read as one
// payload whose record boundaries only matter inside a string's characters:
// there a continuation starts with a flags byte of its own (8-bit or
// UTF-16). Formatting runs and extended data are skipped.
//
// Fails only when the segments hold fewer than 8 bytes in all. Every fault
// inside the strings is a warning that ends the table, keeping the strings
// read before it; too many strings and too long strings are capped with a
// warning.
core::Result<XlsSharedStrings> xls_read_sst(std::span<const std::span<const std::uint8_t>> segments,
                                            core::DiagnosticsSink& sink);

}  // namespace zarn::xls
