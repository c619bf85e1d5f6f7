/*
 * Turns the pictures of an opened document into image assets, trying each picture at most once.
 * The href lookup and both bulk passes end in asset_of, which records the outcome under the
 * picture's position in `images`. The recorded ids come from the `out` of the first try, so one
 * object must serve one output document.
 */
#include "odf/src/image_assets.h"

#include "core/src/document/image_assets.h"
#include "core/src/format.h"
#include "core/src/limits.h"
#include "odf/src/odf_common.h"

#include <algorithm>
#include <string>

namespace zarn::odf {

OdfImageAssets::OdfImageAssets(const OdfDocument& document, core::DiagnosticsSink& sink)
    : m_document(document), m_sink(sink), m_done(document.images.size(), false),
      m_asset(document.images.size()) {}

std::optional<std::uint64_t> OdfImageAssets::asset_for(core::Document& out, std::string_view href) {
    const auto found = m_document.image_of_href.find(std::string(href));
    if (found == m_document.image_of_href.end())
        return std::nullopt;
    return asset_of(out, found->second);
}

void OdfImageAssets::add_unplaced(core::Document& out) {
    for (std::size_t image = 0; image < m_document.images.size(); ++image)
        (void)asset_of(out, image);
}

void OdfImageAssets::add_package_pictures(core::Document& out) {
    const std::size_t count = m_document.images.size();
    // With 5 images and package_images 2, this visits positions 3 and 4; the min keeps the
    // subtraction from wrapping below zero.
    for (std::size_t image = count - std::min(m_document.package_images, count); image < count; ++image)
        (void)asset_of(out, image);
}

std::optional<std::uint64_t> OdfImageAssets::asset_of(core::Document& out, std::size_t image) {
    if (m_done[image])
        return m_asset[image];
    // Set before the attempt, so a refused picture stays empty and warns once, however often it is
    // placed.
    m_done[image] = true;
    m_asset[image] = core::push_image_asset(out, m_document.images[image].data);
    if (!m_asset[image])
        m_sink.warning(odf_warning("OdfImageBytesLimit",
                                   core::format("image bytes limit ({}) reached, skipping image {}",
                                                core::limits::max_document_image_bytes, image)));
    return m_asset[image];
}

}  // namespace zarn::odf
