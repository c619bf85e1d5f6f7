// The document structure of a PDF file: its header version, its trailer and
// the cross-reference map that says where each object lives. Read once per
// document, before any object is resolved.
#pragma once

#include "core/src/result.h"
#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/error.h"
#include "pdf/src/object/object.h"
#include "pdf/src/parse/xref_map.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace zarn::pdf {

// "startxref" is looked for in this many trailing bytes.
inline constexpr std::uint64_t startxref_search_window = 4096;

struct PdfVersion {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    bool operator==(const PdfVersion&) const = default;
};

struct DocumentStructure {
    // The newest section's trailer as parsed (older trailers are not merged
    // in), or the repair scan's.
    PdfDictionary trailer;
    XrefMap xref;
    PdfVersion version;
    bool repaired = false;  // the repair scan built `xref`
    // When the repair scan built `xref`: the object streams it found, whose
    // members the map does not list yet (opening them needs the resolver).
    std::vector<std::uint32_t> repaired_object_streams = {};
    // When the repair scan built `xref`: the objects it found that look like
    // pages, in file order, for when the page tree itself is lost.
    std::vector<std::uint32_t> repaired_pages = {};
};

// The version of the first "%PDF-X.Y" header in the file. Warns
// (GarbageBytes) when it does not start at 0. Fails when there is
// none or it is cut short (InvalidStructure) and when X.Y is not digit, dot,
// digit (Parse); every error carries "parsing PDF header".
core::Result<PdfVersion, PdfError> parse_pdf_header(std::span<const std::uint8_t> file,
                                                    const std::shared_ptr<PdfDiagnosticsSink>& sink);

// Where the first "%PDF-" starts, 0 when there is none.
std::uint64_t pdf_header_offset(std::span<const std::uint8_t> file);

// The offsets named by the "startxref" keywords in the last 4 KiB, last
// keyword first. Values that are missing, too large or not inside the file
// are dropped silently.
std::vector<std::uint64_t> startxref_candidates(std::span<const std::uint8_t> file);

// Reads the header, then walks the cross-reference chain of each "startxref"
// candidate in turn until one succeeds (info when it was not the first). When
// the header does not start the file, the offsets are first taken as counted
// from the header (the map then names file positions), then as they are. When
// none does, rebuilds the map with the repair scan (warning "all startxref
// offsets failed, rebuilt xref via repair scan"), but only for files up to
// 256 MiB. Fails with the header errors, with "no startxref keyword found and
// repair scan failed" when there was no candidate and no repair, and otherwise
// with the last candidate's error.
core::Result<DocumentStructure, PdfError> parse_document_structure(
    std::span<const std::uint8_t> file, const std::shared_ptr<PdfDiagnosticsSink>& sink);

}  // namespace zarn::pdf
