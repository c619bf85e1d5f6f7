// The pictures of an OpenDocument package in conversion: each picture the
// body places becomes one image asset of the document the first time it is
// placed, whatever href names it again.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/document/document.h"
#include "odf/src/document.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zarn::odf {

class OdfImageAssets {
public:
    OdfImageAssets(const OdfDocument& document, core::DiagnosticsSink& sink);

    // The asset of the picture `href` names, appended to `out.images` the
    // first time. None when the opening could not read it (it warned then)
    // or when the document's pictures would pass
    // core::limits::max_document_image_bytes (warning OdfImageBytesLimit).
    std::optional<std::uint64_t> asset_for(core::Document& out, std::string_view href);

    // Appends the pictures that nothing placed, in the order the body named
    // them, so that every picture read is listed.
    void add_unplaced(core::Document& out);

    // Appends the package's pictures that the body does not name.
    void add_package_pictures(core::Document& out);

private:
    std::optional<std::uint64_t> asset_of(core::Document& out, std::size_t image);

    const OdfDocument& m_document;
    core::DiagnosticsSink& m_sink;
    std::vector<bool> m_done;  // per picture of the document: an asset was tried
    std::vector<std::optional<std::uint64_t>> m_asset;
};

}  // namespace zarn::odf
