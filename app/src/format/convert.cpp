/*
 * Settles how the open options bear on a conversion: whether the page selection leaves anything to
 * convert, and which optional parts of the result are kept. convert_with_options runs the
 * selection test before the reader's converter and applies the part flags after it.
 */
#include "app/src/format/convert.h"

#include "core/src/document/page_assign.h"

#include <algorithm>

namespace zarn::app {

bool selection_includes_any(const core::OpenOptions& options, std::uint64_t count) {
    // Passes even for a count of 0, so an empty workbook opened without a selection still goes to
    // its converter.
    if (!options.pages)
        return true;
    // The selection is sorted, so its first index decides.
    const auto& pages = *options.pages;
    // The emptiness test must come first, since min_element of an empty range gives end(). With
    // count 3, {2, 7} passes on index 2 and {3, 4} fails.
    return !pages.empty() && count > 0 && *std::min_element(pages.begin(), pages.end()) < count;
}

core::PageFilter page_filter(const core::OpenOptions& options) { return core::PageFilter::of(options.pages); }

core::Document metadata_only_document(core::DocumentMetadata metadata) {
    core::Document document = core::new_document();
    document.metadata = std::move(metadata);
    return document;
}

void mark_single_page(core::Document& document, const core::OpenOptions& options) {
    if (!options.presentation || !selection_includes_any(options, 1))
        return;
    core::finish_page(document, 0, core::PageDef{});
}

void apply_part_flags(core::Document& document, const core::OpenOptions& options) {
    if (!options.presentation)
        document.presentation.reset();
    if (!options.relationships)
        document.relationships.reset();
    if (!options.interactions)
        document.interactions.reset();
}

}  // namespace zarn::app
