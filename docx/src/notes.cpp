/*
 * Reads footnotes or endnotes into notes made of an id and paragraphs. parse_docx_note_part finds
 * the part through the main part's relationships, reads it and builds the parse context;
 * parse_docx_notes then walks the XML, skips separator notes and hands the content of the others
 * to the shared paragraph parser. Broken XML ends the walk, and the notes gathered up to then are
 * returned.
 */
#include "docx/src/notes.h"

#include "containers/src/opc/part_name.h"
#include "containers/src/opc/rel_type.h"
#include "core/src/format.h"
#include "docx/src/docx_common.h"
#include "docx/src/limits.h"
#include "docx/src/hyperlink_targets.h"
#include "docx/src/relationship_types.h"

#include <variant>

namespace zarn::docx {

namespace {

using containers::XmlEof;
using containers::XmlStartElement;

// Word keeps the lines it draws above notes as notes of these types, and
// numbers the notes of the text from 1; the type, not the id, tells them
// apart.
bool is_separator_note(const XmlStartElement& note) {
    // A note without a type attribute counts as a note of the text.
    auto type = containers::attr_value(note.attributes, "type");
    return type && (*type == "separator" || *type == "continuationSeparator" || *type == "continuationNotice");
}

}  // namespace

std::vector<DocxNote> parse_docx_notes(std::span<const std::uint8_t> part, std::string_view element_name,
                                       DocxParseContext& context) {
    std::vector<DocxNote> notes;
    auto reader = containers::xml_reader_new(part);
    // XML that the reader does not accept gives an empty list, with no warning from here.
    if (!reader.ok())
        return notes;
    std::vector<std::string> bookmarks;  // the part's bookmarks are not kept
    while (true) {
        auto event = containers::next_element(reader.value());
        if (!event.ok() || std::holds_alternative<XmlEof>(event.value().value))
            return notes;
        const auto* start = std::get_if<XmlStartElement>(&event.value().value);
        // The root element also passes through here: its name differs from the note's, so the loop
        // steps inside it and meets the notes.
        if (!start || !is_wordml_element(*start, element_name))
            continue;
        if (is_separator_note(*start)) {
            // Skipping the whole subtree keeps the separator's content out of this loop.
            // Separators are not stored, so they do not count towards the limit either.
            if (!docx_skip_element(reader.value()).ok())
                return notes;
            continue;
        }
        DocxNote note;
        // The id is copied before the paragraph parser moves the reader on. A note without an id
        // is stored under "0".
        note.id = std::string(containers::attr_value(start->attributes, "id").value_or("0"));
        const bool whole = parse_docx_element_paragraphs(reader.value(), context, bookmarks, note.paragraphs);
        notes.push_back(std::move(note));
        // Equality is enough because one note is added per pass. The test follows the insertion,
        // so the warning comes with the note that fills the list, even when no other note follows.
        if (notes.size() == limits::max_notes) {
            context.sink.warning(docx_warning("DocxNoteLimitReached",
                                              core::format("stopped parsing {}s at {} limit", element_name, limits::max_notes)));
            return notes;
        }
        // Tested only after the note is stored, so a note whose parsing stopped early keeps the
        // paragraphs it had gathered.
        if (!whole)
            return notes;
    }
}

std::vector<DocxNote> parse_docx_note_part(const containers::OpcPackage& package, std::string_view main_part,
                                           core::DiagnosticsSink& sink, DocxNoteKind kind,
                                           const DocxStyleMap* styles) {
    const bool footnotes = kind == DocxNoteKind::Footnotes;
    const std::string_view type = footnotes ? footnotes_relationship_type : endnotes_relationship_type;
    // Only the first relationship of the type is used; further ones are ignored.
    const containers::Relationship* found =
        containers::first_relationship_of_type(containers::part_relationships(package, main_part), type);
    if (!found)
        return {};
    const std::string part_name = containers::resolve_part_target(main_part, found->target);
    auto bytes = containers::read_part(package, part_name);
    if (!bytes.ok()) {
        sink.warning(docx_warning(footnotes ? "DocxMissingFootnotes" : "DocxMissingEndnotes",
                                  core::format("could not read {}: {}", footnotes ? "footnotes" : "endnotes",
                                               bytes.error().text())));
        return {};
    }
    // The links inside notes use the Ids of the note part's own relationships, not those of the
    // main part.
    const DocxHyperlinkTargets hyperlinks = docx_hyperlink_targets(package, part_name);
    DocxParseContext context{hyperlinks, sink};
    context.styles = styles;
    return parse_docx_notes(bytes.value(), footnotes ? "footnote" : "endnote", context);
}

}  // namespace zarn::docx
