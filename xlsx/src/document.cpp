/*
 * Opens a workbook package from bytes and gathers what later sheet conversion needs into one
 * XlsxDocument. Control follows relationships: the package root names the workbook part, and the
 * workbook's relationships name the shared strings, the styles and each sheet. Shared strings and
 * styles are parsed here, while sheet parts are kept as raw bytes. An absent part below the
 * workbook costs at most a warning, but one that is present and fails to read or parse ends the
 * opening with an error that says which step failed. The per-sheet vectors are filled in workbook
 * order and share one index.
 */
#include "xlsx/src/document.h"

#include "containers/src/opc/core_properties.h"
#include "containers/src/opc/package.h"
#include "containers/src/opc/part_name.h"
#include "containers/src/opc/rel_type.h"
#include "core/src/format.h"
#include "xlsx/src/relationship_types.h"
#include "xlsx/src/xlsx_common.h"

#include <string>
#include <utility>

namespace zarn::xlsx {

namespace {

using containers::OpcPackage;
using containers::Relationship;

// The result points into the caller's relationships, so it must not outlive them. With duplicate
// ids the first one wins, and null means no match.
const Relationship* first_with_id(std::span<const Relationship> relationships, std::string_view id) {
    for (const Relationship& relationship : relationships) {
        if (relationship.id == id)
            return &relationship;
    }
    return nullptr;
}

core::Error with_context(containers::ContainerError error, std::string context) {
    return core::error_add_context(containers::container_error_to_error(std::move(error)), std::move(context));
}

// A part name with exactly one leading "/", however many the target had.
std::string part_name_from_root(std::string_view target) {
    // For example, "//xl/workbook.xml" and "xl/workbook.xml" both become "/xl/workbook.xml", and
    // an empty target becomes "/".
    while (target.starts_with('/'))
        target.remove_prefix(1);
    // Appended rather than concatenated: GCC 12 warns of a false overlap in
    // "/" + std::string in release builds.
    std::string name = "/";
    name.append(target);
    return name;
}

// The part a workbook relationship of `type` names, parsed by `parse`; the
// default value when the workbook has no such relationship, and with the
// warning `missing` (the part's name for "{}") when the relationship names
// a part the package does not hold: writers leave such relationships
// behind, and the sheets read without the part.
template <class T, class Parse>
core::Result<T> read_workbook_part(const OpcPackage& package, std::string_view workbook_part,
                                   std::string_view type, Parse parse, std::string_view reading,
                                   std::string_view parsing, std::string_view missing, core::DiagnosticsSink& sink) {
    const Relationship* relationship =
        containers::first_relationship_of_type(containers::part_relationships(package, workbook_part), type);
    if (!relationship)
        return T{};
    const std::string part = containers::resolve_part_target(workbook_part, relationship->target);
    // Asking for the part before reading it keeps the two cases apart: an absent part is a
    // warning, whereas a failed read below is an error.
    if (!containers::has_part(package, part)) {
        sink.warning(xlsx_warning("XlsxMissingPart", core::format(missing, part)));
        return T{};
    }
    auto bytes = containers::read_part(package, part);
    if (!bytes.ok())
        return with_context(std::move(bytes).error(), std::string(reading));
    // The bytes are local and die on return, so the parsed value must own whatever it keeps of
    // them.
    core::Result<T> parsed = parse(bytes.value());
    if (!parsed.ok())
        return core::error_add_context(std::move(parsed).error(), std::string(parsing));
    return parsed;
}

// The core properties, or every field absent when there are none; an
// unreadable part is only a warning.
core::DocumentMetadata read_metadata(const OpcPackage& package, core::DiagnosticsSink& sink) {
    auto metadata = containers::read_package_core_properties(package);
    if (!metadata.ok()) {
        sink.warning(xlsx_warning("XlsxMetadataReadFailed",
                                  core::format("could not read docProps/core.xml: {}, using defaults",
                                               metadata.error().text())));
        return core::new_metadata();
    }
    // A successful read may still hold no value, when the package has no core properties; that
    // gives defaults without a warning.
    return metadata.value().value_or(core::new_metadata());
}

}  // namespace

// The sink must not be null, since it is dereferenced throughout.
core::Result<XlsxDocument> xlsx_open(std::span<const std::uint8_t> bytes, std::shared_ptr<core::DiagnosticsSink> sink) {
    XlsxDocument document;
    {
        // The sink is copied here, not moved, because the steps below still report through it.
        auto opened = containers::opc_open(bytes, sink);
        if (!opened.ok())
            return with_context(std::move(opened).error(), "opening XLSX as OPC package");
        const OpcPackage& package = opened.value();

        const Relationship* workbook_rel =
            containers::first_relationship_of_type(package.root_relationships, office_document_relationship_type);
        if (!workbook_rel)
            return core::Error("XLSX missing officeDocument relationship", core::ErrorKind::Malformed);
        auto workbook_bytes = containers::read_part(package, workbook_rel->target);
        if (!workbook_bytes.ok())
            return with_context(std::move(workbook_bytes).error(), "reading workbook.xml");
        auto workbook = xlsx_read_workbook(workbook_bytes.value(), *sink);
        if (!workbook.ok())
            return core::error_add_context(std::move(workbook).error(), "parsing workbook.xml");
        document.sheets = std::move(workbook.value().sheets);
        document.date1904 = workbook.value().date1904;

        // This is the base against which the targets of shared strings, styles and sheets are
        // resolved, so it has to be settled before any of them is looked up.
        const std::string workbook_part = part_name_from_root(workbook_rel->target);
        auto shared_strings = read_workbook_part<XlsxSharedStrings>(
            package, workbook_part, shared_strings_relationship_type,
            [&](std::span<const std::uint8_t> part) { return xlsx_read_shared_strings(part, *sink); },
            "reading shared strings", "parsing shared strings",
            "shared strings part {} not found, string cells that refer to it stay empty", *sink);
        // No context is added here, because read_workbook_part has already put the reading or
        // parsing step into the error.
        if (!shared_strings.ok())
            return std::move(shared_strings).error();
        document.shared_strings = std::move(shared_strings).value();
        auto styles = read_workbook_part<XlsxStyles>(
            package, workbook_part, styles_relationship_type,
            [&](std::span<const std::uint8_t> part) { return xlsx_read_styles(part, *sink); }, "reading styles.xml",
            "parsing styles.xml", "styles part {} not found, cells keep the default formats", *sink);
        if (!styles.ok())
            return std::move(styles).error();
        document.styles = std::move(styles).value();

        const auto workbook_rels = containers::part_relationships(package, workbook_part);
        document.sheet_data.reserve(document.sheets.size());
        document.sheet_rels.reserve(document.sheets.size());
        for (const SheetEntry& sheet : document.sheets) {
            // Sheets are found by Id alone: writers differ in the type they give.
            const Relationship* sheet_rel = first_with_id(workbook_rels, sheet.rel_id);
            if (!sheet_rel) {
                sink->warning(xlsx_warning("XlsxMissingSheetRel",
                                           core::format("no relationship found for sheet '{}' (r:id={})", sheet.name,
                                                        sheet.rel_id)));
                // A skipped sheet still takes an empty slot in all three vectors, so that index i
                // means the same sheet everywhere. With three sheets and the second one missing,
                // the third stays at index 2; without the slots it would slide to 1.
                document.sheet_data.emplace_back();
                document.sheet_rels.emplace_back();
                document.pictures.sheet_images.emplace_back();
                continue;
            }
            const std::string sheet_part = containers::resolve_part_target(workbook_part, sheet_rel->target);
            // A sheet whose part is gone is kept empty, as one without a
            // relationship is: the other sheets are still read.
            if (!containers::has_part(package, sheet_part)) {
                sink->warning(xlsx_warning("XlsxMissingPart",
                                           core::format("part {} of sheet '{}' not found, sheet left empty",
                                                        sheet_part, sheet.name)));
                document.sheet_data.emplace_back();
                document.sheet_rels.emplace_back();
                document.pictures.sheet_images.emplace_back();
                continue;
            }
            auto sheet_bytes = containers::read_part(package, sheet_part);
            if (!sheet_bytes.ok())
                return with_context(std::move(sheet_bytes).error(), core::format("reading sheet '{}'", sheet.name));
            document.sheet_data.push_back(std::move(sheet_bytes).value());
            // The part name gets its single leading slash first, the same form the workbook part
            // has in its own lookup.
            const auto rels = containers::part_relationships(package, part_name_from_root(sheet_part));
            // The relationships are copied, as the document outlives the package they are read
            // from.
            document.sheet_rels.emplace_back(rels.begin(), rels.end());
            xlsx_read_sheet_pictures(package, part_name_from_root(sheet_part), rels, document.pictures, *sink);
        }
        // Cleared only after the last sheet, since each picture read above is handed the same
        // pictures object.
        document.pictures.index_of_part.clear();

        document.metadata = read_metadata(package, *sink);
        // Set after the metadata is assigned, which would otherwise overwrite it. Sheets left
        // empty count too.
        document.metadata.page_count = document.sheets.size();
    }  // the package and its decompressed parts are dropped here

    // Has to follow the move of the shared strings into the document, as it is built from them
    // there.
    document.shared_string_texts = xlsx_shared_string_texts(document.shared_strings);
    // One slot per sheet, under the same index as the sheet list.
    document.sheet_cache.resize(document.sheets.size());
    // Moved last, since the parameter is empty afterwards; the document keeps the sink for
    // warnings raised when sheets are loaded later.
    document.diagnostics = std::move(sink);
    return document;
}

core::DocumentMetadata xlsx_metadata(const XlsxDocument& document) { return document.metadata; }

}  // namespace zarn::xlsx
