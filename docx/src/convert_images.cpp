/*
 * Turns picture references into image assets of the document and reports each failure as a
 * warning, never as an error to the caller. Both entry points end in asset_of_part, which opens
 * the package on first need and keeps the outcome under the part name, so placed, unplaced and
 * failed pictures share one record. Assets are numbered as they are met: the pictures of runs come
 * first only if add_unplaced is called after the last asset_for.
 */
#include "docx/src/convert_images.h"

#include "core/src/document/image_assets.h"
#include "core/src/format.h"
#include "core/src/limits.h"
#include "docx/src/docx_common.h"
#include "docx/src/limits.h"

#include <utility>
#include <vector>

namespace zarn::docx {

// The record is keyed by part name, not relationship id, so two ids that lead to the same part
// give the same asset.
std::optional<std::uint64_t> DocxImageAssets::asset_for(core::Document& out, std::string_view relationship_id,
                                                        DocxImageSource source) {
    // This test must come before the lookup: relationship ids are unique only within one part, so
    // a header's id could match an unrelated picture of the main part.
    if (source == DocxImageSource::OtherPart) {
        if (!m_outside_warned)
            m_source.sink->warning(docx_warning("DocxImageOutsideBody",
                                                "pictures of headers, footers and notes are not placed"));
        m_outside_warned = true;
        return std::nullopt;
    }
    const auto target = m_source.image_targets.find(std::string(relationship_id));
    if (target == m_source.image_targets.end()) {
        m_source.sink->warning(docx_warning(
            "DocxImageRelMissing", core::format("picture relationship {} not found", relationship_id)));
        return std::nullopt;
    }
    return asset_of_part(out, target->second);
}

void DocxImageAssets::add_unplaced(core::Document& out) {
    // Parts a run has placed are found in m_assets and append nothing, so the whole list can be
    // walked.
    for (const std::string& part : m_source.image_parts)
        (void)asset_of_part(out, part);
    if (!m_source.package_bytes)
        return;
    // The ZIP directory alone says whether pictures are left; the package
    // is opened again only to read them.
    std::optional<containers::ZipArchive> listing;
    // Points into m_package or into `listing`, which is declared outside the branch so that the
    // entries stay alive for the loop below.
    const containers::ZipArchive* archive = m_package ? &m_package->archive : nullptr;
    if (!archive) {
        auto opened = containers::zip_open(*m_source.package_bytes, nullptr, containers::default_zip_limits);
        if (!opened.ok())
            return;  // the parse opened it; asset_of_part reports a failure to read
        listing.emplace(std::move(opened).value());
        archive = &*listing;
    }
    std::vector<std::string> others;
    for (const containers::ZipEntry& entry : archive->entries()) {
        // Parts that failed earlier are in m_assets too, so they are neither tried nor warned
        // about again. A name ending in a slash is a folder entry.
        if (!entry.name.starts_with("word/media/") || entry.name.ends_with("/") || m_assets.count(entry.name) != 0)
            continue;
        // Tested after the filter, so exactly the limit passes silently and only one further
        // picture brings the warning.
        if (others.size() == limits::max_image_parts) {
            m_source.sink->warning(docx_warning(
                "DocxMaxImages", core::format("image limit ({}) reached, skipping remaining", limits::max_image_parts)));
            break;
        }
        others.push_back(entry.name);
    }
    for (const std::string& part : others)
        (void)asset_of_part(out, part);
}

// Tries to open at most once: either m_package or m_package_failed is set afterwards, and later
// calls only report the result.
bool DocxImageAssets::open_package() {
    if (!m_package && !m_package_failed) {
        // The package was closed after parsing; its bytes are still shared.
        auto opened = containers::opc_open(m_source.package_bytes ? std::span<const std::uint8_t>(*m_source.package_bytes)
                                                                   : std::span<const std::uint8_t>(),
                                           m_source.sink);
        if (opened.ok()) {
            m_package.emplace(std::move(opened).value());
        } else {
            m_package_failed = true;
            m_source.sink->warning(docx_warning(
                "DocxImageReopenFailed",
                core::format("could not re-open package for images: {}", opened.error().text())));
        }
    }
    return m_package.has_value();
}

std::optional<std::uint64_t> DocxImageAssets::asset_of_part(core::Document& out, const std::string& part_name) {
    if (const auto known = m_assets.find(part_name); known != m_assets.end())
        return known->second;
    if (!open_package())
        return std::nullopt;
    std::optional<std::uint64_t> asset;
    auto bytes = containers::read_part(*m_package, part_name);
    if (!bytes.ok()) {
        m_source.sink->warning(docx_warning(
            "DocxImageMissing", core::format("could not read image part {}: {}", part_name, bytes.error().text())));
    } else {
        asset = core::push_image_asset(out, std::move(bytes).value());
        if (!asset)
            m_source.sink->warning(docx_warning(
                "DocxImageBytesLimit", core::format("image bytes limit ({}) reached, skipping image part {}",
                                                    core::limits::max_document_image_bytes, part_name)));
    }
    // A failed read is stored as none, which keeps its warning to one per part.
    m_assets.emplace(part_name, asset);
    return asset;
}

}  // namespace zarn::docx
