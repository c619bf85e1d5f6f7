// Objects stored in object streams (/Type /ObjStm): the branch of
// resolve_object for cross-reference entries of the Compressed kind.
#pragma once

#include "core/src/result.h"
#include "pdf/src/object/error.h"
#include "pdf/src/object/object.h"
#include "pdf/src/parse/xref_map.h"
#include "pdf/src/resolve/resolver.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::pdf {

// Resolves `ref`, which the cross-reference data places at `entry`: decodes
// the container (decrypted, through the decoded-stream cache), reads its
// header of (number, offset) pairs and parses the object whose number is
// `ref.num`, and no other member; the header index only draws a warning
// (ObjectHeaderMismatch) when it names another object. Objects in the stream
// are not decrypted again: the stream data already was. The stream stays
// decoded with its header read in the resolver's set of object streams
// (PdfResolver::object_streams), and a failure to check, decode or read a
// stream is kept for that stream (failed_object_streams), so the next object
// of the same stream costs only its own parse.
//
// Fails (InvalidStructure, under "resolving {} from ObjStm {}") when the
// container is itself compressed, cannot be resolved, is not a stream, lacks a
// valid /Type /ObjStm, /N (1 to 100,000) or /First, cannot be decoded, or has
// a header that does not read as N pairs inside the data; when the target
// object does not parse; and when the stream does not hold the object (any
// generation but 0 included).
core::Result<PdfObject, PdfError> resolve_compressed_object(PdfResolver& resolver, ObjRef ref,
                                                            xref::Compressed entry);

// Adds the members of `streams`, object streams the repair scan found, to
// the resolver's cross-reference map as compressed entries; a member loses to
// a definition that stands later in the file. When the trailer has no /Root,
// the first member that looks like a catalog becomes it. A stream that cannot
// be read draws a warning (MalformedXref) and is skipped; a stream cut short
// gives the members before the cut. Returns the members that look like
// /Type /Page objects, in stream order.
std::vector<std::uint32_t> index_repaired_object_streams(PdfResolver& resolver,
                                                         std::span<const std::uint32_t> streams);

}  // namespace zarn::pdf
