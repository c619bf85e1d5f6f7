// The conversion of an opened Word 97-2003 document into the shared
// document model: body paragraphs (headings by their outline level or
// style, list paragraphs as nested lists) with the body's tables where they
// stand, then the text boxes, footnotes, endnotes and headers and footers
// as sections. Everything comes from the lists read at open.
#pragma once

#include "core/src/document/document.h"
#include "core/src/result.h"
#include "doc/src/open.h"
#include "doc/src/run_index.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zarn::doc {

// The heading level of a body paragraph, from the first paragraph run
// overlapping it: the run's own outline level 0-8 gives that level plus one
// (capped at 6), 9 (body text) none; without one the paragraph style
// decides through doc_style_heading_level. When the file has no style
// sheet, styles 1 to 9 are the built-in headings, capped at 6. None without
// a run.
std::optional<std::uint8_t> doc_heading_level(const ParaRunIndex& runs, const DocStyleSheet& styles,
                                              const DocParagraph& paragraph);

// Where a body paragraph stands in a list: its list override and level
// (its own, else its style's) looked up in the list tables. None for a
// paragraph outside lists or without a run.
struct DocListItemPlace {
    std::uint16_t list_format = 0;
    std::uint8_t level = 0;
    DocListPlace place;
};
std::optional<DocListItemPlace> doc_list_item_place(const ParaRunIndex& runs, const DocStyleSheet& styles,
                                                    const DocListTables& lists, const DocParagraph& paragraph);

// What the text of a paragraph is turned into inlines with.
struct InlineSources {
    CharRunList character_runs;  // disjoint and sorted, as doc_open leaves them
    std::span<const std::string> fonts;
    std::span<const DocLink> links;               // disjoint and sorted
    // Off for a document whose presentation layer is dropped: the sizes and
    // font names are then never stored.
    bool text_styling = true;
};

// The paragraph's text as inlines, one per stretch a character run covers
// (bold and italic from the run; its size and font name in the text_styling
// overlay), and plain inlines for text no run covers. The stretches a link
// shows are gathered into one link inline per link, whose URL joins the
// document's hyperlinks once (`seen_urls`).
core::Result<std::vector<core::Inline>> doc_paragraph_inlines(core::Document& document, const DocParagraph& paragraph,
                                                              const InlineSources& sources,
                                                              core::SeenUrls& seen_urls);

// One paragraph block per paragraph with text; never headings or lists.
core::Result<std::vector<core::Block>> doc_story_blocks(core::Document& document,
                                                        std::span<const DocParagraph> paragraphs,
                                                        const InlineSources& sources, core::SeenUrls& seen_urls);

// What the conversion leaves out.
struct DocConversion {
    bool text_styling = true;  // see InlineSources
};

// The conversion a step at a time, so that a writer can take the blocks
// of each step and drop them before the next: the header section, then
// the body a stretch of paragraphs at a time (each table before the
// paragraph that follows it), then one step per side section (text boxes,
// footnotes, endnotes, headers and footers together), then the footer
// section. Converted paragraphs and stories are let go as they go. A list
// still open at the end of a stretch joins the content only once a later
// step closes it. The steps together give the blocks, node identifiers and
// everything else of doc_to_document.
class DocStretchConverter {
public:
    explicit DocStretchConverter(DocDocument document, DocConversion conversion = {});
    // The same over a document whose body is walked (doc_open_text), a
    // stretch of at least the paragraphs asked for at a time: the steps give
    // the blocks of converting doc_read_body's document.
    explicit DocStretchConverter(DocTextDocument document, DocConversion conversion = {});
    ~DocStretchConverter();
    DocStretchConverter(const DocStretchConverter&) = delete;
    DocStretchConverter& operator=(const DocStretchConverter&) = delete;

    // Appends the next step's blocks to document().content, converting at
    // most `paragraphs` body paragraphs; false, with nothing added, once
    // every step is done. Fails as doc_to_document does.
    core::Result<bool> next(std::size_t paragraphs);
    // The document the steps build, whose content the caller may take away
    // between steps.
    core::Document& document();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// A number of node identifiers the conversion of `document`, as doc_open
// leaves it (its character runs cutting the text into at most
// max_formatting_slices slices), never goes past, found without
// converting: when it is within core::limits, the conversion cannot fail.
std::uint64_t doc_node_id_bound(const DocDocument& document);

// The whole document; fails only when node identifiers run out. The
// paragraphs' texts are let go as they are converted, so the document's
// text is held about once rather than twice.
core::Result<core::Document> doc_to_document(DocDocument document, DocConversion conversion = {});

}  // namespace zarn::doc
