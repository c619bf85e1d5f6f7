// DocxParagraph: one paragraph (w:p) with its runs and the paragraph
// properties the reader keeps; the walk that reads it; and the reading of
// every paragraph of a header or footer part.
#pragma once

#include "containers/src/xml/reader.h"
#include "core/src/box.h"
#include "core/src/heap_optional.h"
#include "core/src/result.h"
#include "docx/src/parse_context.h"
#include "docx/src/run.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zarn::docx {

// A paragraph's place in a list: the w:numId as written (empty when only a
// w:ilvl was given) and the level (0 when only a w:numId was given).
struct DocxNumberingRef {
    std::string num_id;
    std::uint8_t ilvl = 0;
    bool operator==(const DocxNumberingRef&) const = default;
};

// A paragraph's spacing and indents, in points.
struct DocxParagraphSpacing {
    std::optional<double> before = {};
    std::optional<double> after = {};
    std::optional<double> indent_left = {};
    std::optional<double> indent_right = {};
    bool operator==(const DocxParagraphSpacing&) const = default;
};

struct DocxParagraph {
    // In document order, at most limits::max_paragraph_runs; a run with no
    // text, no note reference and no picture is not kept, a hidden one is.
    std::vector<DocxRun> runs;
    // The optional values are held behind a pointer each: most paragraphs
    // set none of them, and a body may hold a million paragraphs.
    core::HeapOptional<std::string> style_id = {};  // w:pStyle, a style id as written
    core::HeapOptional<DocxNumberingRef> numbering = {};
    core::HeapOptional<std::string> alignment = {};  // w:jc as written
    // Read through ->, which sees every value absent when none was set;
    // written through edit().
    core::LazyBox<DocxParagraphSpacing> spacing = {};
    std::optional<std::uint8_t> outline_level;
    // The comments it names (w:commentRangeStart, w:commentReference), in
    // order, an id repeated right after itself once; at most
    // limits::max_comments. Read through *, written through edit().
    core::LazyBox<std::vector<std::string>> comment_ids = {};
    bool operator==(const DocxParagraph&) const = default;
};

// Reads one paragraph; `reader` stands just after the w:p start tag and is
// left just after its end tag, or at the end of the input, which returns
// the paragraph read so far. Bookmark names are appended to `bookmarks`,
// at most limits::max_bookmarks in it (warning DocxMaxBookmarks once, when
// the list fills). The ids of the comments it names are kept apart from its
// runs. Runs inside w:del are dropped; those of w:ins, simple
// fields, content controls and the like are kept; of an
// mc:AlternateContent only the mc:Fallback branch is read. Runs past
// limits::max_paragraph_runs are skipped, with one ResourceLimit warning
// at the paragraph's end that counts them; warns DocxUnresolvedHyperlink for
// a w:hyperlink whose target is unknown. Fails only on malformed XML
// (context "parsing w:p", or the run's or the skip's own).
core::Result<DocxParagraph> parse_docx_paragraph(containers::XmlReader& reader, DocxParseContext& context,
                                                 std::vector<std::string>& bookmarks);

// The paragraphs inside an element whose start tag was just read, at any
// depth, appended to `paragraphs` until the element's end tag or the end of
// the input (true); false on malformed XML. A paragraph that fails to parse
// is left out. Comments and notes hold their text this way.
bool parse_docx_element_paragraphs(containers::XmlReader& reader, DocxParseContext& context,
                                   std::vector<std::string>& bookmarks, std::vector<DocxParagraph>& paragraphs);

// Adds a comment id to a paragraph's or cell's list unless it repeats the
// last one or the list holds limits::max_comments ids. The conversion
// anchors a comment at the first paragraph or cell naming it, so an id named
// twice does no harm.
void docx_add_comment_id(std::vector<std::string>& ids, std::string_view id);

// Every w:p of a header or footer part, at any depth, in document order, at
// most limits::max_ancillary_paragraphs (warning DocxMaxAncillaryParagraphs
// when another follows, and the rest of the part is not read). Their
// bookmarks are dropped. Fails on bytes that are not UTF-8 ("initializing
// XML parser"), malformed XML between paragraphs ("parsing XML part") and
// with the error of a paragraph.
core::Result<std::vector<DocxParagraph>> parse_docx_ancillary_paragraphs(std::span<const std::uint8_t> part,
                                                                         DocxParseContext& context);

}  // namespace zarn::docx
