/*
 * Finds the comments part through the main part's relationships and gathers its comments.
 * parse_docx_comment_part locates the bytes and builds the parse context, then hands both to
 * parse_docx_comments, which walks the XML and has the paragraphs of each comment read from the
 * same reader. Problems shorten or empty the list instead of reaching the caller as errors.
 */
#include "docx/src/comments.h"

#include "containers/src/opc/part_name.h"
#include "containers/src/opc/rel_type.h"
#include "core/src/format.h"
#include "docx/src/docx_common.h"
#include "docx/src/hyperlink_targets.h"
#include "docx/src/limits.h"
#include "docx/src/relationship_types.h"
#include "docx/src/table.h"

#include <variant>

namespace zarn::docx {

namespace {

using containers::XmlEof;
using containers::XmlStartElement;

std::optional<std::string> optional_attribute(const XmlStartElement& element, std::string_view name) {
    if (auto value = containers::attr_value(element.attributes, name))
        return std::string(*value);
    return std::nullopt;
}

}  // namespace

std::vector<DocxComment> parse_docx_comments(std::span<const std::uint8_t> part, DocxParseContext& context) {
    std::vector<DocxComment> comments;
    auto reader = containers::xml_reader_new(part);
    if (!reader.ok())
        return comments;
    std::vector<std::string> bookmarks;  // the part's bookmarks are not kept
    while (true) {
        auto event = containers::next_element(reader.value());
        // Malformed XML and the normal end are treated alike: the comments gathered so far are
        // returned, with no warning added here.
        if (!event.ok() || std::holds_alternative<XmlEof>(event.value().value))
            return comments;
        const auto* start = std::get_if<XmlStartElement>(&event.value().value);
        if (!start || !is_wordml_element(*start, "comment"))
            continue;
        DocxComment comment;
        comment.id = std::string(containers::attr_value(start->attributes, "id").value_or("0"));
        comment.author = optional_attribute(*start, "author");
        comment.date = optional_attribute(*start, "date");
        const bool whole = parse_docx_element_paragraphs(reader.value(), context, bookmarks, comment.paragraphs);
        comments.push_back(std::move(comment));
        // Tested after the push, so a part with exactly max_comments comments gives the warning
        // too.
        if (comments.size() == limits::max_comments) {
            context.sink.warning(docx_warning(
                "DocxCommentLimitReached", core::format("stopped parsing comments at {} limit", limits::max_comments)));
            return comments;
        }
        // The comment cut short is already stored with the paragraphs it got; the list ends with
        // it.
        if (!whole)
            return comments;
    }
}

std::vector<DocxComment> parse_docx_comment_part(const containers::OpcPackage& package, std::string_view main_part,
                                                 core::DiagnosticsSink& sink, const DocxStyleMap* styles) {
    const containers::Relationship* found = containers::first_relationship_of_type(
        containers::part_relationships(package, main_part), comments_relationship_type);
    // Having no comments part is ordinary and stays silent, unlike one that is named but
    // unreadable, which warns below.
    if (!found)
        return {};
    const std::string part_name = containers::resolve_part_target(main_part, found->target);
    auto bytes = containers::read_part(package, part_name);
    if (!bytes.ok()) {
        sink.warning(docx_warning("DocxMissingComments",
                                  core::format("could not read comments: {}", bytes.error().text())));
        return {};
    }
    // Relationship ids are local to a part, so links inside comments need the comments part's own
    // targets, not the main part's.
    const DocxHyperlinkTargets hyperlinks = docx_hyperlink_targets(package, part_name);
    DocxParseContext context{hyperlinks, sink};
    context.styles = styles;
    return parse_docx_comments(bytes.value(), context);
}

std::string docx_comment_text(const DocxComment& comment) {
    std::string text;
    for (const DocxParagraph& paragraph : comment.paragraphs) {
        std::string line = docx_paragraph_text(paragraph);
        if (line.empty())
            continue;
        // The separator goes in only after earlier text, so paragraphs "A", "" and "B" give A and
        // B with a single line break between them.
        if (!text.empty())
            text += '\n';
        text += line;
    }
    return text;
}

}  // namespace zarn::docx
