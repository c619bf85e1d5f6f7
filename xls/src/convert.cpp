/*
 * Builds one Document by walking the sheets in workbook order: each selected sheet is loaded,
 * turned into blocks at the end of `out.content`, and closed as a page over the blocks it added.
 * The first failure abandons the whole document.
 */
#include "xls/src/convert.h"

#include "xls/src/page.h"

#include "core/src/document/builders.h"
#include "core/src/document/page_assign.h"
#include "core/src/error.h"
#include "core/src/format.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace zarn::xls {

core::Result<core::Document> xls_to_document(const XlsDocument& document, std::size_t sheet_limit,
                                             const core::PageFilter& pages) {
    core::Document out = core::new_document();
    out.metadata = xls_metadata(document);
    const std::size_t count = std::min(document.sheets.size(), sheet_limit);
    // One budget of empty filler cells serves the whole workbook: each table takes its share by
    // reference, so wide early sheets can push later ones into a narrower layout.
    std::uint64_t filler_budget = xls_table_filler_budget(document.stream.size());
    for (std::size_t index = 0; index < count; ++index) {
        if (!pages.contains(index))
            continue;
        // Taken before the page break is pushed, so the break and the heading belong to this
        // sheet's page too.
        const std::size_t first = out.content.size();
        if (auto pushed = core::push_page_break(out); !pushed.ok())
            return core::Failure{std::move(pushed).error()};
        const std::string& name = document.sheets[index].name;
        if (auto pushed = core::push_sheet_heading(out, name); !pushed.ok())
            return core::Failure{std::move(pushed).error()};
        {
            auto view = xls_load_sheet(document, index);
            if (!view.ok())
                return core::error_with_source(core::format("opening sheet {}", index), std::move(view).error());
            // The sheet's cells are freed as its table is made.
            if (auto pushed = xls_push_sheet_table(std::move(view).value(), filler_budget, out); !pushed.ok())
                return core::Failure{std::move(pushed).error()};
        }
        core::PageDef page;
        page.index = index;
        page.name = name;
        core::finish_page(out, first, std::move(page));
    }
    return out;
}

}  // namespace zarn::xls
