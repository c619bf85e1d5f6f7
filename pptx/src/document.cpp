#include "pptx/src/document.h"

#include "containers/src/opc/rel_type.h"

namespace zarn::pptx {

// Stand-ins until the package is read.
core::Result<PptxDocument> open_pptx(std::span<const std::uint8_t>, std::shared_ptr<core::DiagnosticsSink>) {
    return core::Error("PPTX not yet read");
}

std::unordered_map<std::string_view, const containers::Relationship*> pptx_rels_by_id(
    std::span<const containers::Relationship> relationships) {
    std::unordered_map<std::string_view, const containers::Relationship*> map;
    for (const containers::Relationship& relationship : relationships)
        map.insert_or_assign(std::string_view(relationship.id), &relationship);
    return map;
}

std::unordered_map<std::string_view, const containers::Relationship*> pptx_image_rel(
    std::span<const containers::Relationship> relationships) {
    constexpr std::string_view image_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
    std::unordered_map<std::string_view, const containers::Relationship*> map;
    for (const containers::Relationship& relationship : relationships)
        if (containers::rel_type_matches(relationship.rel_type, image_type))
            map.insert_or_assign(std::string_view(relationship.id), &relationship);
    return map;
}

}  // namespace zarn::pptx
