#include "pdf/src/document/open_document.h"

#include "pdf/src/crypt/security_handler.h"
#include "pdf/src/document/document_info.h"
#include "pdf/src/document/page_tree.h"
#include "pdf/src/document/structure_tree.h"
#include "pdf/src/parse/document_parser.h"
#include "pdf/src/resolve/typed_lookups.h"

#include <span>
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

}  // namespace

core::Result<PdfDocument, PdfError> open_pdf_document(std::vector<std::uint8_t> bytes, PdfOpenOptions options) {
    std::shared_ptr<PdfDiagnosticsSink> sink = options.diagnostics ? options.diagnostics : null_pdf_diagnostics();
    bytes.shrink_to_fit();

    auto structure = parse_document_structure(std::span<const std::uint8_t>(bytes), sink);
    if (!structure.ok())
        return std::move(structure).error().with_context("parsing document structure");

    auto resolver = std::make_unique<PdfResolver>(new_resolver(std::move(bytes), std::move(structure).value(), sink));
    resolver->limits = StreamLimits{options.max_decompressed_size, options.max_decompression_ratio,
                                    options.ratio_check_threshold};

    // The object layer always yields a trailer; one without a single entry
    // is what a file without any trailer leaves behind. Such a file is not
    // treated as encrypted, whatever password was given.
    if (resolver->trailer.entries.empty())
        return PdfError::structure(std::nullopt, "no trailer in document");
    ZARN_TRY_ASSIGN(bool encrypted, install_security_handler(*resolver, options, *sink));

    ZARN_TRY_ASSIGN(ObjRef pages_root, page_tree_root(*resolver));
    std::vector<ObjRef> pages;
    VisitedNodes visited;
    ZARN_TRY(flatten_page_tree(*resolver, *sink, pages_root, pages, visited, 0));

    PdfDocument document;
    // The catalog resolved once already; a failure now only leaves the
    // document without structure.
    const PdfObject* root = resolver->trailer.find("Root");
    if (const auto* root_ref = root ? std::get_if<ObjRef>(&root->value) : nullptr) {
        if (auto catalog = resolve_dict(*resolver, *root_ref); catalog.ok())
            document.structure_tree = build_structure_tree(*resolver, catalog.value());
    }
    document.alt_text_index = index_structure_tree(document.structure_tree, *sink);
    document.metadata = read_document_info(*resolver, pages.size());
    document.pages = std::move(pages);
    document.resolver = std::move(resolver);
    document.diagnostics = std::move(sink);
    document.is_encrypted = encrypted;
    return document;
}

core::Error convert_pdf_error(PdfError error) { return to_core_error(std::move(error)); }

}  // namespace zarn::pdf
