#include "pdf/src/resolve/resolver.h"

#include "core/src/format.h"
#include "core/src/values.h"
#include "pdf/src/limits.h"
#include "pdf/src/parse/lexer.h"
#include "pdf/src/parse/object_parser.h"
#include "pdf/src/resolve/object_stream.h"

#include <limits>
#include <utility>

namespace zarn::pdf {

namespace {

// Undoes the bookkeeping of one nested resolution on every way out.
class ResolutionScope {
public:
    ResolutionScope(PdfResolver& resolver, std::uint64_t key) : m_resolver(resolver), m_key(key) {}
    ~ResolutionScope() {
        m_resolver.in_progress.erase(m_key);
        --m_resolver.depth;
    }
    ResolutionScope(const ResolutionScope&) = delete;
    ResolutionScope& operator=(const ResolutionScope&) = delete;

private:
    PdfResolver& m_resolver;
    std::uint64_t m_key;
};

void warn(PdfResolver& resolver, std::uint64_t offset, PdfWarningKind kind, std::string message) {
    resolver.diagnostics->warning(pdf_warning_at(offset, kind, std::move(message)));
}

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
core::Result<PdfObject, PdfError> parse_object_at(PdfResolver& resolver, ObjRef ref, std::uint64_t offset) {
    const std::uint64_t size = resolver.data.size();
    if (offset >= size)
        return PdfError::structure(offset, core::format("object offset {} is beyond end of file ({})", offset, size));

    PdfObjectParser parser(std::span<const std::uint8_t>(resolver.data), resolver.diagnostics);
    parser.set_position(offset);
    PdfLexer& lexer = parser.lexer();
    lexer.share_endstream_index(resolver.endstreams);

    Token number = lexer.next_token();
    const auto* number_value = std::get_if<token::Integer>(&number.value);
    if (!number_value)
        return PdfError::parse(offset, "object number", describe_token(number));
    Token generation = lexer.next_token();
    const auto* generation_value = std::get_if<token::Integer>(&generation.value);
    if (!generation_value)
        return PdfError::parse(offset, "generation number", describe_token(generation));
    Token keyword = lexer.next_token();
    if (!keyword.is<token::Obj>())
        return PdfError::parse(offset, "'obj' keyword", describe_token(keyword));

    std::int64_t n = number_value->value;
    std::int64_t g = generation_value->value;
    bool fits = n >= 0 && n <= std::int64_t(std::numeric_limits<std::uint32_t>::max()) && g >= 0 &&
                g <= std::int64_t(std::numeric_limits<std::uint16_t>::max());
    if (!fits || std::uint32_t(n) != ref.num || std::uint16_t(g) != ref.gen) {
        warn(resolver, offset, PdfWarningKind::ObjectHeaderMismatch,
             core::format("object header says {} {} obj but xref says {}", n, g, reference_text(ref)));
    }

    auto parsed = parser.parse_object();
    if (!parsed.ok())
        return std::move(parsed).error().with_context(core::format("parsing object body at offset {}", offset));

    Token end = lexer.next_token();
    if (!end.is<token::EndObj>() && !end.is<token::Eof>()) {
        warn(resolver, offset, PdfWarningKind::MissingEndObj,
             core::format("expected 'endobj' after object body, got {}", describe_token(end)));
    }
    return std::move(parsed).value();
}

core::Result<PdfObject, PdfError> resolve_uncached(PdfResolver& resolver, ObjRef ref) {
    auto found = resolver.xref.find(ref.num);
    if (found == resolver.xref.end())
        return PdfError::structure(std::nullopt, core::format("object {} not found in xref table", ref.num));
    const XrefEntry entry = found->second;

    return std::visit(
        core::Overloaded{
            [&](const xref::Free&) -> core::Result<PdfObject, PdfError> {
                return PdfError::structure(std::nullopt,
                                           core::format("object {} is marked as free in xref", reference_text(ref)));
            },
            [&](const xref::Compressed& compressed) -> core::Result<PdfObject, PdfError> {
                return resolve_compressed_object(resolver, ref, compressed);
            },
            [&](const xref::InUse& in_use) -> core::Result<PdfObject, PdfError> {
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
    if (diagnostics)
        resolver.diagnostics = std::move(diagnostics);
    return resolver;
}

core::Result<PdfObject, PdfError> resolve_object(PdfResolver& resolver, ObjRef ref) {
    if (const PdfObject* cached = resolver.object_cache.find(ref))
        return *cached;

    if (resolver.depth >= limits::max_resolve_depth)
        return PdfError::resource_limit(ResourceLimitKind{RecursionDepth{limits::max_resolve_depth}});
    const std::uint64_t key = cache_key(ref);
    if (!resolver.in_progress.insert(key).second) {
        return PdfError::structure(std::nullopt,
                                   core::format("circular reference detected while resolving {}", reference_text(ref)));
    }
    ++resolver.depth;
    ResolutionScope scope(resolver, key);

    auto result = resolve_uncached(resolver, ref);
    if (result.ok())
        resolver.object_cache.insert(ref, result.value());
    return result;
}

void clear_object_cache(PdfResolver& resolver) {
    resolver.object_cache.clear();
    resolver.decoded_cache.clear();
    resolver.decoded_content.clear();
    resolver.last_object_stream.reset();
    resolver.failed_object_streams.clear();
}

void set_security_handler(PdfResolver& resolver, std::shared_ptr<const SecurityHandler> handler) {
    resolver.security_handler = std::move(handler);
    // They were decoded without the new handler's decryption.
    resolver.last_object_stream.reset();
    resolver.failed_object_streams.clear();
}

}  // namespace zarn::pdf
