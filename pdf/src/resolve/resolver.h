// PdfResolver: turns indirect references into the objects a PDF file defines
// for them. One per document, built from the parsed structure; it parses an
// object on first request, keeps it in an LRU cache, follows object streams,
// guards against reference cycles and runaway nesting, and decrypts strings
// once the document's security handler is installed. It has no locks: one
// thread uses it at a time.
#pragma once

#include "core/src/result.h"
#include "pdf/src/crypt/security_handler.h"
#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/error.h"
#include "pdf/src/object/filters/bilevel.h"
#include "pdf/src/object/filters/stream_limits.h"
#include "pdf/src/object/object.h"
#include "pdf/src/parse/document_parser.h"
#include "pdf/src/parse/lexer.h"
#include "pdf/src/parse/xref_map.h"
#include "pdf/src/resolve/decoded_content_cache.h"
#include "pdf/src/resolve/named_values.h"
#include "pdf/src/resolve/page_tree_nodes.h"
#include "pdf/src/resolve/tree_nodes.h"
#include "pdf/src/resolve/object_cache.h"
#include "pdf/src/resolve/object_stream_set.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zarn::pdf {

// Decoded streams the resolver keeps, and the largest one it keeps.
inline constexpr std::size_t decoded_cache_capacity = 64;

// The document layer reads `data`, `xref`, `trailer` and `version`; only the
// resolver's own functions change any field.
struct PdfResolver {
    std::vector<std::uint8_t> data;  // the whole file; stream offsets point into it
    XrefMap xref;
    PdfDictionary trailer;
    PdfVersion version;
    std::shared_ptr<PdfDiagnosticsSink> diagnostics = null_pdf_diagnostics();  // never null
    // Shared by the parser of every object read from `data`, so streams
    // whose "endstream" is missing search the file once between them.
    std::shared_ptr<EndstreamIndex> endstreams = std::make_shared<EndstreamIndex>();

    ObjectCache object_cache;
    std::unordered_set<std::uint64_t> in_progress;  // cache_key of references being resolved
    std::uint32_t depth = 0;
    std::unordered_map<std::uint64_t, SharedBytes> decoded_cache;  // by cache_key
    // Content streams too large for decoded_cache, within a byte budget.
    DecodedContentCache decoded_content;
    // Object streams kept decoded with their headers read, so that an
    // object of a kept stream costs only its own parse.
    ObjectStreamSet object_streams;
    // Why each object stream that could not be read failed: each of its
    // objects would otherwise decode it again.
    std::unordered_map<std::uint32_t, PdfError> failed_object_streams;
    // Where a scan of the whole file finds each object, made on the first
    // cross-reference entry whose offset holds no header for its object and
    // kept for the document's life.
    std::optional<XrefMap> scanned_objects;
    StreamLimits limits;
    std::shared_ptr<const SecurityHandler> security_handler;
    // The CCITT and JBIG2 image decoders the filter chain hands bi-level
    // data to; without them such data passes through undecoded.
    std::shared_ptr<BilevelDecoders> bilevel_decoders;
    // Object bodies parsed, from the file or from object streams; what the
    // caches save shows here.
    std::uint64_t objects_parsed = 0;
    // What name tree lookups have read of the tree's nodes.
    TreeNodes tree_nodes;
    // The /Pages nodes the page tree walk let go of, for pages' inherited
    // attributes.
    PageTreeNodes page_tree_nodes;
    // The named destinations looked up so far.
    NamedValues named_destinations;
};

// "12 0 R".
std::string reference_text(ObjRef ref);

// A resolver with empty caches, no security handler, the default stream
// limits and the image component's bi-level decoders. A null sink drops
// warnings.
PdfResolver new_resolver(std::vector<std::uint8_t> data, DocumentStructure structure,
                         std::shared_ptr<PdfDiagnosticsSink> diagnostics);

// The object the file defines for `ref`, a copy owned by the caller. A
// Reference stored as the object is returned as it is, not followed.
//
// A cached object comes back without any work or warning. Otherwise fails
// with "recursion depth limit (64) exceeded" when 64 resolutions are nested,
// "circular reference detected while resolving {}" when `ref` is already
// being resolved, "object {} not found in xref table" and "object {} is
// marked as free in xref"; for an object in the file body with "object
// offset {} is beyond end of file ({})", a Parse error when no "N G obj"
// header stands at the offset, or the parser's error (those under the context
// "resolving {}"). When the offset holds no "N G obj" header, or one for
// another object number, the object is looked for where a scan of the whole
// file (made once, for files up to 256 MiB) finds it, with a warning
// (MalformedXref). Warns (ObjectHeaderMismatch) when the generation asked for
// or the header numbers differ from the cross-reference entry, and
// (MissingEndObj) when "endobj" does not follow; the object is still used.
// Successes are cached; errors are not.
core::Result<PdfObject, PdfError> resolve_object(PdfResolver& resolver, ObjRef ref);

// resolve_object without the copy: the cache's own entry, shared. For
// readers that only look at an object, such as a walk over a large tree.
core::Result<SharedObject, PdfError> resolve_shared(PdfResolver& resolver, ObjRef ref);

// What the resolver's caches hold at one moment: the keys of the object
// cache, the object streams kept and those that failed, and the
// decoded-stream cache. The content cache is not marked: only page runs
// fill it.
struct ResolverCacheMark {
    std::unordered_set<std::uint64_t> objects;  // cache_key
    std::unordered_set<std::uint32_t> object_streams;
    std::unordered_set<std::uint32_t> failed_object_streams;
    std::unordered_set<std::uint64_t> decoded;  // cache_key
};

ResolverCacheMark mark_resolver_caches(const PdfResolver& resolver);

// Drops every cache entry added since `mark`, so that what was read since
// is read again, warnings included, when it is next asked for. Entries of
// the mark evicted since stay gone.
void drop_resolver_caches_since(PdfResolver& resolver, const ResolverCacheMark& mark);

// Empties the object cache and the decoded-stream and content caches.
void clear_object_cache(PdfResolver& resolver);

// Installs (or replaces) the handler whose decryption every later resolution
// and stream decode applies. Objects cached before stay as they were.
void set_security_handler(PdfResolver& resolver, std::shared_ptr<const SecurityHandler> handler);

}  // namespace zarn::pdf
