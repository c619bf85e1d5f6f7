#include "pdf/src/document/open_document.h"

#include "pdf/src/parse/document_parser.h"
#include "pdf/src/object/typed_lookups.h"
#include "pdf/src/crypt/security_handler.h"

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

core::Result<void, PdfError> install_security_handler(PdfResolver& resolver, const PdfOpenOptions& options) {
    ZARN_TRY_ASSIGN(std::optional<PdfDictionary> encrypt, dict_get_dict(resolver, resolver.trailer, "Encrypt"));
    std::optional<ObjRef> encrypt_ref;
    if (const auto* ref = std::get_if<ObjRef>(&resolver.trailer.find("Encrypt")->value))
        encrypt_ref = *ref;
    ZARN_TRY_ASSIGN(std::string first_id, first_file_identifier(resolver.trailer));
    auto handler = setup_security_handler(*encrypt, first_id, options.password, encrypt_ref, resolver.diagnostics);
    if (!handler.ok())
        return std::move(handler).error().with_context("setting up encryption");
    set_security_handler(resolver, std::make_shared<const SecurityHandler>(std::move(handler).value()));
    return {};
}

}  // namespace

core::Result<PdfDocument, PdfError> open_pdf_document(std::vector<std::uint8_t> bytes, PdfOpenOptions options) {
    std::shared_ptr<PdfDiagnosticsSink> sink = options.diagnostics ? options.diagnostics : null_pdf_diagnostics();

    auto structure = parse_document_structure(std::span<const std::uint8_t>(bytes), sink);
    if (!structure.ok())
        return std::move(structure).error().with_context("parsing document structure");

    auto resolver = std::make_unique<PdfResolver>(new_resolver(std::move(bytes), std::move(structure).value(), sink));
    resolver->limits = StreamLimits{options.max_decompressed_size, options.max_decompression_ratio,
                                    options.ratio_check_threshold};

    const bool encrypted = resolver->trailer.find("Encrypt") != nullptr;
    if (encrypted)
        ZARN_TRY(install_security_handler(*resolver, options));

    return PdfDocument{std::move(resolver), encrypted, std::move(sink)};
}

core::Error convert_pdf_error(PdfError error) { return to_core_error(std::move(error)); }

}  // namespace zarn::pdf
