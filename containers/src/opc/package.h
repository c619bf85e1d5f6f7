// OpcPackage: a ZIP archive seen as a package of named parts joined by typed
// relationships. opc_open parses the content types and every relationships
// part once; afterwards parts are read by name (decompressed on each read)
// and relationships looked up by source part.
#pragma once

#include "containers/src/error.h"
#include "containers/src/opc/content_types.h"
#include "containers/src/opc/relationship.h"
#include "containers/src/zip/archive.h"
#include "core/src/diagnostics.h"
#include "core/src/document/metadata.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarn::containers {

// Source-part key (see source_part_key) -> that part's relationships in
// document order.
using RelationshipsByPart = std::unordered_map<std::string, std::vector<Relationship>, ZipNameHash, std::equal_to<>>;

struct OpcPackage {
    ZipArchive archive;  // borrows the caller's bytes
    ContentTypes content_types;
    std::vector<Relationship> root_relationships;  // from _rels/.rels; empty when absent
    RelationshipsByPart rels_by_part;
};

// Opens the package in `bytes`, which must outlive it, with the default ZIP
// limits (250 MiB per entry, 500 MiB per package, 100:1). Fails with the ZIP
// reader's error unchanged; with "missing [Content_Types].xml" (Opc) when no
// entry has that name in any letter case; and with the error of reading or
// parsing the content types, _rels/.rels or any other relationships part,
// under the context "reading {}" or "parsing {}" naming the entry.
// Relationship faults are warnings to `diagnostics`, as are the archive's own.
ContainerResult<OpcPackage> opc_open(std::span<const std::uint8_t> bytes,
                                     std::shared_ptr<core::DiagnosticsSink> diagnostics);

// The bytes of the part (leading "/" ignored; the exact entry name first,
// then one equal but for ASCII case). Fails with "part not found: {}" (Opc)
// and with the ZIP reader's error under "reading part {}".
ContainerResult<std::vector<std::uint8_t>> read_part(const OpcPackage& package, std::string_view part_name);

// Whether the package holds the part, found as read_part finds it.
bool has_part(const OpcPackage& package, std::string_view part_name);

// The relationships of a part (leading "/" ignored, ASCII case ignored); empty
// when the part has no relationships part. The root relationships are
// OpcPackage::root_relationships.
std::span<const Relationship> part_relationships(const OpcPackage& package, std::string_view part_name);

// The core properties of the part the first package relationship of the
// core-properties type names (read without a sink): none when the package
// has no such relationship, read_part's error when the part cannot be read.
ContainerResult<std::optional<core::DocumentMetadata>> read_package_core_properties(const OpcPackage& package);

}  // namespace zarn::containers
