/*
 * Builds a DocxDocument from the bytes of a package in two stages. The first opens the package,
 * finds the main part through the root relationships, and reads the styles, numbering, headers,
 * footers, notes, comments, metadata and link and image targets that hang off it. The second reads
 * the body with a context that borrows the hyperlinks and styles from the document, so those have
 * to be in place before. Trouble with the package or the main part is returned as an error, while
 * the styles, numbering and metadata helpers warn and hand back a default.
 */
#include "docx/src/package.h"

#include "containers/src/opc/core_properties.h"
#include "containers/src/opc/package.h"
#include "containers/src/opc/part_name.h"
#include "containers/src/opc/rel_type.h"
#include "core/src/format.h"
#include "docx/src/body.h"
#include "docx/src/comments.h"
#include "docx/src/docx_common.h"
#include "docx/src/document_styles.h"
#include "docx/src/headers_footers.h"
#include "docx/src/hyperlink_targets.h"
#include "docx/src/images.h"
#include "docx/src/notes.h"
#include "docx/src/numbering.h"
#include "docx/src/relationship_types.h"

#include <limits>
#include <utility>

namespace zarn::docx {
namespace {

using containers::OpcPackage;
using containers::Relationship;

core::Error with_context(containers::ContainerError error, std::string context) {
    return core::error_add_context(containers::container_error_to_error(std::move(error)), std::move(context));
}

// Returns empty bytes both when no styles part is named and when it cannot be read; only the
// second case warns.
std::vector<std::uint8_t> read_styles(const OpcPackage& package, std::string_view main_part_name,
                                      core::DiagnosticsSink& sink) {
    const Relationship* styles =
        containers::first_relationship_of_type(containers::part_relationships(package, main_part_name),
                                               styles_relationship_type);
    if (!styles)
        return {};
    auto bytes = containers::read_part(package, containers::resolve_part_target(main_part_name, styles->target));
    if (!bytes.ok()) {
        sink.warning(docx_warning("DocxMissingStyles",
                                  core::format("could not read styles.xml: {}", bytes.error().text())));
        return {};
    }
    return std::move(bytes).value();
}

// A part that is not named, not readable or not well-formed gives an empty numbering, the first
// without a warning. After a parse error nothing of the part is used, though warnings it gave
// before the error have been sent.
DocxNumbering read_numbering(const OpcPackage& package, std::string_view main_part_name, core::DiagnosticsSink& sink) {
    const Relationship* numbering =
        containers::first_relationship_of_type(containers::part_relationships(package, main_part_name),
                                               numbering_relationship_type);
    if (!numbering)
        return {};
    auto bytes = containers::read_part(package, containers::resolve_part_target(main_part_name, numbering->target));
    if (!bytes.ok()) {
        sink.warning(docx_warning("DocxMissingNumbering",
                                  core::format("could not read numbering.xml: {}", bytes.error().text())));
        return {};
    }
    auto parsed = parse_docx_numbering(bytes.value(), sink);
    if (!parsed.ok()) {
        sink.warning(docx_warning("DocxNumberingParseError",
                                  core::format("error parsing numbering.xml: {}", parsed.error().text())));
        return {};
    }
    return std::move(parsed).value();
}

core::DocumentMetadata read_metadata(const OpcPackage& package, core::DiagnosticsSink& sink) {
    auto metadata = containers::read_package_core_properties(package);
    if (!metadata.ok()) {
        sink.warning(docx_warning("DocxMetadataReadFailed",
                                  core::format("could not read docProps/core.xml: {}, using defaults",
                                               metadata.error().text())));
        return core::new_metadata();
    }
    // A package that simply has no core properties gets the same defaults as an unreadable one,
    // but without a warning.
    return metadata.value().value_or(core::new_metadata());
}

}  // namespace

// `bytes` and `sink` must not be null, as both are dereferenced here.
core::Result<DocxParts> parse_docx_parts(DocxSharedBytes bytes, std::shared_ptr<core::DiagnosticsSink> sink) {
    DocxDocument document;
    document.sink = sink;
    // Declared outside the block so that the main part's bytes outlast the package they were read
    // from.
    DocxSharedBytes main_part;
    {
        auto opened = containers::opc_open(*bytes, sink);
        if (!opened.ok())
            return with_context(std::move(opened).error(), "opening OPC package");
        const OpcPackage& package = opened.value();

        const Relationship* main =
            containers::first_relationship_of_type(package.root_relationships, office_document_relationship_type);
        if (!main)
            return core::Error("invalid DOCX structure: no officeDocument relationship in package",
                               core::ErrorKind::Malformed);
        auto read = containers::read_part(package, main->target);
        if (!read.ok())
            return with_context(std::move(read).error(), "reading document.xml");
        main_part = std::make_shared<const std::vector<std::uint8_t>>(std::move(read).value());
        // The part-level lookups get the name with a leading slash: a target of
        // "word/document.xml" becomes "/word/document.xml", and one that already has the slash is
        // kept.
        const std::string main_part_name =
            main->target.starts_with('/') ? main->target : "/" + main->target;

        // Stored before docx_document_styles is called, which is given nothing but the document to
        // work from.
        document.styles_xml = read_styles(package, main_part_name, *sink);
        // The styles are read before the text, whose runs they may hide.
        const DocxStyleMap* styles = &docx_document_styles(document);
        document.numbering = read_numbering(package, main_part_name, *sink);
        document.headers =
            parse_docx_header_footer(package, main_part_name, *sink, DocxHeaderFooterKind::Header, styles);
        document.footers =
            parse_docx_header_footer(package, main_part_name, *sink, DocxHeaderFooterKind::Footer, styles);
        document.footnotes = parse_docx_note_part(package, main_part_name, *sink, DocxNoteKind::Footnotes, styles);
        document.endnotes = parse_docx_note_part(package, main_part_name, *sink, DocxNoteKind::Endnotes, styles);
        document.comments = parse_docx_comment_part(package, main_part_name, *sink, styles);
        document.core_properties = read_metadata(package, *sink);
        document.hyperlinks = docx_hyperlink_targets(package, main_part_name);
        const auto main_relationships = containers::part_relationships(package, main_part_name);
        document.image_parts = docx_image_parts(main_relationships, main_part_name, *sink);
        document.image_targets = docx_image_targets(main_relationships, main_part_name);
    }  // the package is dropped; the images are read from the bytes later

    // The reader takes over the main part's buffer; opening it can still fail, and then the
    // document read so far is dropped.
    ZARN_TRY_ASSIGN(DocxBodyReader body, DocxBodyReader::open(std::move(main_part)));
    // Moved only now, because the package above was opened on `*bytes`.
    document.package_bytes = std::move(bytes);
    return DocxParts{std::move(document), std::move(body)};
}

// Shared by the one-pass parse and by docx_check_body, so both read the body with the same
// hyperlinks and styles.
DocxParseContext docx_body_context(const DocxDocument& document, core::DiagnosticsSink& sink) {
    DocxParseContext context{document.hyperlinks, sink};
    context.styles = &docx_document_styles(document);
    return context;
}

core::Result<DocxDocument> parse_docx_package(DocxSharedBytes bytes, std::shared_ptr<core::DiagnosticsSink> sink) {
    // `sink` is copied and not moved, since the body's context below still needs it.
    ZARN_TRY_ASSIGN(DocxParts parts, parse_docx_parts(std::move(bytes), sink));
    DocxDocument& document = parts.document;
    DocxParseContext context = docx_body_context(document, *sink);
    // The largest possible stretch lets a single call read the whole body, so there is no loop for
    // a remainder.
    ZARN_TRY(parts.body.next(context, document.body, document.bookmarks, std::numeric_limits<std::size_t>::max()));
    // The document is moved out only after the body is read, because the context refers to it
    // until then.
    return std::move(document);
}

}  // namespace zarn::docx
