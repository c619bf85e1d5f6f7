/*
 * Resolves an object reference by way of the cross-reference map, reading the object from the file
 * or, for a compressed entry, from an object stream. resolve_object and resolve_shared answer from
 * the object cache when they can. On a miss resolve_shared registers the reference as in progress,
 * resolve_uncached chooses the source by the kind of entry, and parse_object_at reads the file
 * body, turning to a whole-file scan when the offset does not lead to the object. Strings of
 * objects read from the file body are decrypted before the result is cached. State lives in the
 * PdfResolver passed in, and the functions at the end mark, trim or empty its caches.
 */
#include "pdf/src/resolve/resolver.h"

#include "core/src/format.h"
#include "core/src/values.h"
#include "pdf/src/limits.h"
#include "pdf/src/object/filters/image_bilevel.h"
#include "pdf/src/parse/lexer.h"
#include "pdf/src/parse/object_parser.h"
#include "pdf/src/parse/repair.h"
#include "pdf/src/resolve/object_stream.h"

#include <limits>
#include <utility>

namespace zarn::pdf {

namespace {

// Undoes the bookkeeping of one nested resolution on every way out.
class ResolutionScope {
public:
    // Only the undoing happens here: the caller must already have put the key into in_progress and
    // raised depth, or the destructor would take away what was not added.
    ResolutionScope(PdfResolver& resolver, std::uint64_t key) : m_resolver(resolver), m_key(key) {}
    ~ResolutionScope() {
        m_resolver.in_progress.erase(m_key);
        --m_resolver.depth;
    }
    // A copy would lower depth a second time for the same resolution.
    ResolutionScope(const ResolutionScope&) = delete;
    ResolutionScope& operator=(const ResolutionScope&) = delete;

private:
    PdfResolver& m_resolver;
    std::uint64_t m_key;
};

void warn(PdfResolver& resolver, std::uint64_t offset, PdfWarningKind kind, std::string message) {
    resolver.diagnostics->warning(pdf_warning_at(offset, kind, std::move(message)));
}

// Looks at the dictionary's own Type entry; a missing Type, or one that is not a name, counts as
// no.
bool is_xref_stream(const PdfObject& object) {
    const auto* stream = std::get_if<PdfStream>(&object.value);
    if (!stream)
        return false;
    const PdfObject* type = stream->dict.find("Type");
    const auto* name = type ? std::get_if<PdfName>(&type->value) : nullptr;
    return name && name->bytes == "XRef";
}

// Reads "N G obj" and the object after it. The parser runs over the whole
// file from `offset`, so stream data offsets and the positions in its
// warnings and errors are file positions.
// Where the whole-file scan finds object `num`, when that is not `offset`.
std::optional<std::uint64_t> scanned_offset(PdfResolver& resolver, std::uint32_t num, std::uint64_t offset) {
    // The scan reads the whole file, so a file above the size limit goes without one and keeps the
    // error or warning of its original offset.
    if (resolver.data.size() > limits::max_repair_file_size)
        return std::nullopt;
    // Made on first need and reused, so a table full of wrong offsets costs one scan and not one
    // per object.
    if (!resolver.scanned_objects)
        resolver.scanned_objects = scan_object_offsets(resolver.data);
    const std::optional<XrefEntry> found = resolver.scanned_objects->find(num);
    if (!found)
        return std::nullopt;
    const auto* in_use = std::get_if<xref::InUse>(&found->value);
    // Finding the object at the offset just tried brings nothing new, and reading there again
    // would give the same result.
    if (!in_use || in_use->offset == offset)
        return std::nullopt;
    return in_use->offset;
}

// Tries the given offset first and the scanned one at most once. The scan is asked when the offset
// lies past the end of the file, when no full header stands there, or when the header names
// another object number.
core::Result<PdfObject, PdfError> parse_object_at(PdfResolver& resolver, ObjRef ref, std::uint64_t offset,
                                                  bool may_rescan = true) {
    const std::uint64_t size = resolver.data.size();
    // The offsets of a whole table shifted by a few bytes, or of an object
    // moved by an edit, lead to the middle of something else; the object
    // itself is usually still in the file.
    auto rescan = [&]() -> std::optional<core::Result<PdfObject, PdfError>> {
        // The second attempt passes false, which ends the recursion after one step even if the
        // scanned offset fails as well.
        if (!may_rescan)
            return std::nullopt;
        std::optional<std::uint64_t> found = scanned_offset(resolver, ref.num, offset);
        if (!found)
            return std::nullopt;
        warn(resolver, offset, PdfWarningKind::MalformedXref,
             core::format("no header for {} at offset {} given by the cross-reference data, using the one found at "
                          "offset {}",
                          reference_text(ref), offset, *found));
        return parse_object_at(resolver, ref, *found, false);
    };
    if (offset >= size) {
        // This tests whether a second attempt was made, not whether it succeeded; an error from
        // that attempt is returned too.
        if (auto rescued = rescan())
            return std::move(*rescued);
        return PdfError::structure(offset, core::format("object offset {} is beyond end of file ({})", offset, size));
    }

    PdfObjectParser parser(std::span<const std::uint8_t>(resolver.data), resolver.diagnostics);
    parser.set_position(offset);
    PdfLexer& lexer = parser.lexer();
    lexer.share_endstream_index(resolver.endstreams);

    // Each token is read only if the one before it fitted; otherwise an Eof token takes its place.
    // The checks further down can then report the first part of the header that is wrong.
    Token number = lexer.next_token();
    const auto* number_value = std::get_if<token::Integer>(&number.value);
    Token generation = number_value ? lexer.next_token() : Token{token::Eof{}};
    const auto* generation_value = std::get_if<token::Integer>(&generation.value);
    Token keyword = generation_value ? lexer.next_token() : Token{token::Eof{}};
    const bool header = number_value && generation_value && keyword.is<token::Obj>();
    // A differing generation alone does not start a scan, it only gets the warning below. The
    // comparison is done in 64 bits, so a huge number in the file cannot wrap around to match.
    if (!header || number_value->value != std::int64_t(ref.num)) {
        if (auto rescued = rescan())
            return std::move(*rescued);
    }
    // From here on the scan had nothing better to offer. An incomplete header is an error, while a
    // complete one with other numbers is accepted with a warning.
    if (!number_value)
        return PdfError::parse(offset, "object number", describe_token(number));
    if (!generation_value)
        return PdfError::parse(offset, "generation number", describe_token(generation));
    if (!keyword.is<token::Obj>())
        return PdfError::parse(offset, "'obj' keyword", describe_token(keyword));

    std::int64_t n = number_value->value;
    std::int64_t g = generation_value->value;
    // The ranges are checked before the narrowing casts: 4294967308 cut to 32 bits would become 12
    // and pass for object 12.
    bool fits = n >= 0 && n <= std::int64_t(std::numeric_limits<std::uint32_t>::max()) && g >= 0 &&
                g <= std::int64_t(std::numeric_limits<std::uint16_t>::max());
    if (!fits || std::uint32_t(n) != ref.num || std::uint16_t(g) != ref.gen) {
        warn(resolver, offset, PdfWarningKind::ObjectHeaderMismatch,
             core::format("object header says {} {} obj but xref says {}", n, g, reference_text(ref)));
    }

    // Counted before parsing, so a body that fails to parse counts as well.
    ++resolver.objects_parsed;
    auto parsed = parser.parse_object();
    if (!parsed.ok())
        return std::move(parsed).error().with_context(core::format("parsing object body at offset {}", offset));

    Token end = lexer.next_token();
    // The end of the file is accepted without a warning, as when a file stops right after its last
    // object.
    if (!end.is<token::EndObj>() && !end.is<token::Eof>()) {
        warn(resolver, offset, PdfWarningKind::MissingEndObj,
             core::format("expected 'endobj' after object body, got {}", describe_token(end)));
    }
    return std::move(parsed).value();
}

// Does the work of one resolution without touching the object cache; resolve_shared stores the
// result. A free or absent entry is an error with no file position, as there is no place in the
// file to point at.
core::Result<PdfObject, PdfError> resolve_uncached(PdfResolver& resolver, ObjRef ref) {
    const std::optional<XrefEntry> found = resolver.xref.find(ref.num);
    if (!found)
        return PdfError::structure(std::nullopt, core::format("object {} not found in xref table", ref.num));
    const XrefEntry entry = *found;

    return std::visit(
        core::Overloaded{
            [&](const xref::Free&) -> core::Result<PdfObject, PdfError> {
                return PdfError::structure(std::nullopt,
                                           core::format("object {} is marked as free in xref", reference_text(ref)));
            },
            [&](const xref::Compressed& compressed) -> core::Result<PdfObject, PdfError> {
                // No string decryption follows here: PDF encrypts an object stream as a whole, and
                // the strings inside are not encrypted again.
                return resolve_compressed_object(resolver, ref, compressed);
            },
            [&](const xref::InUse& in_use) -> core::Result<PdfObject, PdfError> {
                // A wrong generation is only reported, and the entry's offset is used all the
                // same.
                if (in_use.gen != ref.gen) {
                    warn(resolver, in_use.offset, PdfWarningKind::ObjectHeaderMismatch,
                         core::format("generation mismatch for {}: xref has gen {}", reference_text(ref),
                                      in_use.gen));
                }
                auto parsed = parse_object_at(resolver, ref, in_use.offset);
                if (!parsed.ok())
                    return std::move(parsed).error().with_context(core::format("resolving {}", reference_text(ref)));
                PdfObject object = std::move(parsed).value();
                // A cross-reference stream's dictionary carries the trailer's
                // /ID, which is never encrypted.
                if (resolver.security_handler && !is_xref_stream(object))
                    object = decrypt_object_strings(*resolver.security_handler, std::move(object), ref.num, ref.gen);
                return object;
            },
        },
        entry.value);
}

}  // namespace

std::string reference_text(ObjRef ref) { return core::format("{} {} R", ref.num, ref.gen); }

PdfResolver new_resolver(std::vector<std::uint8_t> data, DocumentStructure structure,
                         std::shared_ptr<PdfDiagnosticsSink> diagnostics) {
    PdfResolver resolver;
    resolver.data = std::move(data);
    resolver.xref = std::move(structure.xref);
    resolver.trailer = std::move(structure.trailer);
    resolver.version = structure.version;
    // A null sink leaves the resolver's default one in place, which keeps diagnostics non-null for
    // the code that uses it unchecked.
    if (diagnostics)
        resolver.diagnostics = std::move(diagnostics);
    resolver.bilevel_decoders = image_bilevel_decoders();
    return resolver;
}

core::Result<PdfObject, PdfError> resolve_object(PdfResolver& resolver, ObjRef ref) {
    // A hit is copied straight from the cache. A miss goes through resolve_shared, which also
    // fills the cache, and the copy is made from its result.
    if (const PdfObject* cached = resolver.object_cache.find(ref))
        return *cached;
    auto shared = resolve_shared(resolver, ref);
    if (!shared.ok())
        return std::move(shared).error();
    return *shared.value();
}

core::Result<SharedObject, PdfError> resolve_shared(PdfResolver& resolver, ObjRef ref) {
    if (SharedObject cached = resolver.object_cache.find_shared(ref))
        return cached;

    // Checked before anything is registered, so a refused call has nothing to undo. in_progress
    // catches cycles; this limit stops a long chain of different references from using up the
    // stack.
    if (resolver.depth >= limits::max_resolve_depth)
        return PdfError::resource_limit(ResourceLimitKind{RecursionDepth{limits::max_resolve_depth}});
    const std::uint64_t key = cache_key(ref);
    // insert reports false when an outer call is still resolving the same reference. The key
    // belongs to that call, so this one must return before a scope exists that would erase it.
    if (!resolver.in_progress.insert(key).second) {
        return PdfError::structure(std::nullopt,
                                   core::format("circular reference detected while resolving {}", reference_text(ref)));
    }
    ++resolver.depth;
    ResolutionScope scope(resolver, key);

    auto result = resolve_uncached(resolver, ref);
    if (!result.ok())
        return std::move(result).error();
    // The cache and its readers hold this same object, which is why it is const.
    auto shared = std::make_shared<const PdfObject>(std::move(result).value());
    resolver.object_cache.insert(ref, shared);
    return SharedObject(std::move(shared));
}

// Records keys alone, so a mark keeps no object or decoded data alive.
ResolverCacheMark mark_resolver_caches(const PdfResolver& resolver) {
    ResolverCacheMark mark;
    for (ObjRef ref : resolver.object_cache.refs())
        mark.objects.insert(cache_key(ref));
    for (std::uint32_t stream : resolver.object_streams.numbers())
        mark.object_streams.insert(stream);
    for (const auto& failed : resolver.failed_object_streams)
        mark.failed_object_streams.insert(failed.first);
    for (const auto& decoded : resolver.decoded_cache)
        mark.decoded.insert(decoded.first);
    return mark;
}

void drop_resolver_caches_since(PdfResolver& resolver, const ResolverCacheMark& mark) {
    for (ObjRef ref : resolver.object_cache.refs()) {
        if (!mark.objects.contains(cache_key(ref)))
            resolver.object_cache.erase(ref);
    }
    // numbers() returns a vector of its own, so erasing streams inside the loop does not disturb
    // it.
    for (std::uint32_t stream : resolver.object_streams.numbers()) {
        if (!mark.object_streams.contains(stream))
            resolver.object_streams.erase(stream);
    }
    std::erase_if(resolver.failed_object_streams,
                  [&](const auto& failed) { return !mark.failed_object_streams.contains(failed.first); });
    std::erase_if(resolver.decoded_cache, [&](const auto& decoded) { return !mark.decoded.contains(decoded.first); });
}

// Kept object streams and remembered failures go as well, so a stream that failed before is tried
// again. The whole-file scan, the tree nodes and the named destinations stay.
void clear_object_cache(PdfResolver& resolver) {
    resolver.object_cache.clear();
    resolver.decoded_cache.clear();
    resolver.decoded_content.clear();
    resolver.object_streams.clear();
    resolver.failed_object_streams.clear();
}

void set_security_handler(PdfResolver& resolver, std::shared_ptr<const SecurityHandler> handler) {
    resolver.security_handler = std::move(handler);
    // They were decoded without the new handler's decryption.
    resolver.object_streams.clear();
    // A stream that failed to decode while still encrypted may succeed with the new handler, so
    // old failures must not be reused. The tree nodes and named destinations were likewise
    // gathered under the previous handler.
    resolver.failed_object_streams.clear();
    resolver.tree_nodes = TreeNodes{};
    resolver.named_destinations = NamedValues{};
}

}  // namespace zarn::pdf
