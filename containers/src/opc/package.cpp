/*
 * Opens a ZIP archive as a package in a fixed order: the archive, the content types, the root
 * relationships, then the relationships of the single parts, stopping at the first failure.
 * Relationships are parsed up front into a map keyed by source part, while the bytes of other
 * parts are read only when asked for. Both kinds of lookup ignore ASCII case, parts by a second
 * search and relationships by lower-cased keys. The core properties are reached through the root
 * relationships, not by a fixed path.
 */
#include "containers/src/opc/package.h"

#include "containers/src/opc/core_properties.h"
#include "containers/src/opc/part_name.h"
#include "containers/src/opc/rel_type.h"
#include "containers/src/zip/xml_entry.h"
#include "core/src/format.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zarn::containers {

namespace {

constexpr std::string_view content_types_name = "[Content_Types].xml";
constexpr std::string_view root_rels_name = "_rels/.rels";

// Reads and parses one relationships part, each step's error under its context.
ContainerResult<std::vector<Relationship>> read_relationships(const ZipArchive& archive, const ZipEntry& entry) {
    auto bytes = read_xml_entry(archive, entry);
    if (!bytes.ok())
        return std::move(bytes).error().with_context(core::format("reading {}", entry.name));
    auto relationships = parse_relationships(bytes.value(), archive.diagnostics());
    if (!relationships.ok())
        return std::move(relationships).error().with_context(core::format("parsing {}", entry.name));
    return relationships;
}

}  // namespace

ContainerResult<OpcPackage> opc_open(std::span<const std::uint8_t> bytes,
                                     std::shared_ptr<core::DiagnosticsSink> diagnostics) {
    // The sink is handed over to the archive here, so the later steps fetch it with
    // archive.diagnostics() instead of using the moved-from parameter.
    ZARN_TRY_ASSIGN(ZipArchive archive, zip_open(bytes, std::move(diagnostics), default_zip_limits));

    const ZipEntry* types_entry = find_entry_ci(archive, content_types_name);
    if (!types_entry)
        return ContainerError::opc("missing [Content_Types].xml");
    auto types_bytes = read_xml_entry(archive, *types_entry);
    if (!types_bytes.ok())
        return std::move(types_bytes).error().with_context("reading [Content_Types].xml");
    auto content_types = parse_content_types(types_bytes.value());
    if (!content_types.ok())
        return std::move(content_types).error().with_context("parsing [Content_Types].xml");

    // Unlike the content types, a missing root part is no error and leaves this list empty. One
    // that is present but cannot be read or parsed fails the whole open.
    std::vector<Relationship> root_relationships;
    const ZipEntry* root_rels = find_entry(archive, root_rels_name);
    if (!root_rels)
        root_rels = find_entry_ci(archive, root_rels_name);
    if (root_rels) {
        auto rels_bytes = read_xml_entry(archive, *root_rels);
        if (!rels_bytes.ok())
            return std::move(rels_bytes).error().with_context("reading _rels/.rels");
        auto parsed = parse_relationships(rels_bytes.value(), archive.diagnostics());
        if (!parsed.ok())
            return std::move(parsed).error().with_context("parsing _rels/.rels");
        root_relationships = std::move(parsed).value();
    }

    RelationshipsByPart rels_by_part;
    for (const ZipEntry& entry : archive.entries()) {
        // "_rels/.rels" gives no key, so the root part read above is not parsed a second time into
        // the map.
        auto key = relationships_source_key(entry.name);
        if (!key)
            continue;
        // A single bad relationships part fails the open, even when nobody would ever ask for the
        // relationships of its source part.
        ZARN_TRY_ASSIGN(std::vector<Relationship> relationships, read_relationships(archive, entry));
        // A later part for the same source (names differing in case) wins.
        rels_by_part.insert_or_assign(std::move(*key), std::move(relationships));
    }

    // The entry pointers found above belong to the archive being moved, so none of them may be
    // used from here on.
    return OpcPackage{std::move(archive), std::move(content_types).value(), std::move(root_relationships),
                      std::move(rels_by_part)};
}

namespace {

// The entry of a part: the exact name first, then one equal but for ASCII
// case; a leading "/" ignored.
const ZipEntry* find_part_entry(const OpcPackage& package, std::string_view part_name) {
    // "/word/document.xml" is thus looked up as "word/document.xml", which lets callers pass a
    // resolved target as it stands.
    while (part_name.starts_with('/'))
        part_name.remove_prefix(1);
    const ZipEntry* entry = find_entry(package.archive, part_name);
    // The order matters when two entries differ only in case: with "a.xml" and "A.xml" both
    // present, asking for "A.xml" gives that entry and not whichever one the case-blind search
    // meets.
    return entry ? entry : find_entry_ci(package.archive, part_name);
}

}  // namespace

bool has_part(const OpcPackage& package, std::string_view part_name) {
    return find_part_entry(package, part_name) != nullptr;
}

ContainerResult<std::vector<std::uint8_t>> read_part(const OpcPackage& package, std::string_view part_name) {
    const ZipEntry* entry = find_part_entry(package, part_name);
    if (!entry)
        return ContainerError::opc(core::format("part not found: {}", part_name));
    auto bytes = read_xml_entry(package.archive, *entry);
    if (!bytes.ok())
        return std::move(bytes).error().with_context(core::format("reading part {}", part_name));
    return bytes;
}

// The span points into the package's own map, so it must not outlive the package or a change to
// that part's list.
std::span<const Relationship> part_relationships(const OpcPackage& package, std::string_view part_name) {
    auto found = package.rels_by_part.find(source_part_key(part_name));
    if (found == package.rels_by_part.end())
        return {};
    return found->second;
}

// No relationship is a success without a value, while a relationship whose target is missing is an
// error, so callers have to handle both outcomes.
ContainerResult<std::optional<core::DocumentMetadata>> read_package_core_properties(const OpcPackage& package) {
    const Relationship* core =
        first_relationship_of_type(package.root_relationships, core_properties_relationship_type);
    if (!core)
        return std::optional<core::DocumentMetadata>();
    // A package relationship's Target names its part from the root already.
    ZARN_TRY_ASSIGN(std::vector<std::uint8_t> bytes, read_part(package, core->target));
    // Malformed XML is not an error at this point: the result then holds whatever was read before
    // the fault, possibly nothing.
    return std::optional<core::DocumentMetadata>(read_core_properties(bytes));
}

}  // namespace zarn::containers
