// The repair scan: the last resort when no "startxref" leads anywhere. It
// tokenises the whole file for "N G obj" headers and "trailer" dictionaries,
// knowing nothing of sections, object streams or stream lengths: stream data
// is stepped over up to the next "endstream", since compressed bytes would
// otherwise be read as strings that swallow the headers after them.
#pragma once

#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/object.h"
#include "pdf/src/parse/xref.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace zarn::pdf {

struct RepairResult {
    std::vector<XrefRow> objects;  // one InUse row per header, in file order, duplicates kept
    PdfDictionary trailer;
};

// Scans `file` from its start. The trailer is the last "trailer" dictionary
// that parses; without one, a trailer of /Size (largest number + 1) and /Root
// (the first object that looks like a catalog, generation 0) is made up.
// Warns (ResourceLimit) and stops at 500,000 headers. The lexer's own
// warnings reach `sink`. Nothing when no header is found, or when neither a
// trailer nor a catalog is.
std::optional<RepairResult> repair_scan(std::span<const std::uint8_t> file,
                                        const std::shared_ptr<PdfDiagnosticsSink>& sink);

// One entry per object number; the last header of a number wins, since later
// definitions in the file are incremental updates of earlier ones.
XrefMap repaired_xref_map(const std::vector<XrefRow>& objects);

}  // namespace zarn::pdf
