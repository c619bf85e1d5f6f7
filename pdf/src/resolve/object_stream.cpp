#include "pdf/src/resolve/object_stream.h"

#include "core/src/format.h"
#include "core/src/unicode.h"
#include "pdf/src/limits.h"
#include "pdf/src/parse/lexer.h"
#include "pdf/src/parse/object_parser.h"
#include "pdf/src/parse/repair.h"
#include "pdf/src/resolve/stream_data.h"
#include "pdf/src/resolve/typed_lookups.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zarn::pdf {

namespace {

using HeaderEntry = ObjectStreamEntry;

PdfError structure_error(std::string message) { return PdfError::structure(std::nullopt, std::move(message)); }

// One non-negative integer of the header; `what` names it in messages.
core::Result<std::int64_t, PdfError> read_header_number(PdfObjectParser& parser, std::uint32_t stream,
                                                        std::uint64_t index, std::string_view what) {
    auto parsed = parser.parse_object();
    if (!parsed.ok()) {
        return std::move(parsed).error().with_context(
            core::format("ObjStm {} header entry {}: reading {}", stream, index, what));
    }
    const auto* integer = std::get_if<PdfInteger>(&parsed.value().value);
    if (!integer || integer->value < 0) {
        return structure_error(core::format("ObjStm {} header entry {}: expected {}, got {}", stream, index, what,
                                            parsed.value()));
    }
    return integer->value;
}

// The header's 2 × `count` numbers when it is plain: that many tokens, each
// a non-negative integer, and no "R" among them or the two after them, where
// it would make a reference of the two integers before it. Each number then
// reads as its own token, and lexing the header once is enough; otherwise
// (nothing) the header is parsed object by object, for the messages that
// gives.
std::optional<std::vector<std::int64_t>> plain_header_numbers(std::span<const std::uint8_t> header,
                                                              std::int64_t count) {
    const auto wanted = 2 * std::uint64_t(count);
    std::vector<std::int64_t> numbers;
    // Each number takes at least two bytes ("0 "), so the header's length
    // bounds the reservation whatever /N says.
    numbers.reserve(std::min<std::uint64_t>(wanted, header.size() / 2 + 1));
    PdfLexer lexer(header, nullptr);
    for (std::uint64_t i = 0; i < wanted + 2; ++i) {
        const Token token = lexer.next_token();
        if (token.is<token::R>())
            return std::nullopt;
        if (i >= wanted)
            continue;
        const auto* integer = std::get_if<token::Integer>(&token.value);
        if (!integer || integer->value < 0)
            return std::nullopt;
        numbers.push_back(integer->value);
    }
    return numbers;
}

core::Result<std::vector<HeaderEntry>, PdfError> read_header(std::span<const std::uint8_t> data, std::uint32_t stream,
                                                             std::int64_t count, std::uint64_t first,
                                                             PdfDiagnosticsSink& sink, std::uint64_t data_offset) {
    std::vector<HeaderEntry> entries;
    // Each pair takes at least four bytes ("0 0 "), so the header's length
    // bounds what a hostile /N can make us reserve.
    entries.reserve(std::min<std::uint64_t>(std::uint64_t(count), first / 4 + 1));
    const std::optional<std::vector<std::int64_t>> plain = plain_header_numbers(data.first(first), count);
    PdfObjectParser parser = new_object_parser(data.first(first));
    std::size_t next = 0;
    auto read_number = [&](std::uint64_t index, std::string_view what) -> core::Result<std::int64_t, PdfError> {
        if (plain)
            return (*plain)[next++];
        return read_header_number(parser, stream, index, what);
    };
    for (std::int64_t i = 0; i < count; ++i) {
        const auto index = std::uint64_t(i);
        ZARN_TRY_ASSIGN(std::int64_t number, read_number(index, "object number"));
        ZARN_TRY_ASSIGN(std::int64_t offset, read_number(index, "offset"));
        // Object numbers are 32-bit everywhere else; a larger one cannot name
        // any object of this file.
        if (number > std::int64_t(std::numeric_limits<std::uint32_t>::max())) {
            return structure_error(core::format("ObjStm {} header entry {}: expected object number, got {}", stream,
                                                index, number));
        }
        const auto unsigned_offset = std::uint64_t(offset);
        // Both are below 2^63, so the sum cannot overflow.
        const std::uint64_t position = unsigned_offset + first;
        // A stream cut short still holds its first objects whole; those
        // are kept and the rest dropped.
        if (position > data.size() && !entries.empty()) {
            sink.warning(pdf_warning_at(
                data_offset, PdfWarningKind::DecodeError,
                core::format("ObjStm {} data ends before header entry {} (offset {} + /First {} = {}, data length {}), "
                             "dropping the {} objects from there",
                             stream, index, unsigned_offset, first, position, data.size(), std::uint64_t(count) - index)));
            break;
        }
        if (position > data.size()) {
            return structure_error(core::format(
                "ObjStm {} header entry {}: offset {} + /First {} = {} exceeds decoded data length ({})", stream,
                index, unsigned_offset, first, position, data.size()));
        }
        entries.push_back(HeaderEntry{std::uint32_t(number), position});
    }
    return entries;
}

// Checks the container of stream `s`, decodes it and reads its header. The
// outcome, a failure included, follows from the container alone, so the
// resolver keeps it for the next object of the same stream.
core::Result<PreparedObjectStream, PdfError> prepare_stream(PdfResolver& resolver, std::uint32_t s,
                                                            const PdfObject& container) {
    const auto* stream = std::get_if<PdfStream>(&container.value);
    if (!stream)
        return structure_error(core::format("ObjStm {} is {}, expected stream", s, object_type_name(container)));

    const PdfObject* type = stream->dict.find("Type");
    const auto* type_name = type ? std::get_if<PdfName>(&type->value) : nullptr;
    if (!type_name)
        return structure_error(core::format("ObjStm {} missing required /Type entry", s));
    if (type_name->bytes != "ObjStm") {
        return structure_error(
            core::format("ObjStm {} has /Type /{}, expected /ObjStm", s, core::to_valid_utf8(type_name->bytes)));
    }

    const PdfObject* n_entry = stream->dict.find("N");
    const auto* n_value = n_entry ? std::get_if<PdfInteger>(&n_entry->value) : nullptr;
    if (!n_value)
        return structure_error(core::format("ObjStm {} missing required /N entry", s));
    const std::int64_t count = n_value->value;
    if (count < 1 || count > limits::max_object_stream_objects) {
        return structure_error(core::format("ObjStm {} /N = {} out of valid range 1..={}", s, count,
                                            limits::max_object_stream_objects));
    }

    const PdfObject* first_value = stream->dict.find("First");
    const auto* first_integer = first_value ? std::get_if<PdfInteger>(&first_value->value) : nullptr;
    if (!first_integer)
        return structure_error(core::format("ObjStm {} missing required /First entry", s));
    if (first_integer->value < 0)
        return structure_error(core::format("ObjStm {} /First = {} is negative", s, first_integer->value));
    const auto first = std::uint64_t(first_integer->value);

    auto decoded = decode_stream_data(resolver, *stream, ObjRef{s, 0});
    if (!decoded.ok())
        return std::move(decoded).error().with_context(core::format("decoding ObjStm {}", s));
    std::vector<std::uint8_t> data = std::move(decoded).value();
    // Decoders grow their output in large steps; the set keeps many streams
    // and counts what they hold.
    data.shrink_to_fit();
    if (first > data.size()) {
        return structure_error(
            core::format("ObjStm {} /First ({}) exceeds decoded data length ({})", s, first, data.size()));
    }

    ZARN_TRY_ASSIGN(std::vector<HeaderEntry> header,
                    read_header(data, s, count, first, *resolver.diagnostics, stream->data_offset));
    PreparedObjectStream prepared;
    prepared.stream = s;
    prepared.data_offset = stream->data_offset;
    prepared.data = std::move(data);
    prepared.header = std::move(header);
    prepared.header.shrink_to_fit();
    prepared.by_number.reserve(prepared.header.size());
    for (std::size_t i = 0; i < prepared.header.size(); ++i)
        prepared.by_number.emplace_back(prepared.header[i].num, std::uint32_t(i));
    std::sort(prepared.by_number.begin(), prepared.by_number.end());
    return prepared;
}

core::Result<PdfObject, PdfError> resolve_in_stream(PdfResolver& resolver, ObjRef ref, xref::Compressed entry) {
    const std::uint32_t s = entry.stream;
    const std::optional<XrefEntry> container_entry = resolver.xref.find(s);
    if (container_entry && std::holds_alternative<xref::Compressed>(container_entry->value)) {
        return structure_error(core::format("ObjStm container {} is itself compressed (nested ObjStm prohibited)", s));
    }

    // Not kept when it fails: the depth and cycle guards make that depend on
    // what is being resolved around this request. Shared, not copied: every
    // object of the stream asks for it.
    auto container = resolve_shared(resolver, ObjRef{s, 0});
    if (!container.ok())
        return std::move(container).error().with_context(core::format("resolving ObjStm container {}", s));

    if (auto failed = resolver.failed_object_streams.find(s); failed != resolver.failed_object_streams.end())
        return failed->second;
    const PreparedObjectStream* kept = resolver.object_streams.find(s);
    if (!kept) {
        auto prepared = prepare_stream(resolver, s, *container.value());
        if (!prepared.ok()) {
            resolver.failed_object_streams.emplace(s, prepared.error());
            return std::move(prepared).error();
        }
        kept = &resolver.object_streams.insert(std::move(prepared).value());
    }
    // Nothing below resolves objects, so the kept stream stays in place.
    const PreparedObjectStream& prepared = *kept;
    const std::vector<HeaderEntry>& header = prepared.header;

    if (entry.index < header.size() && header[entry.index].num != ref.num) {
        resolver.diagnostics->warning(pdf_warning_at(
            prepared.data_offset, PdfWarningKind::ObjectHeaderMismatch,
            core::format("ObjStm {} xref index {} maps to obj {} but expected obj {}", s, entry.index,
                         header[entry.index].num, ref.num)));
    }

    // Only the members numbered like the target are parsed, in header
    // order: the last that parses is the object, and the first that does
    // not fails the request. Siblings wait for their own requests, so no
    // member is parsed for an object nobody asked for.
    std::optional<PdfObject> target;
    const std::span<const std::uint8_t> all(prepared.data);
    auto numbered = std::equal_range(prepared.by_number.begin(), prepared.by_number.end(),
                                     std::pair<std::uint32_t, std::uint32_t>(ref.num, 0),
                                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto it = numbered.first; it != numbered.second; ++it) {
        // A member runs from its position to wherever its syntax ends; the
        // next member's position does not cut it short.
        PdfObjectParser parser = new_object_parser(all.subspan(header[it->second].position));
        ++resolver.objects_parsed;
        auto parsed = parser.parse_object();
        if (!parsed.ok()) {
            return std::move(parsed).error().with_context(
                core::format("parsing target object {} in ObjStm {}", ref.num, s));
        }
        target = std::move(parsed).value();
    }

    if (!target || ref.gen != 0) {
        return structure_error(core::format("object {} not found in ObjStm {} ({} objects parsed)",
                                            reference_text(ref), s, header.size()));
    }
    return std::move(*target);
}

// Where the object numbered `num` starts in the file, for telling which of
// two definitions came later; compressed objects count at their stream.
std::optional<std::uint64_t> file_position(const XrefMap& xref, std::uint32_t num) {
    const std::optional<XrefEntry> entry = xref.find(num);
    if (!entry)
        return std::nullopt;
    if (const auto* in_use = std::get_if<xref::InUse>(&entry->value))
        return in_use->offset;
    // One level only: a container is itself never compressed, and a map
    // that says otherwise must not send this round in circles.
    if (const auto* compressed = std::get_if<xref::Compressed>(&entry->value)) {
        const std::optional<XrefEntry> container = xref.find(compressed->stream);
        const auto* in_use = container ? std::get_if<xref::InUse>(&container->value) : nullptr;
        if (in_use)
            return in_use->offset;
    }
    return std::nullopt;
}

// An object's /Type stands near its start; looking no further keeps the
// test cheap on large objects.
bool names_type(std::span<const std::uint8_t> object, std::string_view type) {
    constexpr std::size_t window = 200;
    return window_names_type(
        std::string_view(reinterpret_cast<const char*>(object.data()), std::min(object.size(), window)), type);
}

}  // namespace

