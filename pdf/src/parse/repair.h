// The repair scan: the last resort when no "startxref" leads anywhere. It
// tokenises the whole file for "N G obj" headers and "trailer" dictionaries,
// knowing nothing of sections, object streams or stream lengths: stream data
// is stepped over up to the next "endstream", since compressed bytes would
// otherwise be read as strings that swallow the headers after them.
#pragma once

#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/object.h"
#include "pdf/src/parse/xref_map.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zarn::pdf {

struct RepairResult {
    std::vector<XrefRow> objects;  // one InUse row per header, in file order, duplicates kept
    PdfDictionary trailer;
    std::vector<std::uint32_t> object_streams;  // numbers of the objects that look like /Type /ObjStm
    std::vector<std::uint32_t> pages;           // those that look like /Type /Page, in file order
};

// Scans `file` from its start. The trailer is the last "trailer" dictionary
// or cross-reference stream dictionary that parses; without one, a trailer of
// /Size (largest number + 1) and /Root (the first object that looks like a
// catalog, generation 0; left out when there is none) is made up. Warns
// (ResourceLimit) and stops at 500,000 headers. The lexer's own warnings
// reach `sink`. Nothing when no header is found, or when neither a trailer, a
// catalog nor an object stream is.
std::optional<RepairResult> repair_scan(std::span<const std::uint8_t> file,
                                        const std::shared_ptr<PdfDiagnosticsSink>& sink);

// Where the scan finds each object: the map repair_scan would give, whatever
// else the file lacks, without any warning.
XrefMap scan_object_offsets(std::span<const std::uint8_t> file);

// Whether `window`, the start of an object's text, names `type` after a
// /Type key before any "endobj" ("/Type /Page" names Page, not Pages).
bool window_names_type(std::string_view window, std::string_view type);

// One entry per object number; the last header of a number wins, since later
// definitions in the file are incremental updates of earlier ones.
XrefMap repaired_xref_map(const std::vector<XrefRow>& objects);

}  // namespace zarn::pdf
