// Comments kept apart from the text they annotate: each is recorded in the
// document's interactions and written once more, as a paragraph of its own,
// in a trailing "comments" section, the way notes get a section of their
// own, so that plain text and Markdown show them without gluing them into
// the paragraph or cell they belong to.
#pragma once

#include "core/src/document/document.h"
#include "core/src/result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::core {

// A comment as a converter hands it over. `anchor` is the node of the
// paragraph or cell it annotates; none when that text left no node (an
// empty paragraph or cell).
struct ReaderComment {
    std::optional<NodeId> anchor;
    std::optional<std::string> author;
    std::optional<std::string> date;
    std::string text;
};

// The comment's line in the comments section: "{author}: {text}", or the
// text alone when the comment names no author (or an empty one).
std::string comment_line(const std::optional<std::string>& author, std::string_view text);

// Appends a section of role Named "comments" holding one paragraph per
// comment with text, in order, and records each of them in
// `interactions.comments` (created when absent). A comment without an
// anchor is anchored to its own paragraph in the section, so every anchor
// names a node of the content. Comments with empty text are passed over;
// nothing is appended when none is left. Identifiers: per comment its
// paragraph's then its inline's, then the section's. Fails only when the
// identifiers run out; nothing half-built is then appended.
Result<void> push_comment_section(Document& document, std::vector<ReaderComment> comments);

}  // namespace zarn::core