std::vector<std::uint32_t> index_repaired_object_streams(PdfResolver& resolver, std::span<const std::uint32_t> streams) {
    std::vector<std::uint32_t> pages;
    const std::unordered_set<std::uint32_t> containers(streams.begin(), streams.end());
    const bool needs_root = resolver.trailer.find("Root") == nullptr;
    std::optional<std::uint32_t> catalog;
    std::unordered_set<std::uint32_t> opened;
    for (std::uint32_t s : streams) {
        // A number the scan saw twice names one object, its later definition.
        if (!opened.insert(s).second)
            continue;
        const std::optional<std::uint64_t> stream_position = file_position(resolver.xref, s);
        const std::optional<XrefEntry> stream_entry = resolver.xref.find(s);
        if (!stream_position || !stream_entry || !std::holds_alternative<xref::InUse>(stream_entry->value))
            continue;
        auto container = resolve_object(resolver, ObjRef{s, 0});
        if (!container.ok()) {
            resolver.diagnostics->warning(pdf_warning_at(
                *stream_position, PdfWarningKind::MalformedXref,
                core::format("object stream {} found by the repair scan cannot be read: {}", s,
                             container.error().text())));
            continue;
        }
        auto prepared = prepare_stream(resolver, s, container.value());
        if (!prepared.ok()) {
            resolver.diagnostics->warning(pdf_warning_at(
                *stream_position, PdfWarningKind::MalformedXref,
                core::format("object stream {} found by the repair scan cannot be read: {}", s,
                             prepared.error().text())));
            continue;
        }
        const PreparedObjectStream& stream = prepared.value();
        for (std::size_t i = 0; i < stream.header.size(); ++i) {
            const std::uint32_t num = stream.header[i].num;
            // An object stream never holds a container, itself included.
            if (containers.contains(num))
                continue;
            // The later of two definitions is the newer one, as in the scan.
            std::optional<std::uint64_t> existing = file_position(resolver.xref, num);
            if (existing && *existing > *stream_position)
                continue;
            resolver.xref.insert_or_assign(num, xref::Compressed{s, std::uint32_t(i)});
            const std::uint64_t end = i + 1 < stream.header.size() ? stream.header[i + 1].position : stream.data.size();
            const std::uint64_t begin = stream.header[i].position;
            if (end <= begin)
                continue;
            const auto text = std::span<const std::uint8_t>(stream.data).subspan(begin, end - begin);
            if (needs_root && !catalog && names_type(text, "Catalog"))
                catalog = num;
            if (names_type(text, "Page"))
                pages.push_back(num);
        }
        resolver.object_streams.insert(std::move(prepared).value());
    }
    if (catalog)
        resolver.trailer.insert("Root", ObjRef{*catalog, 0});
    return pages;
}

core::Result<PdfObject, PdfError> resolve_compressed_object(PdfResolver& resolver, ObjRef ref,
                                                            xref::Compressed entry) {
    auto resolved = resolve_in_stream(resolver, ref, entry);
    // Objects are resolved by the hundred thousand: the context is written
    // only for the ones that fail.
    if (resolved.ok())
        return resolved;
    return add_result_context(std::move(resolved),
                              core::format("resolving {} from ObjStm {}", reference_text(ref), entry.stream));
}

}  // namespace zarn::pdf
