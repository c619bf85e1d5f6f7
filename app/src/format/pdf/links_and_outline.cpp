/*
 * Copies a PDF's link targets and outline titles into the relationships of the converted document.
 * Links are taken one page at a time and checked against the caller's set of targets already met,
 * while the outline is walked as a tree from its top list. Both stop quietly at a limit instead of
 * reporting an error.
 */
#include "app/src/format/pdf/links_and_outline.h"

#include "core/src/limits.h"
#include "pdf/src/document/links.h"
#include "pdf/src/limits.h"

namespace zarn::app {

void append_page_links(pdf::PdfPage& page, core::Document& document, core::SeenUrls& seen) {
    std::vector<pdf::PdfLink> links = pdf::page_links(page);
    if (links.empty())
        return;
    core::Relationships& relationships = core::relationships_mut(document);
    for (pdf::PdfLink& link : links) {
        if (link.target.empty() || seen.contains(link.target))
            continue;
        // The set must get the target before the push below moves the string out of the link.
        seen.insert(link.target);
        if (relationships.hyperlinks.size() >= core::limits::max_relationship_entries)
            return;
        relationships.hyperlinks.push_back(std::move(link.target));
    }
}

void walk_outline(const std::vector<pdf::OutlineItem>& items, core::Relationships& relationships,
                  std::uint32_t depth) {
    if (depth >= pdf::limits::max_outline_depth || items.empty())
        return;
    for (const pdf::OutlineItem& item : items) {
        // An item with an empty title adds no bookmark, but its children are still walked.
        if (!item.title.empty() &&
            core::insert_bookmark(relationships, item.title, core::Anchor{core::PositionalAnchor{}}) ==
                core::InsertOutcome::Full)
            return;
        walk_outline(item.children, relationships, depth + 1);
    }
}

void append_outline(const std::vector<pdf::OutlineItem>& items, core::Document& document) {
    if (items.empty())
        return;
    walk_outline(items, core::relationships_mut(document), 0);
}

}  // namespace zarn::app
