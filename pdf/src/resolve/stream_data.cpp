/*
 * Produces the decoded data of a stream object: takes its bytes from the file, decrypts them if a
 * security handler applies, and runs them through the filter chain. decode_stream_data hands out a
 * vector of the caller's own, decode_stream_shared a shared one. Both look in the resolver's
 * decoded_cache first, call decode_uncached on a miss, and keep the result if it has a reference
 * and is small enough. Decryption comes before the filters because PDF encrypts the data after
 * filtering. JBIG2 globals live in a separate stream, which is decoded first and passed to the
 * chain.
 */
#include "pdf/src/resolve/stream_data.h"

#include "core/src/format.h"
#include "pdf/src/limits.h"
#include "pdf/src/object/stream_filters.h"
#include "pdf/src/resolve/typed_lookups.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace zarn::pdf {

namespace {

bool type_is(const PdfDictionary& dict, std::string_view type) {
    const PdfObject* value = dict.find("Type");
    const auto* name = value ? std::get_if<PdfName>(&value->value) : nullptr;
    return name && name->bytes == type;
}

// The data of a stream lies in the file; these bytes are a view into the
// resolver's copy of it, or the decrypted copy.
struct RawData {
    // Points into the file data or into `decrypted` below, so this struct and the resolver's data
    // must outlive its use.
    std::span<const std::uint8_t> bytes;
    std::vector<std::uint8_t> decrypted;
};

// Leaves `raw` as it is when no handler is installed or the stream has no reference, since
// decryption needs the object and generation number.
void decrypt_if_needed(const PdfResolver& resolver, const PdfStream& stream, std::optional<ObjRef> ref,
                       RawData& raw) {
    const SecurityHandler* handler = resolver.security_handler.get();
    if (!handler || !ref)
        return;
    // The encryption dictionary is itself stored unencrypted, as it is needed to set up
    // decryption.
    if (handler->encrypt_ref && *handler->encrypt_ref == *ref)
        return;
    // Cross-reference streams are not encrypted either: a reader needs them to find the encryption
    // dictionary in the first place.
    if (type_is(stream.dict, "XRef"))
        return;
    // Metadata is left alone only if the document's encryption settings say it was not encrypted;
    // otherwise it is decrypted like other streams.
    if (type_is(stream.dict, "Metadata") && !handler->record.encrypt_metadata)
        return;
    std::string plain = decrypt_stream_data(
        *handler, std::string_view(reinterpret_cast<const char*>(raw.bytes.data()), raw.bytes.size()), ref->num,
        ref->gen);
    raw.decrypted.assign(plain.begin(), plain.end());
    // The view moves to the decrypted copy, so the code after this call reads `bytes` without
    // knowing which case applied.
    raw.bytes = raw.decrypted;
}

// The parameters paired with the JBIG2Decode filter, when it is there.
const PdfDictionary* jbig2_parameters(const PdfDictionary& dict) {
    const PdfObject* filter = dict.find("Filter");
    if (!filter)
        return nullptr;
    std::optional<std::size_t> position;
    if (const auto* name = std::get_if<PdfName>(&filter->value)) {
        if (name->bytes == "JBIG2Decode")
            position = 0;
    } else if (const auto* array = std::get_if<PdfArray>(&filter->value)) {
        // The filter chain pairs /DecodeParms elements with the Name elements
        // of /Filter by their position among the names.
        std::size_t names = 0;
        for (const PdfObject& item : array->items) {
            const auto* element = std::get_if<PdfName>(&item.value);
            if (!element)
                continue;
            if (element->bytes == "JBIG2Decode") {
                // For Filter [/FlateDecode /JBIG2Decode] this is 1, which selects the second
                // element of DecodeParms. Elements that are not names are skipped and do not
                // count.
                position = names;
                break;
            }
            ++names;
        }
    }
    if (!position)
        return nullptr;
    const PdfObject* parms = dict.find("DecodeParms");
    if (!parms)
        return nullptr;
    // A lone dictionary is taken whatever the position of the filter.
    if (const auto* single = std::get_if<PdfDictionary>(&parms->value))
        return single;
    const auto* array = std::get_if<PdfArray>(&parms->value);
    // A DecodeParms array shorter than the filter list means this filter has no parameters.
    if (!array || *position >= array->items.size())
        return nullptr;
    return dictionary_of(array->items[*position]);
}

// Returns nothing both when the stream names no globals and when they cannot be resolved or
// decoded. In either case the main stream's decoding still goes ahead, without globals.
std::optional<std::vector<std::uint8_t>> jbig2_globals(PdfResolver& resolver, const PdfDictionary& dict) {
    const PdfDictionary* parms = jbig2_parameters(dict);
    const PdfObject* globals = parms ? parms->find("JBIG2Globals") : nullptr;
    const auto* ref = globals ? std::get_if<ObjRef>(&globals->value) : nullptr;
    if (!ref)
        return std::nullopt;
    auto stream = resolve_stream(resolver, *ref);
    if (!stream.ok())
        return std::nullopt;
    const PdfStream& globals_stream = stream.value();
    const std::uint64_t size = resolver.data.size();
    if (globals_stream.data_offset >= size)
        return std::nullopt;
    // Cuts a length that runs past the end of the file, here without a warning. The offset check
    // above keeps the subtraction from wrapping.
    const std::uint64_t length = std::min(globals_stream.data_length, size - globals_stream.data_offset);
    RawData raw{std::span<const std::uint8_t>(resolver.data).subspan(globals_stream.data_offset, length), {}};
    // Uses the reference of the globals stream, not that of the image, since decryption depends on
    // the object's own numbers.
    decrypt_if_needed(resolver, globals_stream, *ref, raw);
    // Passes no globals of its own, so one globals stream does not lead on to another.
    auto decoded = decode_stream_filters(raw.bytes, globals_stream.dict, resolver.limits, resolver.diagnostics,
                                         globals_stream.data_offset, std::nullopt, resolver.bilevel_decoders.get());
    if (!decoded.ok())
        return std::nullopt;
    return std::move(decoded).value();
}

// Builds the whole line first and writes it to stderr in one call. The length is that of the data
// after decryption and before the filters.
void write_debug_line(const PdfStream& stream, std::optional<ObjRef> ref, std::size_t length) {
    std::string reference = ref ? core::format("Some(ObjRef {{ num: {}, gen: {} }})", ref->num, ref->gen) : "None";
    const PdfObject* filter = stream.dict.find("Filter");
    std::string filter_text = filter ? core::format("Some(\"{}\")", debug_form(*filter)) : "None";
    std::string line = core::format("decode_stream_data: obj_ref={} data.len={} filter={}\n", reference, length,
                                    filter_text);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// The decoded data, read from the file whatever the cache holds.
core::Result<std::vector<std::uint8_t>, PdfError> decode_uncached(PdfResolver& resolver, const PdfStream& stream,
                                                                  std::optional<ObjRef> ref, StreamUse use) {
    const std::uint64_t size = resolver.data.size();
    const std::uint64_t start = stream.data_offset;
    if (start >= size)
        return PdfError::structure(start, core::format("stream data offset {} is beyond EOF ({})", start, size));
    std::uint64_t length = stream.data_length;
    // Written as a subtraction because start + length could overflow. With a file of 1000 bytes,
    // start 900 and length 300, only 100 bytes remain, so the length becomes 100.
    if (length > size - start) {
        resolver.diagnostics->warning(pdf_warning_at(
            start, PdfWarningKind::StreamExtendsPastEof,
            core::format("stream extends past EOF (offset {} + length {} > file size {}), clamping", start,
                         stream.data_length, size)));
        length = size - start;
    }

    RawData raw{std::span<const std::uint8_t>(resolver.data).subspan(start, length), {}};
    decrypt_if_needed(resolver, stream, ref, raw);

    // Only the dictionary is needed to find the globals, and they must be ready before the chain
    // runs.
    std::optional<std::vector<std::uint8_t>> globals = jbig2_globals(resolver, stream.dict);

    // Setting the variable is enough to turn this on; its value is not looked at.
    if (std::getenv("ZARN_JBIG2_DEBUG"))
        write_debug_line(stream, ref, raw.bytes.size());

    auto decoded = decode_stream_filters(raw.bytes, stream.dict, resolver.limits, resolver.diagnostics, start,
                                         std::move(globals), resolver.bilevel_decoders.get(), use);
    if (!decoded.ok())
        return std::move(decoded).error().with_context("decoding stream data through filter chain");
    return decoded;
}

// Without a reference there is no key to store the bytes under. The limit applies to the decoded
// size, not to the size in the file.
bool cacheable(std::optional<ObjRef> ref, const std::vector<std::uint8_t>& bytes) {
    return ref && bytes.size() <= limits::max_decoded_cache_entry;
}

void keep_decoded(PdfResolver& resolver, ObjRef ref, SharedBytes bytes) {
    // Makes room by dropping whichever entry the map lists first, which need not be the oldest.
    // Readers that already share the dropped bytes keep them alive through their own pointer.
    if (resolver.decoded_cache.size() >= decoded_cache_capacity)
        resolver.decoded_cache.erase(resolver.decoded_cache.begin());
    resolver.decoded_cache.insert_or_assign(cache_key(ref), std::move(bytes));
}

// A null result means a miss; a cached stream that decoded to nothing still gives a non-null
// pointer to an empty vector.
SharedBytes cached_decoded(PdfResolver& resolver, std::optional<ObjRef> ref) {
    if (!ref)
        return nullptr;
    auto cached = resolver.decoded_cache.find(cache_key(*ref));
    return cached != resolver.decoded_cache.end() ? cached->second : nullptr;
}

}  // namespace

core::Result<std::vector<std::uint8_t>, PdfError> decode_stream_data(PdfResolver& resolver, const PdfStream& stream,
                                                                     std::optional<ObjRef> ref, StreamUse use) {
    // A hit is copied, so the caller may change its vector without affecting the cache.
    if (SharedBytes cached = cached_decoded(resolver, ref))
        return *cached;
    auto decoded = decode_uncached(resolver, stream, ref, use);
    if (decoded.ok() && cacheable(ref, decoded.value()))
        keep_decoded(resolver, *ref, std::make_shared<const std::vector<std::uint8_t>>(decoded.value()));
    return decoded;
}

core::Result<SharedBytes, PdfError> decode_stream_shared(PdfResolver& resolver, const PdfStream& stream,
                                                         std::optional<ObjRef> ref, StreamUse use) {
    if (SharedBytes cached = cached_decoded(resolver, ref))
        return cached;
    auto decoded = decode_uncached(resolver, stream, ref, use);
    if (!decoded.ok())
        return std::move(decoded).error();
    std::vector<std::uint8_t> bytes = std::move(decoded).value();
    // Decided while `bytes` still holds the data, before it is moved into the shared vector.
    const bool keep = cacheable(ref, bytes);
    // A decoder's buffer may be much larger than its output (a pooled one
    // especially); what the cache keeps holds only the output.
    if (keep && bytes.capacity() - bytes.size() > bytes.size() / 8)
        bytes.shrink_to_fit();
    // Results that are not cached are returned in the same form, and their memory is freed when
    // the last holder lets go.
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    if (keep)
        keep_decoded(resolver, *ref, shared);
    return SharedBytes(std::move(shared));
}

}  // namespace zarn::pdf
