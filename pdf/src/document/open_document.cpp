#include "pdf/src/document/open_document.h"

#include "core/src/format.h"
#include "pdf/src/crypt/security_handler.h"
#include "pdf/src/document/document_info.h"
#include "pdf/src/document/page_descent.h"
#include "pdf/src/document/page_tree.h"
#include "pdf/src/document/structure_tree.h"
#include "pdf/src/limits.h"
#include "pdf/src/parse/document_parser.h"
#include "pdf/src/resolve/object_stream.h"
#include "pdf/src/resolve/typed_lookups.h"

#include <algorithm>
#include <span>
#include <tuple>
#include <utility>

namespace zarn::pdf {

namespace {

// The first /ID string, which keys the encryption of the whole file.
core::Result<std::string, PdfError> first_file_identifier(const PdfDictionary& trailer) {
    const PdfObject* id = trailer.find("ID");
    const auto* array = id ? std::get_if<PdfArray>(&id->value) : nullptr;
    const auto* first = array && !array->items.empty() ? std::get_if<PdfString>(&array->items.front().value) : nullptr;
    if (!first)
        return PdfError::encryption({MissingField{"ID (file identifier required for encrypted documents)"}});
    return first->bytes;
}

// Installs the security handler when the trailer names /Encrypt; answers
// whether it did.
core::Result<bool, PdfError> install_security_handler(PdfResolver& resolver, const PdfOpenOptions& options,
                                                      PdfDiagnosticsSink& sink) {
    const PdfObject* entry = resolver.trailer.find("Encrypt");
    if (!entry) {
        if (options.password)
            sink.warning(PdfWarning{std::nullopt, std::nullopt, "password provided but document is not encrypted",
                                    PdfWarningKind::EncryptedDocument, core::WarningLevel::Warning});
        return false;
    }
    PdfDictionary encrypt;
    std::optional<ObjRef> encrypt_ref;
    if (const auto* dict = std::get_if<PdfDictionary>(&entry->value)) {
        encrypt = *dict;
    } else if (const auto* ref = std::get_if<ObjRef>(&entry->value)) {
        auto resolved = resolve_dict(resolver, *ref);
        if (!resolved.ok())
            return std::move(resolved).error().with_context("resolving /Encrypt dictionary");
        encrypt = std::move(resolved).value();
        encrypt_ref = *ref;
    } else {
        return PdfError::structure(std::nullopt, "/Encrypt entry is not a dictionary or reference");
    }
    ZARN_TRY_ASSIGN(std::string first_id, first_file_identifier(resolver.trailer));
    auto handler = setup_security_handler(encrypt, first_id, options.password, encrypt_ref, resolver.diagnostics);
    if (!handler.ok())
        return std::move(handler).error().with_context("setting up encryption");
    set_security_handler(resolver, std::make_shared<const SecurityHandler>(std::move(handler).value()));
    return true;
}

// The /Pages reference of the catalog that the trailer's /Root names.
core::Result<ObjRef, PdfError> page_tree_root(PdfResolver& resolver) {
    const PdfObject* root = resolver.trailer.find("Root");
    const auto* root_ref = root ? std::get_if<ObjRef>(&root->value) : nullptr;
    if (!root_ref)
        return PdfError::structure(std::nullopt, "trailer has no /Root");
    auto catalog = resolve_dict(resolver, *root_ref);
    if (!catalog.ok())
        return std::move(catalog).error().with_context("resolving document catalog");
    const PdfObject* pages = catalog.value().find("Pages");
    const auto* pages_ref = pages ? std::get_if<ObjRef>(&pages->value) : nullptr;
    if (!pages_ref)
        return PdfError::structure(std::nullopt, "catalog has no /Pages");
    return *pages_ref;
}

// The objects of `candidates` that resolve to page dictionaries, each once,
// in the order they stand in the file: by offset, and within an object
// stream by position.
std::vector<ObjRef> scanned_page_list(PdfResolver& resolver, const std::vector<std::uint32_t>& candidates) {
    struct Placed {
        std::uint64_t offset;
        std::uint32_t index;
        std::uint32_t num;
        bool operator<(const Placed& other) const {
            return std::tie(offset, index, num) < std::tie(other.offset, other.index, other.num);
        }
    };
    std::vector<Placed> placed;
    for (std::uint32_t num : candidates) {
        const std::optional<XrefEntry> entry = resolver.xref.find(num);
        if (!entry)
            continue;
        if (const auto* in_use = std::get_if<xref::InUse>(&entry->value)) {
            placed.push_back({in_use->offset, 0, num});
        } else if (const auto* compressed = std::get_if<xref::Compressed>(&entry->value)) {
            const std::optional<XrefEntry> stream = resolver.xref.find(compressed->stream);
            const auto* at = stream ? std::get_if<xref::InUse>(&stream->value) : nullptr;
            if (at)
                placed.push_back({at->offset, compressed->index + 1, num});
        }
    }
    std::sort(placed.begin(), placed.end());
    std::vector<ObjRef> pages;
    for (std::size_t i = 0; i < placed.size() && pages.size() < limits::max_document_pages; ++i) {
        if (i > 0 && placed[i].num == placed[i - 1].num)
            continue;
        const ObjRef ref{placed[i].num, 0};
        auto dict = resolve_dict(resolver, ref);
        if (!dict.ok())
            continue;
        const PdfObject* type = dict.value().find("Type");
        const auto* name = type ? std::get_if<PdfName>(&type->value) : nullptr;
        if (name && name->bytes == "Page")
            pages.push_back(ref);
    }
    return pages;
}

}  // namespace

core::Result<PdfDocument, PdfError> open_pdf_document(std::vector<std::uint8_t> bytes, PdfOpenOptions options) {
    std::shared_ptr<PdfDiagnosticsSink> sink = options.diagnostics ? options.diagnostics : null_pdf_diagnostics();
    // A file read at its known size has one byte of room past it, kept to
    // see its end; only a buffer grown by doubling (a pipe) has slack worth
    // the copy that giving it back costs.
    if (bytes.capacity() - bytes.size() > bytes.size() / 8)
        bytes.shrink_to_fit();

    auto structure = parse_document_structure(std::span<const std::uint8_t>(bytes), sink);
    if (!structure.ok())
        return std::move(structure).error().with_context("parsing document structure");

    std::vector<std::uint32_t> repaired_object_streams = std::move(structure.value().repaired_object_streams);
    std::vector<std::uint32_t> scanned_pages = std::move(structure.value().repaired_pages);
    const bool repaired = structure.value().repaired;
    auto resolver = std::make_unique<PdfResolver>(new_resolver(std::move(bytes), std::move(structure).value(), sink));
    // The scan that rebuilt the map is the one the resolver would make on a
    // bad offset; it is not made twice.
    if (repaired)
        resolver->scanned_objects = resolver->xref;
    resolver->limits = StreamLimits{options.max_decompressed_size, options.max_decompression_ratio,
                                    options.ratio_check_threshold};
    // The repair scan sees only the objects in the file body; those packed
    // in object streams, often the catalog among them, need the streams
    // decoded.
    if (!repaired_object_streams.empty()) {
        std::vector<std::uint32_t> packed = index_repaired_object_streams(*resolver, repaired_object_streams);
        scanned_pages.insert(scanned_pages.end(), packed.begin(), packed.end());
    }

    // The object layer always yields a trailer; one without a single entry
    // is what a file without any trailer leaves behind. Such a file is not
    // treated as encrypted, whatever password was given.
    if (resolver->trailer.entries.empty())
        return PdfError::structure(std::nullopt, "no trailer in document");
    ZARN_TRY_ASSIGN(bool encrypted, install_security_handler(*resolver, options, *sink));

    std::vector<ObjRef> pages;
    auto pages_root = page_tree_root(*resolver);
    // A repaired file's tree is too likely damaged to be taken on trust.
    std::optional<DescendedPages> descended;
    if (pages_root.ok() && !repaired && options.pages)
        descended = descend_page_tree(*resolver, pages_root.value(), *options.pages);
    core::Result<void, PdfError> walked = pages_root.ok() ? core::Result<void, PdfError>{} : pages_root.error();
    if (pages_root.ok() && !descended) {
        VisitedNodes visited;
        walked = flatten_page_tree(*resolver, *sink, pages_root.value(), pages, visited, 0);
    }
    // A file cut short often loses its catalog or page tree, which writers
    // put last, while the pages before the cut are whole.
    if (pages.empty() && !descended && !scanned_pages.empty()) {
        pages = scanned_page_list(*resolver, scanned_pages);
        if (!pages.empty())
            sink->warning(PdfWarning{
                std::nullopt, std::nullopt,
                core::format("page tree unusable ({}), using the {} page objects found by scanning the file",
                             walked.ok() ? std::string("no pages") : walked.error().text(), pages.size()),
                PdfWarningKind::InvalidPageTree, core::WarningLevel::Warning});
    }
    if (pages.empty() && !walked.ok())
        return std::move(walked).error();

    PdfDocument document;
    // The catalog resolved once already; a failure now only leaves the
    // document without structure.
    const PdfObject* root = resolver->trailer.find("Root");
    if (const auto* root_ref = root ? std::get_if<ObjRef>(&root->value) : nullptr) {
        if (auto catalog = resolve_dict(*resolver, *root_ref); catalog.ok())
            document.structure_tree = build_structure_tree(*resolver, catalog.value());
    }
    document.alt_text_index = index_structure_tree(document.structure_tree, *sink);
    document.metadata = read_document_info(*resolver, descended ? descended->count : pages.size());
    // Grown by doubling, the list would hold up to as much room again as the
    // pages need for as long as the document is open.
    pages.shrink_to_fit();
    document.pages = std::move(pages);
    document.descended_pages = std::move(descended);
    document.resolver = std::move(resolver);
    document.diagnostics = std::move(sink);
    document.is_encrypted = encrypted;
    return document;
}

core::Error convert_pdf_error(PdfError error) { return to_core_error(std::move(error)); }

}  // namespace zarn::pdf
