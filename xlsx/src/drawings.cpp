/*
 * Collects the image bytes that sheets show through their drawings by following relationships in
 * two hops: sheet part to drawing part, then drawing part to image part. The entry function
 * handles one sheet per call against a shared XlsxPictures, so image bytes, lookup table and limit
 * flag carry over between sheets. Calls must come in sheet order, because each one appends the
 * next entry of sheet_images.
 */
#include "xlsx/src/drawings.h"

#include "containers/src/opc/part_name.h"
#include "containers/src/opc/rel_type.h"
#include "core/src/format.h"
#include "xlsx/src/limits.h"
#include "xlsx/src/relationship_types.h"
#include "xlsx/src/xlsx_common.h"

#include <unordered_set>
#include <utility>

namespace zarn::xlsx {

namespace {

// The part's position in pictures.images, reading it on first sight; none
// when it cannot be read or the limit is reached.
std::optional<std::size_t> picture_of_part(const containers::OpcPackage& package, const std::string& part,
                                           XlsxPictures& pictures, core::DiagnosticsSink& sink) {
    // The lookup comes before the limit test, so a picture already read is still listed on later
    // sheets once the limit is reached. A stored none answers here too, which keeps an unreadable
    // part to one read and one warning.
    if (const auto known = pictures.index_of_part.find(part); known != pictures.index_of_part.end())
        return known->second;
    if (pictures.images.size() >= limits::max_pictures) {
        if (!pictures.limit_warned)
            sink.warning(xlsx_warning("XlsxMaxPictures", core::format("picture limit ({}) reached, skipping remaining",
                                                                      limits::max_pictures)));
        pictures.limit_warned = true;
        return std::nullopt;
    }
    auto bytes = containers::read_part(package, part);
    if (!bytes.ok()) {
        sink.warning(xlsx_warning("XlsxImageMissing",
                                  core::format("could not read image part {}: {}", part, bytes.error().text())));
        pictures.index_of_part.emplace(part, std::nullopt);
        return std::nullopt;
    }
    pictures.images.push_back(std::move(bytes).value());
    pictures.index_of_part.emplace(part, pictures.images.size() - 1);
    return pictures.images.size() - 1;
}

}  // namespace

void xlsx_read_sheet_pictures(const containers::OpcPackage& package, std::string_view sheet_part,
                              std::span<const containers::Relationship> sheet_relationships, XlsxPictures& pictures,
                              core::DiagnosticsSink& sink) {
    // Added before any relationship is looked at, so a sheet without drawings still gets an empty
    // entry and later sheets keep their index. The reference stays valid because picture_of_part
    // grows only images and index_of_part.
    std::vector<std::size_t>& sheet = pictures.sheet_images.emplace_back();
    // A drawing named again, or a picture a sheet holds twice, adds nothing:
    // a sheet lists at most limits::max_pictures pictures however its
    // relationships repeat.
    std::unordered_set<std::string> drawings_seen;
    std::unordered_set<std::size_t> in_sheet;
    for (const containers::Relationship& drawing : sheet_relationships) {
        if (!containers::rel_type_matches(drawing.rel_type, drawing_relationship_type))
            continue;
        // A target is resolved against the part that owns the relationship: the sheet here, the
        // drawing for the images below.
        const std::string drawing_part = containers::resolve_part_target(sheet_part, drawing.target);
        if (!drawings_seen.insert(drawing_part).second)
            continue;
        if (!containers::has_part(package, drawing_part)) {
            sink.warning(xlsx_warning("XlsxImageMissing", core::format("drawing part {} not found", drawing_part)));
            continue;
        }
        for (const containers::Relationship& image : containers::part_relationships(package, drawing_part)) {
            if (!containers::rel_type_matches(image.rel_type, image_relationship_type))
                continue;
            const std::string image_part = containers::resolve_part_target(drawing_part, image.target);
            const std::optional<std::size_t> index = picture_of_part(package, image_part, pictures, sink);
            if (index && in_sheet.insert(*index).second)
                sheet.push_back(*index);
        }
    }
}

}  // namespace zarn::xlsx
