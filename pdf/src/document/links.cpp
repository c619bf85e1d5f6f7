/*
 * Turns a page's link annotations into pairs of rectangle and target text. page_links walks the
 * annotations, resolving those held by reference, and hands each link dictionary to add_link. The
 * text comes from link_target, which passes an action dictionary to action_target and a plain
 * destination to resolve_link_target. An empty optional from these means the link gives no record,
 * and the walk goes on. Warnings go to page.diagnostics, which must be set before page_links is
 * called.
 */
#include "pdf/src/document/links.h"

#include "core/src/format.h"
#include "pdf/src/document/annotation_entries.h"
#include "pdf/src/document/destinations.h"
#include "pdf/src/limits.h"
#include "pdf/src/object/text_string.h"
#include "pdf/src/resolve/typed_lookups.h"

namespace zarn::pdf {

namespace {

void link_warning(const PdfPage& page, PdfWarningKind kind, std::string message) {
    page.diagnostics->warning(
        PdfWarning{std::nullopt, std::nullopt, std::move(message), kind, core::WarningLevel::Warning});
}

// UTF-8 continuation bytes have the bits 10xxxxxx: 0xA9 masks to 0x80 and matches, the lead byte
// 0xC3 masks to 0xC0 and does not.
bool is_continuation_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The URI at most limits::max_uri_bytes long. The text is valid UTF-8, so
// backing off over continuation bytes ends the cut on a character boundary.
std::string capped_uri(const PdfPage& page, std::string uri) {
    if (uri.size() <= limits::max_uri_bytes)
        return uri;
    std::size_t length = limits::max_uri_bytes;
    // uri[length] is the first byte to be cut off, in range because the text is longer than the
    // limit. If a two-byte character sits at 65,535 and 65,536, the loop steps back once and the
    // whole character goes.
    while (length > 0 && is_continuation_byte(uri[length]))
        --length;
    // Formatted before the resize, while uri.size() is still the full length.
    link_warning(page, PdfWarningKind::ResourceLimit,
                 core::format("URI truncated from {} to {} bytes", uri.size(), length));
    uri.resize(length);
    return uri;
}

// /S and /URI are read as stored, so one of another type, a reference included, gives no target
// and no warning.
std::optional<std::string> action_target(const PdfPage& page, const PdfDictionary& action) {
    const PdfObject* kind = action.find("S");
    const auto* name = kind ? std::get_if<PdfName>(&kind->value) : nullptr;
    if (!name)
        return std::nullopt;
    if (name->bytes == "URI") {
        const PdfObject* uri = action.find("URI");
        const auto* string = uri ? std::get_if<PdfString>(&uri->value) : nullptr;
        if (!string)
            return std::nullopt;
        return capped_uri(page, decode_text_string(string->bytes));
    }
    if (name->bytes == "GoTo") {
        const PdfObject* destination = action.find("D");
        if (!destination)
            return std::nullopt;
        return resolve_link_target(page, *destination, 0);
    }
    return std::nullopt;
}

std::optional<std::string> link_target(const PdfPage& page, const PdfDictionary& link) {
    if (const PdfObject* action = link.find("A")) {
        if (const auto* direct = std::get_if<PdfDictionary>(&action->value))
            return action_target(page, *direct);
        const auto* ref = std::get_if<ObjRef>(&action->value);
        if (!ref || !page.resolver)
            return std::nullopt;
        // Holds the resolved object while action_target reads the dictionary inside it, so it has
        // to outlive that call.
        SharedObject held;
        auto resolved = resolve_dict_shared(*page.resolver, *ref, held);
        if (!resolved.ok()) {
            link_warning(page, PdfWarningKind::InvalidState,
                         core::format("failed to resolve link action {}: {}", reference_text(*ref),
                                      resolved.error().text()));
            return std::nullopt;
        }
        return action_target(page, *resolved.value());
    }
    if (const PdfObject* destination = link.find("Dest"))
        return resolve_link_target(page, *destination, 0);
    return std::nullopt;
}

void add_link(const PdfPage& page, const PdfDictionary& link, std::vector<PdfLink>& links) {
    std::optional<std::string> target = link_target(page, link);
    // Tests for presence, not for text: an empty URI still makes a record, as does a link without
    // a usable rectangle.
    if (target)
        links.push_back(PdfLink{annotation_rect(link), std::move(*target)});
}

}  // namespace

std::vector<PdfLink> page_links(PdfPage& page) {
    std::vector<PdfLink> links;
    std::size_t examined = 0;
    for (const PdfObject& element : page_annots(page)) {
        const auto* ref = std::get_if<ObjRef>(&element.value);
        const auto* direct = std::get_if<PdfDictionary>(&element.value);
        // Other direct annotations are dropped before the count, so that a
        // page full of widgets does not hide its links.
        if (!ref && !(direct && has_subtype(*direct, "Link")))
            continue;
        // Checked before counting, so exactly 500 candidates pass without a warning and the 501st
        // ends the walk.
        if (examined == limits::max_page_annotations) {
            annotation_warning(page, core::format("link annotation limit ({}) reached, skipping remaining",
                                                  limits::max_page_annotations));
            break;
        }
        ++examined;
        if (direct) {
            add_link(page, *direct, links);
            continue;
        }
        if (!page.resolver)
            continue;
        // Shared, not copied: every annotation of the page is read here,
        // and again for the page's annotation records.
        SharedObject held;
        auto resolved = resolve_dict_shared(*page.resolver, *ref, held);
        if (!resolved.ok()) {
            link_warning(page, PdfWarningKind::InvalidState,
                         core::format("failed to resolve annotation {}: {}", reference_text(*ref),
                                      resolved.error().text()));
            continue;
        }
        // A reference's subtype is unknown until it is resolved, so other annotations held by
        // reference are dropped only here, having used up part of the limit.
        if (has_subtype(*resolved.value(), "Link"))
            add_link(page, *resolved.value(), links);
    }
    return links;
}

}  // namespace zarn::pdf
