/*
 * Gathers the decoded content of a page as a list of shared byte buffers and joins them on
 * request. load_page_contents resolves /Contents once and then either decodes a single stream or
 * passes the array to array_contents, which skips bad elements with a warning. The size limit in
 * array_contents counts separators exactly as joined_page_contents writes them, so the two must
 * change together.
 */
#include "pdf/src/content/content_streams.h"

#include "pdf/src/object/diagnostics.h"
#include "pdf/src/resolve/decoded_content_cache.h"
#include "pdf/src/resolve/typed_lookups.h"

#include "core/src/format.h"

#include <utility>
#include <variant>
#include <vector>

namespace zarn::pdf {

namespace {

void page_warning(PdfResolver& resolver, std::optional<std::uint64_t> page_index, PdfWarningKind kind,
                  std::string message) {
    // The resolver must carry a diagnostics sink; the pointer is used without a test.
    resolver.diagnostics->warning(
        PdfWarning{std::nullopt, page_index, std::move(message), kind, core::WarningLevel::Warning});
}

void append_bytes(std::string& out, const std::vector<std::uint8_t>& bytes) {
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

PageContents array_contents(PdfResolver& resolver, const std::vector<PdfObject>& elements,
                            std::optional<std::uint64_t> page_index) {
    const std::uint64_t limit = resolver.limits.max_decompressed_size;
    PageContents contents;
    std::uint64_t total = 0;  // never passes the limit
    for (std::size_t index = 0; index < elements.size(); ++index) {
        const auto* ref = std::get_if<ObjRef>(&elements[index].value);
        if (!ref) {
            page_warning(resolver, page_index, PdfWarningKind::InvalidState,
                         core::format("/Contents array element {} is {} (expected reference), skipping", index,
                                      object_type_name(elements[index])));
            continue;
        }
        auto stream = resolve_stream(resolver, *ref);
        if (!stream.ok()) {
            page_warning(resolver, page_index, PdfWarningKind::DecodeError,
                         core::format("failed to resolve content stream {}: {}", reference_text(*ref),
                                      stream.error().text()));
            continue;
        }
        auto data = decode_content_stream(resolver, stream.value(), *ref);
        if (!data.ok()) {
            page_warning(resolver, page_index, PdfWarningKind::DecodeError,
                         core::format("failed to decode content stream {}: {}", reference_text(*ref),
                                      data.error().text()));
            continue;
        }
        const std::uint64_t size = data.value()->size();
        // Parts that are empty at the start leave the total at 0 and so cost no separator.
        const std::uint64_t separator = total == 0 ? 0 : 1;
        const std::uint64_t room = limit - total;
        // Comparing against the room left avoids a sum that could overflow, and `size > room` must
        // be tested first so that `room - size` cannot wrap. With a limit of 10 and 6 bytes held,
        // a part of 3 fits with its separator, while one of 4 ends the loop.
        if (size > room || separator > room - size) {
            page_warning(resolver, page_index, PdfWarningKind::ResourceLimit,
                         core::format("page content exceeds {} bytes, ignoring the rest of /Contents", limit));
            break;
        }
        total += separator + size;
        contents.parts.push_back(std::move(data).value());
    }
    return contents;
}

}  // namespace

bool PageContents::empty() const {
    // Relies on each part being a non-null pointer, as the loaders here store only successful
    // results.
    for (const SharedBytes& part : parts)
        if (!part->empty())
            return false;
    return true;
}

std::string joined_page_contents(std::span<const SharedBytes> parts) {
    // One extra byte per part is slightly more than needed, so the appends below do not
    // reallocate.
    std::uint64_t total = 0;
    for (const SharedBytes& part : parts)
        total += part->size() + 1;
    std::string joined;
    joined.reserve(total);
    for (const SharedBytes& part : parts) {
        // Tests the text so far, not the part's position: empty leading parts add no space, but an
        // empty part after content still does.
        if (!joined.empty())
            joined += ' ';
        append_bytes(joined, *part);
    }
    return joined;
}

core::Result<PageContents, PdfError> load_page_contents(PdfResolver& resolver, const PdfDictionary& page,
                                                       std::optional<std::uint64_t> page_index) {
    const PdfObject* contents = page.find("Contents");
    if (!contents)
        return PageContents{};

    std::optional<ObjRef> contents_ref;
    // Owns the resolved object that `value` points to, so it must live until the end of the
    // function.
    PdfObject resolved;
    const PdfObject* value = contents;
    if (const auto* ref = std::get_if<ObjRef>(&contents->value)) {
        auto object = resolve_object(resolver, *ref);
        if (!object.ok())
            return std::move(object).error().with_context("resolving page /Contents");
        resolved = std::move(object).value();
        value = &resolved;
        contents_ref = *ref;
    }

    if (const auto* array = std::get_if<PdfArray>(&value->value))
        return array_contents(resolver, array->items, page_index);

    if (const auto* stream = std::get_if<PdfStream>(&value->value)) {
        // The reference is passed along only if /Contents was one; a stream found directly has
        // none to give.
        auto data = decode_content_stream(resolver, *stream, contents_ref);
        if (!data.ok())
            return std::move(data).error().with_context("decoding page /Contents stream");
        PageContents single;
        single.parts.push_back(std::move(data).value());
        return single;
    }

    page_warning(resolver, page_index, PdfWarningKind::InvalidState,
                 core::format("/Contents is {} (expected stream or array), page will have no text",
                              object_type_name(*value)));
    return PageContents{};
}

}  // namespace zarn::pdf
