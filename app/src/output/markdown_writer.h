// The `markdown` output mode: a document's content tree as Markdown. Each
// block may be preceded by a citation comment naming its page, its box and its
// node; emphasis uses Markdown markers, underline and super/subscript HTML
// tags; tables become pipe tables or, when a cell cannot stay on one line,
// HTML tables; referenced footnotes are listed at the end; speaker notes
// open with a "**Notes:**" paragraph. Images are not
// written out: they are referred to as "image-<index>.<extension>".
//
// Failure contract: nothing in a document makes these writers fail. Text is
// escaped with backslashes where it would read as Markdown syntax
// (markdown_escape.h), and inside HTML table cells as HTML. Blocks and inlines nested
// deeper than the nesting limit are left out silently, as in the plain text of
// blocks, so a hostile tree cannot exhaust the stack.
#pragma once

#include "app/src/output/sink.h"
#include "core/src/document/content.h"
#include "core/src/document/document.h"
#include "core/src/result.h"
#include "core/src/values.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zarn::app {

// Whether blocks are preceded by their citation comments.
enum class Citations : std::uint8_t { Off, On };

// The state of one run of the writer.
struct MarkdownWriter {
    MarkdownWriter(const core::Document& document, Citations citations);

    const core::Document& document;
    Citations citations;
    // Where the citations find the blocks' pages and boxes: the document's
    // layer, or one a caller gathers beside the document while it is made.
    const core::Presentation* presentation = nullptr;
    std::string output;
    // Labels of the footnote references met so far, in order of first
    // appearance, each once.
    std::vector<std::string> footnote_labels;
    // The same labels, for the duplicate check.
    std::unordered_set<std::string> seen_labels;
    // Where in `output` the current line of a block's text begins: text
    // written exactly there is escaped against block markers too.
    std::size_t line_start = std::string::npos;
};

// The whole document as Markdown: the top-level blocks separated by an empty
// line, then one "[^label]: text" line per referenced footnote that the
// document's relationships hold. The pipeline writes with Citations::On.
std::string write_markdown(const core::Document& document, Citations citations = Citations::On);

// The same bytes handed to `sink` a stretch of top-level blocks at a time,
// each stretch once it passes `flush_bytes`, so that the whole text is never
// held at once. Fails only when the sink does.
core::Result<void> write_markdown(const core::Document& document, Citations citations, ByteSink& sink,
                                  std::size_t flush_bytes = 64 * 1024);

// Appends the block with everything below it; every block written ends with
// "\n". `depth` is the block's nesting level, 0 for top-level blocks.
void render_markdown_block(MarkdownWriter& writer, const core::Block& block, std::uint32_t depth);

// Appends the inlines with their style markers, closing every marker it opened.
// `depth` counts enclosing links, 0 for a block's own inlines.
void render_markdown_inlines(MarkdownWriter& writer, std::span<const core::Inline> inlines, std::uint32_t depth);

// Appends a paragraph's inlines as its block writes them, without the line
// feed: text at the start of a line is escaped against block markers.
void render_markdown_paragraph_text(MarkdownWriter& writer, std::span<const core::Inline> inlines);

// Appends a heading's inlines as its block writes them after its "# "
// marker, without the line feed: on one line, a closing "#" run escaped.
void render_markdown_heading_text(MarkdownWriter& writer, std::span<const core::Inline> inlines);

// Appends "<!-- zarn:page=P bbox=X0,Y0,X1,Y1 node=node:N -->\n" for the node,
// with only the parts the writer's presentation layer knows, or nothing when
// citations are off, there is no presentation layer, or the layer knows
// neither the node's page nor its box.
void write_citation_comment(MarkdownWriter& writer, core::NodeId id);

// The blocks' plain texts joined by " ", with every tab and line feed turned
// into a space so the text fits on one line.
std::string markdown_cell_text(std::span<const core::Block> blocks);

// The file extension an image of this format is referred to by.
std::string_view markdown_image_extension(core::ImageFormat format);

// "image-<index>.<extension>" for an index into the document's image list,
// or nothing when the index lies past its end.
std::optional<std::string> markdown_image_name(const core::Document& document, core::ImageRef image);

}  // namespace zarn::app
