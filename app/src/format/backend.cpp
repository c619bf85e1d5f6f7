/*
 * Holds what the format backends share: error contexts, the choice of diagnostics sink and the
 * index check of one-page formats.
 */
#include "app/src/format/backend.h"

#include "app/src/format/openers.h"
#include "core/src/format.h"

namespace zarn::app {

core::Error with_page_context(std::string message, core::Error inner) {
    return core::error_with_source(std::move(message), std::move(inner));
}

std::shared_ptr<core::DiagnosticsSink> options_sink(const core::OpenOptions& options) {
    if (options.diagnostics)
        return options.diagnostics;
    // The result is thus never null, and callers may dereference it unchecked, as the XLSX
    // conversion does.
    return std::make_shared<core::NullDiagnostics>();
}

core::Result<void> check_single_page(std::uint64_t index, core::Format format) {
    if (index == 0)
        return {};
    // Index 2 gives "opening page 2" over "page 2 out of range"; the inner error carries the
    // InvalidArgument kind.
    core::Error range(core::format("page {} out of range ({} has 1 logical page)", index, format_display_name(format)),
                      core::ErrorKind::InvalidArgument);
    return with_page_context(core::format("opening page {}", index), std::move(range));
}

}  // namespace zarn::app
