// The inline parser: turns the text of a heading, paragraph or table cell
// into Markdown inlines (text runs, breaks, emphasis and strikethrough as
// flags, code spans, links and images inline and by reference, autolinks,
// backslash escapes and character references). One left-to-right scan over
// the bytes, then one emphasis pass; link texts and strikethrough contents
// are parsed by nested calls, at most 128 deep.
#pragma once

#include "markdown/src/document.h"
#include "markdown/src/inline/inline_scratch.h"
#include "markdown/src/references.h"
#include "markdown/src/warnings.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zarn::markdown {

// Parses `text` at nesting `depth` (0 for a block's text). Never fails.
// Unresolved "[text][label]" references warn "UnresolvedReferenceLink" into
// `warnings` when one is given; table cells and nested calls give none. The
// result holds no empty text without flags. `scratch`, when given, lends
// its buffers (a caller parsing many texts passes the same one each time).
std::vector<MarkdownInline> parse_markdown_inlines(std::string_view text, const LinkReferences& references,
                                                   std::uint32_t depth, WarningList* warnings,
                                                   InlineScratch* scratch = nullptr);

// Whether `line` holds no byte that starts an inline construct and no line
// end: parse_markdown_inlines makes of it one text run, or nothing when it is
// empty.
bool is_plain_line(std::string_view line);

// A link or image destination: trimmed, cut at the first space or tab (a
// title is dropped), without its leading '<' and trailing '>' characters.
std::string_view link_destination(std::string_view text);

}  // namespace zarn::markdown
