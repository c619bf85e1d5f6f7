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

core::Result<void> check_has_selected_pages(const FormatBackend& backend, const core::OpenOptions& options) {
    return check_has_selected_pages(backend.format(), backend.page_count(), options);
}

core::Result<void> check_has_selected_pages(core::Format format, std::uint64_t count,
                                            const core::OpenOptions& options) {
    // A PDF whose page tree gave nothing (a file cut short, a tree that
    // could not be read) has no text to give: empty output would pass for
    // success.
    if (count == 0 && format == core::Format::Pdf)
        return core::Error("no pages found in the document");
    // The selection is sorted, so it names no existing page exactly when its
    // first page lies past the end.
    if (options.pages && !options.pages->empty() && options.pages->front() >= count)
        return core::Error(core::format("page {} out of range: the document has {} pages",
                                        options.pages->front() + 1, count),
                           core::ErrorKind::InvalidArgument);
    return {};
}

core::Result<core::Document> extract_document(OpenedDocument opened) {
    ZARN_TRY(check_has_selected_pages(*opened.backend, opened.options));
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
