// A comment (`office:annotation`) of a text document or a spreadsheet: its
// author, date and paragraphs, read apart from the paragraph or cell it
// stands in, whose text it is not part of.
#pragma once

#include "containers/src/xml/reader.h"
#include "core/src/diagnostics.h"
#include "core/src/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zarn::odf {

struct OdfComment {
    std::optional<std::string> author;  // dc:creator
    std::optional<std::string> date;    // dc:date, as written
    std::string text;                   // its paragraphs with text, joined by "\n"
    bool operator==(const OdfComment&) const = default;
};

// What the comments of one document share while they are read: the count
// kept and the bytes they hold, against limits::max_comments and
// limits::max_comment_text_bytes, and whether each limit was reported.
struct OdfCommentBudget {
    std::uint64_t comments = 0;
    std::uint64_t text_bytes = 0;
    bool count_warned = false;
    bool text_warned = false;
};

bool is_annotation(const containers::XmlStartElement& element);

// Reads the rest of the `office:annotation` whose start was just read, up to
// and including its end (or the end of the input). Text counts only inside
// the annotation's own dc:creator and dc:date and inside its text:p and
// text:h at any depth, with text:s, text:tab and text:line-break as in a
// paragraph. None once limits::max_comments comments are kept (the comment
// is skipped; warning OdfCommentLimit, once). Text past
// limits::max_comment_text_bytes is cut (warning OdfCommentTextLimit, once).
// Fails only on a failure of the XML reader (context "parsing
// office:annotation").
core::Result<std::optional<OdfComment>> read_odf_annotation(containers::XmlReader& reader, OdfCommentBudget& budget,
                                                             const std::shared_ptr<core::DiagnosticsSink>& sink);

}  // namespace zarn::odf
