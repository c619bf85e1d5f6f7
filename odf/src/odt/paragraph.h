// The content of one `text:p` or `text:h`, and of one `text:span`, as runs
// of text with their span style and link; notes met in a paragraph go to
// the body's notes, images of frames anchored in it to its image list.
#pragma once

#include "containers/src/xml/reader.h"
#include "core/src/diagnostics.h"
#include "core/src/result.h"
#include "odf/src/odt/body.h"
#include "odf/src/styles.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zarn::odf {

// What the parsers of one paragraph are lent: the style map, the sink, and
// the body's notes and image list they append to; the comment budget is the
// whole body's.
struct OdtParagraphContext {
    const OdfStyleMap& styles;
    const std::shared_ptr<core::DiagnosticsSink>& sink;
    OdtNotes& notes;
    std::vector<std::string>& image_refs;
    OdfCommentBudget comment_budget{};
    // The pictures met inside the span being read, which the paragraph
    // places after the span's runs.
    std::vector<std::string> span_images = {};
};

// Whether a paragraph is stored: it has a run with text or a picture, or
// carries a comment.
bool odt_paragraph_kept(const OdtParagraph& paragraph);

// Reads up to and including the end of the paragraph whose start was just
// read. Its comments (`office:annotation`, also inside spans and links) are
// kept apart from its runs, those of text boxes anchored in it too. Whether
// a paragraph without text is kept is the caller's choice.
core::Result<OdtParagraph> parse_odt_paragraph(containers::XmlReader& reader, std::optional<std::string> style_name,
                                               std::uint8_t outline_level, OdtParagraphContext& context);

// Reads the rest of a `text:span`; `depth` already counts the span's start
// and is kept up to date. The runs carry `style_name`, `emphasis` and `link`.
// Without a paragraph to keep them, comments in the span are skipped.
core::Result<std::vector<OdtRun>> parse_odt_span(containers::XmlReader& reader, std::uint64_t& depth,
                                                 const std::optional<std::string>& style_name,
                                                 const OdfEmphasis& emphasis, const std::optional<std::string>& link,
                                                 const OdfStyleMap& styles);

// The heading level of a `text:h`: its "outline-level", 1 when absent, not a
// number or 0, at most 6.
std::uint8_t odt_heading_level(std::span<const containers::XmlAttribute> attributes);

}  // namespace zarn::odf
