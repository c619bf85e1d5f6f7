/*
 * Maps page numbers to stretches of the content by counting page breaks from the front on each
 * call, with nothing cached. All the functions take the leading empty pages from the same place,
 * so their page numbers agree.
 */
#include "app/src/hooks/content_pages.h"

#include <variant>

namespace zarn::app {

namespace {

bool is_page_break(const core::Block& block) {
    return std::holds_alternative<core::PageBreakBlock>(block.value);
}

}  // namespace

std::uint64_t leading_empty_pages(const core::Document& document) {
    // The empty check also guards the front() call below.
    if (document.content.empty() || !document.presentation)
        return 0;
    const std::uint64_t* page = document.presentation->page_assignments.get(core::block_id(document.content.front()));
    return page ? *page : 0;
}

std::uint64_t content_page_count(const core::Document& document) {
    // A first block assigned to page 2 and one page break give 1 + 2 + 1 = 4 pages; a document
    // without blocks has one.
    std::uint64_t pages = 1 + leading_empty_pages(document);
    for (const core::Block& block : document.content)
        pages += is_page_break(block) ? 1 : 0;
    return pages;
}

std::span<const core::Block> page_blocks(const core::Document& document, std::uint64_t page) {
    const std::uint64_t leading = leading_empty_pages(document);
    if (page < leading)
        return {};
    // From here the page counts from the first block: with two leading pages, page 3 becomes 1.
    page -= leading;
    std::span<const core::Block> content = document.content;
    std::size_t start = 0;
    std::uint64_t current = 0;
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (!is_page_break(content[i]))
            continue;
        // The break at i closes the page, whose blocks run from start up to i. Two adjacent breaks
        // give an empty page.
        if (current == page)
            return content.subspan(start, i - start);
        ++current;
        start = i + 1;
    }
    // The last page has no closing break, so it takes the rest.
    if (current == page)
        return content.subspan(start);
    return {};
}

std::size_t page_insertion_point(const core::Document& document, std::uint64_t page) {
    const std::uint64_t leading = leading_empty_pages(document);
    if (page < leading)
        return 0;
    page -= leading;
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < document.content.size(); ++i) {
        if (!is_page_break(document.content[i]))
            continue;
        // Inserting at the break pushes it back, which keeps the new blocks on this page but makes
        // positions found earlier for later pages stale.
        if (seen == page)
            return i;
        ++seen;
    }
    return document.content.size();
}

}  // namespace zarn::app
