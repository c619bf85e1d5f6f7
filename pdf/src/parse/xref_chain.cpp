/*
 * Follows byte offsets from one cross-reference section to the next and merges their rows into one
 * map. A round parses the section at the current offset, adds its rows without displacing those
 * already merged, lets the stream named by /XRefStm add more, then takes the next offset from
 * /Prev. Newer sections must therefore be merged before older ones. The visited offsets and the
 * depth limit bound the walk, and the returned trailer is a copy of the first section's.
 */
#include "pdf/src/parse/xref_chain.h"

#include "core/src/format.h"
#include "pdf/src/limits.h"
#include "pdf/src/parse/xref_stream.h"
#include "pdf/src/parse/xref_table.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zarn::pdf {

namespace {

bool is_table_at(std::span<const std::uint8_t> file, std::uint64_t offset) {
    // The size test must come first: the subtraction is unsigned, so offset 110 in a 100-byte file
    // would wrap to a huge remainder and the reads below would pass the end.
    if (offset > file.size() || file.size() - offset < 4)
        return false;
    return file[offset] == 'x' && file[offset + 1] == 'r' && file[offset + 2] == 'e' && file[offset + 3] == 'f';
}

}  // namespace

core::Result<XrefChain, PdfError> walk_xref_chain(std::span<const std::uint8_t> file,
                                                  const std::shared_ptr<PdfDiagnosticsSink>& sink,
                                                  std::uint64_t start) {
    auto warn = [&](std::uint64_t at, std::string message) {
        if (sink)
            sink->warning(pdf_warning_at(at, PdfWarningKind::MalformedXref, std::move(message)));
    };

    XrefMap map;
    std::vector<std::uint64_t> visited;
    std::optional<PdfDictionary> trailer;
    auto is_visited = [&](std::uint64_t offset) {
        return std::find(visited.begin(), visited.end(), offset) != visited.end();
    };

    std::uint64_t current = start;
    for (std::uint32_t depth = 0;; ++depth) {
        if (depth == limits::max_xref_chain_depth) {
            warn(current,
                 core::format("xref chain depth limit ({}) reached, stopping chain walk", limits::max_xref_chain_depth));
            break;
        }
        if (is_visited(current)) {
            warn(current, core::format("circular /Prev reference at offset {}, stopping chain walk", current));
            break;
        }
        // Recorded before parsing, so a section that names its own offset is caught: as /Prev it
        // ends the walk in the next round, as /XRefStm it is passed over without a warning.
        visited.push_back(current);

        bool table = is_table_at(file, current);
        auto section = table ? add_result_context(parse_xref_table(file, sink, current),
                                                  core::format("parsing xref section at offset {}", current))
                             : add_result_context(parse_xref_stream(file, sink, current),
                                                  core::format("parsing xref stream at offset {}", current));
        if (!section.ok()) {
            if (depth == 0)
                return std::move(section).error();
            warn(current, core::format("failed to parse xref section at offset {}, stopping chain walk", current));
            break;
        }

        // Numbers this section's table lists as free; its /XRefStm stream may
        // still place them.
        std::unordered_set<std::uint32_t> free_in_table;
        for (const XrefRow& row : section.value().entries) {
            // A number enters the set only when this table's free row is the one the map holds. If
            // a newer section already freed object 7, this table's row 7 is not added, and a row 7
            // in the /XRefStm stream below cannot bring the object back.
            const bool added = map.try_emplace(row.first, row.second);
            if (added && table && row.second.is_free())
                free_in_table.insert(row.first);
        }

        const PdfDictionary& section_trailer = section.value().trailer;
        const PdfObject* stream_offset = table ? section_trailer.find("XRefStm") : nullptr;
        if (const auto* value = stream_offset ? std::get_if<PdfInteger>(&stream_offset->value) : nullptr) {
            std::int64_t v = value->value;
            if (v < 0 || std::uint64_t(v) >= file.size()) {
                warn(current, core::format("/XRefStm offset {} is invalid", v));
            } else if (!is_visited(std::uint64_t(v))) {
                auto stream = parse_xref_stream(file, sink, std::uint64_t(v));
                if (!stream.ok()) {
                    warn(std::uint64_t(v),
                         core::format("failed to parse /XRefStm at offset {}: {}", v, stream.error().text()));
                } else {
                    // Marked only after a successful parse, so an offset that failed may be tried
                    // again. Only the stream's rows are used; its own /Prev is not followed.
                    visited.push_back(std::uint64_t(v));
                    for (const XrefRow& row : stream.value().entries) {
                        const bool added = map.try_emplace(row.first, row.second);
                        if (added || !free_in_table.contains(row.first))
                            continue;
                        // Hybrid writers mark compressed objects free in the
                        // table; the stream's row is the real one. Only the
                        // stream's first row for a number replaces it.
                        map.insert_or_assign(row.first, row.second);
                        free_in_table.erase(row.first);
                    }
                }
            }
        }

        if (!trailer)
            trailer = section_trailer;

        const PdfObject* prev = section_trailer.find("Prev");
        if (!prev)
            break;
        const auto* prev_offset = std::get_if<PdfInteger>(&prev->value);
        if (!prev_offset) {
            warn(current, "/Prev is not an integer");
            break;
        }
        if (prev_offset->value < 0) {
            warn(current, core::format("/Prev value is negative ({})", prev_offset->value));
            break;
        }
        current = std::uint64_t(prev_offset->value);
    }
    map.shrink_to_fit();
    // The first round either returns an error or stores a trailer, so the optional holds a value
    // here as long as the depth limit is above 0.
    return XrefChain{std::move(map), std::move(*trailer)};
}

}  // namespace zarn::pdf
