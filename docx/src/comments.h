// Comments: the comments part the main part names, read into comments of
// paragraphs with their author and date. The text they annotate names them
// by id (w:commentRangeStart, w:commentReference); they are no part of it.
#pragma once

#include "containers/src/opc/package.h"
#include "core/src/diagnostics.h"
#include "docx/src/paragraph.h"
#include "docx/src/parse_context.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::docx {

struct DocxComment {
    std::string id;  // w:id as written, "0" when absent
    std::optional<std::string> author;  // w:author
    std::optional<std::string> date;    // w:date, as written
    std::vector<DocxParagraph> paragraphs;
    bool operator==(const DocxComment&) const = default;
};

// The comments of the first comments part of the main part's relationships;
// empty without one. A part that cannot be read gives the warning
// DocxMissingComments. Never fails.
std::vector<DocxComment> parse_docx_comment_part(const containers::OpcPackage& package, std::string_view main_part,
                                                 core::DiagnosticsSink& sink, const DocxStyleMap* styles = nullptr);

// Every w:comment of the part at any depth, in order, with the paragraphs
// inside it at any depth. A paragraph that cannot be read is dropped;
// malformed XML or bytes that are not UTF-8 end the list there. At most
// limits::max_comments (warning DocxCommentLimitReached when the last one
// is stored). Never fails.
std::vector<DocxComment> parse_docx_comments(std::span<const std::uint8_t> part, DocxParseContext& context);

// The comment's text: the text of each of its paragraphs that has any,
// joined by "\n".
std::string docx_comment_text(const DocxComment& comment);

}  // namespace zarn::docx
