#include "app/src/format/extract.h"

#include "app/src/format/normalize.h"
#include "core/src/format.h"

namespace zarn::app {

namespace {

// The collector ends its list with a WarningLimitReached marker when it hit
// its cap; in the document that marker says how the list was cut.
void rewrite_limit_marker(std::vector<core::Warning>& warnings, const std::optional<std::uint64_t>& cap) {
    if (warnings.empty() || warnings.back().kind.code != core::WarningKindCode::WarningLimitReached)
        return;
    core::Warning& marker = warnings.back();
    marker.kind = core::WarningKind::warnings_truncated(cap ? 1 : 0);
    std::string cap_text = cap ? core::format("Some({})", *cap) : std::string("None");
    marker.message = core::format("diagnostics collector cap reached; further warnings suppressed (cap={})", cap_text);
}

}  // namespace

core::Result<core::Document> extract_document(OpenedDocument opened) {
    bool encrypted = opened.backend->is_encrypted();
    std::unique_ptr<FormatBackend> backend = std::move(opened.backend);
    ZARN_TRY_ASSIGN(core::Document document, std::move(*backend).into_document(opened.options));
    backend.reset();

    normalize_text_fields(document);

    std::vector<core::Warning> warnings;
    if (opened.collector)
        warnings = opened.collector->take_warnings();
    rewrite_limit_marker(warnings, opened.options.max_warnings);
    document.warnings = std::move(warnings);
    document.encrypted = encrypted;
    return document;
}

core::Result<core::Document> open_document_default(const std::string& path) {
    ZARN_TRY_ASSIGN(OpenedDocument opened, open_document(path, core::default_open_options()));
    return extract_document(std::move(opened));
}

}  // namespace zarn::app
