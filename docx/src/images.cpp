/*
 * Finds image parts through relationships and reads their bytes on demand. Names are resolved
 * while the relationships are at hand, once as an ordered list and once as a map by Id. The bytes
 * come later: docx_load_images re-opens the package from the bytes the document kept, reads the
 * listed names and stores the result in the document's cell.
 */
#include "docx/src/images.h"

#include "containers/src/opc/package.h"
#include "containers/src/opc/part_name.h"
#include "containers/src/opc/rel_type.h"
#include "core/src/format.h"
#include "docx/src/docx_common.h"
#include "docx/src/limits.h"
#include "docx/src/relationship_types.h"

namespace zarn::docx {

std::vector<std::string> docx_image_parts(std::span<const containers::Relationship> relationships,
                                          std::string_view main_part_name, core::DiagnosticsSink& sink) {
    std::vector<std::string> names;
    for (const containers::Relationship& relationship : relationships) {
        // The limit is tested before the type, so the warning needs a further relationship: a list
        // that ends exactly at the limit gives none.
        if (names.size() >= limits::max_image_parts) {
            sink.warning(docx_warning("DocxMaxImages", core::format("image limit ({}) reached, skipping remaining",
                                                                    limits::max_image_parts)));
            break;
        }
        if (!containers::rel_type_matches(relationship.rel_type, image_relationship_type))
            continue;
        std::string name = containers::resolve_part_target(main_part_name, relationship.target);
        // For example "/word/media/image1.png" is kept as "word/media/image1.png".
        name.erase(0, 1);  // the resolved name always starts with "/"
        names.push_back(std::move(name));
    }
    return names;
}

std::unordered_map<std::string, std::string> docx_image_targets(std::span<const containers::Relationship> relationships,
                                                                std::string_view main_part_name) {
    // No limit applies here, so the map can name parts that docx_image_parts left out of its list.
    std::unordered_map<std::string, std::string> targets;
    for (const containers::Relationship& relationship : relationships) {
        if (!containers::rel_type_matches(relationship.rel_type, image_relationship_type))
            continue;
        std::string name = containers::resolve_part_target(main_part_name, relationship.target);
        name.erase(0, 1);  // the resolved name always starts with "/"
        targets.insert_or_assign(relationship.id, std::move(name));
    }
    return targets;
}

std::vector<DocxSharedBytes> docx_read_image_parts(const DocxSharedBytes& package,
                                                   std::span<const std::string> image_parts,
                                                   const std::shared_ptr<core::DiagnosticsSink>& sink) {
    std::vector<DocxSharedBytes> images;
    // Returns before the sink is used. Past this point the sink must not be null, since failures
    // are reported through it without a check.
    if (image_parts.empty() || !package)
        return images;
    auto opened = containers::opc_open(*package, sink);
    if (!opened.ok()) {
        sink->warning(docx_warning("DocxImageReopenFailed",
                                   core::format("could not re-open package for images: {}", opened.error().text())));
        return images;
    }
    images.reserve(image_parts.size());
    for (const std::string& name : image_parts) {
        auto bytes = containers::read_part(opened.value(), name);
        if (!bytes.ok()) {
            sink->warning(docx_warning("DocxImageMissing",
                                       core::format("could not read image part {}: {}", name, bytes.error().text())));
            // Positions in the result need not match image_parts: with names a, b, c and b
            // unreadable, c is at index 1.
            continue;
        }
        // Each image has its own shared owner, so a holder can keep one without keeping the list
        // or the package bytes.
        images.push_back(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes).value()));
    }
    return images;
}

const std::vector<DocxSharedBytes>& docx_load_images(const DocxDocument& document) {
    // An empty list from a failed re-open is kept like any other, so later calls neither try again
    // nor repeat the warning.
    return document.images.get_or_init(
        [&] { return docx_read_image_parts(document.package_bytes, document.image_parts, document.sink); });
}

}  // namespace zarn::docx
