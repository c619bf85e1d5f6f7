// Text written into Markdown is escaped with backslashes where a reader
// would take it for syntax: a code comment "# my functions" must stay a line
// of text, not become a heading. Escaping is kept to what a reader would
// misread, so the text stays readable: "snake_case" keeps its underscore,
// since an underscore inside a word neither opens nor closes emphasis.
#pragma once

#include <string>
#include <string_view>

namespace zarn::app {

struct MarkdownTextPlace {
    // The text begins a line of its block (a paragraph, a list item's text),
    // where block markers are read: "#", ">", "-", "+", "*", "1." and rules.
    bool line_start = false;
    // The text lies between "[" and "]" (a link's text, an image's alt
    // text), where "]" would end it.
    bool in_brackets = false;
};

// Appends `text` to `out` with a backslash before each character that would
// read as syntax in this place. Inline everywhere: "*", "`", "[", and "<"
// where it may open raw HTML ("<b>", "</b>", "<!--", not "<stdio.h>"); "_" unless it stands between two word
// characters; "\" before punctuation or at the end (where the writer's own
// marker may follow). At the start of each line, when the place is one:
// a "#" run of one to six followed by a space or the end, ">", "-" or "+"
// followed by a space or the end, the "." or ")" after one to nine digits,
// and a first "-", "=" or "_" on a line holding only that character and
// blanks. Characters of a line beginning after a line feed in the text count
// as a line start wherever the text began.
void append_markdown_text(std::string& out, std::string_view text, MarkdownTextPlace place);

// Whether `before` and then `after` appended by append_markdown_text as two
// texts (`after` not at a line start) give the bytes of their join appended
// as one, in any place: both are non-empty and hold no line end, `before`
// is no lone rule line ("--", "= ="), whose escape at a line start looks to
// the end of the text, and the seam has a blank on one side, after no
// backslash. Every escape looks at most across such a seam to a blank,
// which ends a marker or tag name as the end of the text does.
bool escapes_alike_joined(std::string_view before, std::string_view after);

// Escapes a closing "#" run at the end of a heading line ("# foo #" would
// lose its last "#"): `heading_start` is where the heading's text begins in
// `out`.
void protect_heading_end(std::string& out, std::size_t heading_start);

}  // namespace zarn::app
