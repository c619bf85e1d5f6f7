/*
 * Follows the main part's header or footer relationships and parses the part behind each into a
 * list of paragraphs. One function serves both kinds, the kind choosing the relationship type and
 * the wording of the warnings. For each part it resolves the name, reads the bytes, gathers the
 * part's hyperlinks and then parses; a failure in reading or parsing warns and moves on to the
 * next part.
 */
#include "docx/src/headers_footers.h"

#include "containers/src/opc/part_name.h"
#include "containers/src/opc/rel_type.h"
#include "core/src/format.h"
#include "docx/src/docx_common.h"
#include "docx/src/hyperlink_targets.h"
#include "docx/src/relationship_types.h"

namespace zarn::docx {

std::vector<std::vector<DocxParagraph>> parse_docx_header_footer(const containers::OpcPackage& package,
                                                                 std::string_view main_part,
                                                                 core::DiagnosticsSink& sink,
                                                                 DocxHeaderFooterKind kind,
                                                                 const DocxStyleMap* styles) {
    const bool header = kind == DocxHeaderFooterKind::Header;
    const std::string_view word = header ? "header" : "footer";
    std::vector<std::vector<DocxParagraph>> parts;
    const auto relationships = containers::part_relationships(package, main_part);
    for (const containers::Relationship* relationship : containers::relationships_by_type(
             relationships, header ? header_relationship_type : footer_relationship_type)) {
        // Targets are resolved against the main part: with "/word/document.xml", the target
        // "header1.xml" becomes "/word/header1.xml".
        const std::string part_name = containers::resolve_part_target(main_part, relationship->target);
        auto bytes = containers::read_part(package, part_name);
        if (!bytes.ok()) {
            sink.warning(docx_warning(header ? "DocxMissingHeader" : "DocxMissingFooter",
                                      core::format("could not read {} {}: {}", word, relationship->target,
                                                   bytes.error().text())));
            // A dropped part leaves no gap: if the second of three headers cannot be read, the
            // third stands at index 1 of the result.
            continue;
        }
        // Relationship Ids are local to a part, so links are looked up by the header's own name;
        // the main part may use the same Id for another target.
        const DocxHyperlinkTargets hyperlinks = docx_hyperlink_targets(package, part_name);
        DocxParseContext context{hyperlinks, sink};
        context.styles = styles;
        auto paragraphs = parse_docx_ancillary_paragraphs(bytes.value(), context);
        if (!paragraphs.ok()) {
            sink.warning(docx_warning(header ? "DocxHeaderParseError" : "DocxFooterParseError",
                                      core::format("error parsing {} {}: {}", word, relationship->target,
                                                   paragraphs.error().text())));
            continue;
        }
        parts.push_back(std::move(paragraphs).value());
    }
    return parts;
}

}  // namespace zarn::docx
