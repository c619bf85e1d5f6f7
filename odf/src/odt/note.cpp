/*
 * Reads one footnote or endnote out of a paragraph and adds its paragraphs to the notes of the
 * paragraph context. The walk over the note hands its body to a second walk, which gives the
 * paragraphs and headings it meets to parse_odt_paragraph; that parser may meet a further note and
 * come back here. Both walks move the caller's depth counter, and each ends when the counter falls
 * below the value it started with.
 */
#include "odf/src/odt/note.h"

#include "core/src/format.h"
#include "odf/src/limits.h"
#include "odf/src/odf_common.h"

#include <iterator>
#include <utility>
#include <variant>

namespace zarn::odf {
namespace {

// Stops at zero: the counter is unsigned, and a wrap to a huge value would keep the tests that end
// the walks from holding.
std::uint64_t step_down(std::uint64_t depth) { return depth > 0 ? depth - 1 : 0; }

// The `text:note-body`, its start already counted: every paragraph and
// heading in it, also inside its lists and tables, in order.
core::Result<void> read_note_body(containers::XmlReader& reader, std::uint64_t& depth,
                                  std::vector<OdtParagraph>& paragraphs, OdtParagraphContext& context) {
    const std::uint64_t body_depth = depth;
    for (;;) {
        ZARN_TRY_ASSIGN(containers::XmlEvent event,
                        odf_event_with_context(containers::next_event(reader), "parsing text:note-body"));
        if (const auto* start = std::get_if<containers::XmlStartElement>(&event.value)) {
            ++depth;
            const bool heading = is_element(*start, text_ns, "h");
            if (!heading && !is_element(*start, text_ns, "p"))
                continue;
            // Copied before the paragraph is read, since the attributes view the reader's buffer,
            // which the next read replaces.
            std::optional<std::string> style_name;
            if (const auto name = containers::attr_value(start->attributes, "style-name"))
                style_name.emplace(*name);
            const std::uint8_t level = heading ? odt_heading_level(start->attributes) : 0;
            ZARN_TRY_ASSIGN(OdtParagraph paragraph,
                            parse_odt_paragraph(reader, std::move(style_name), level, context));
            // parse_odt_paragraph keeps a counter of its own and consumes the end tag, so this
            // loop never sees that tag and takes the start back off here.
            depth = step_down(depth);
            if (odt_paragraph_kept(paragraph))
                paragraphs.push_back(std::move(paragraph));
        } else if (std::holds_alternative<containers::XmlEndElement>(event.value)) {
            depth = step_down(depth);
            if (depth < body_depth)
                return {};
        } else if (std::holds_alternative<containers::XmlEof>(event.value)) {
            return {};
        }
    }
}

}  // namespace

core::Result<void> parse_odt_note(containers::XmlReader& reader, std::uint64_t& depth, std::string_view note_class,
                                  OdtParagraphContext& context) {
    const bool endnote = note_class == "endnote";
    // Both classes count toward one limit, in paragraphs rather than notes. A note nested in
    // another does not see the outer one's paragraphs in that count, as they are added only at its
    // end.
    OdtNotes& notes = context.notes;
    // Checked once at the note's start, so the note that crosses the limit
    // is kept whole.
    if (notes.footnotes.size() + notes.endnotes.size() >= limits::odt_max_note_blocks) {
        if (context.sink)
            context.sink->warning(
                odf_limit_warning(core::format("stopped collecting notes at {} limit", limits::odt_max_note_blocks)));
        ZARN_TRY(odf_skip_element(reader));
        // The skip reads through the note's end tag, so the start that the caller counted comes
        // off here.
        depth = step_down(depth);
        return {};
    }

    // Collected apart and appended when the note ends, so a note inside one
    // of its paragraphs comes before them.
    std::vector<OdtParagraph> paragraphs;
    // For a note directly in a paragraph the counter is 2 here; the body's start makes it 3, its
    // end 2 again, and the note's own end 1, which is below 2 and ends the loop.
    const std::uint64_t note_depth = depth;
    for (;;) {
        ZARN_TRY_ASSIGN(containers::XmlEvent event,
                        odf_event_with_context(containers::next_event(reader), "parsing text:note"));
        if (const auto* start = std::get_if<containers::XmlStartElement>(&event.value)) {
            ++depth;
            // The citation and anything else outside the body is dropped.
            if (is_element(*start, text_ns, "note-body"))
                ZARN_TRY(read_note_body(reader, depth, paragraphs, context));
        } else if (std::holds_alternative<containers::XmlEndElement>(event.value)) {
            depth = step_down(depth);
            if (depth < note_depth)
                break;
        } else if (std::holds_alternative<containers::XmlEof>(event.value)) {
            break;
        }
    }
    std::vector<OdtParagraph>& target = endnote ? notes.endnotes : notes.footnotes;
    // An error above returns before this, so a note that fails adds none of its own paragraphs.
    std::move(paragraphs.begin(), paragraphs.end(), std::back_inserter(target));
    return {};
}

}  // namespace zarn::odf
