// OdfDocument: an opened OpenDocument package, text document, spreadsheet
// or presentation by the body found in it, with its metadata and, for a
// text document, its styles and images.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/document/metadata.h"
#include "core/src/document/page_records.h"
#include "core/src/result.h"
#include "odf/src/kind.h"
#include "odf/src/odp.h"
#include "odf/src/ods.h"
#include "odf/src/odt/body.h"
#include "odf/src/page_layout.h"
#include "odf/src/styles.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace zarn::odf {

// Its alternative is the document's kind: Text, Spreadsheet, Presentation.
using OdfBody = std::variant<OdtBody, std::vector<OdsSheet>, std::vector<OdpSlide>>;

struct OdfDocument {
    std::vector<std::string> parse_warnings;  // the ODT body's skipped texts
    // The pictures the body names that could be read, each href once, in
    // the order first named.
    std::vector<core::PageImage> images;
    std::unordered_map<std::string, std::size_t> image_of_href;  // href as written to its position in images
    // The last `package_images` of images are the package's pictures that
    // the body does not name, which nothing places.
    std::size_t package_images = 0;
    core::DocumentMetadata metadata;          // page count 0 here; see odf_metadata
    OdfBody body;
    OdfStyleMap styles;  // ODT only
    std::optional<OdfPageSize> slide_size;  // ODP only, when styles.xml gives one
};

OdfKind odf_kind(const OdfDocument& document);

// 1 for a text document, the sheets or slides otherwise.
std::uint64_t odf_page_count(const OdfDocument& document);

// Opens a package from the whole file; warnings go to `sink`.
core::Result<OdfDocument> open_odf(std::span<const std::uint8_t> bytes,
                                   const std::shared_ptr<core::DiagnosticsSink>& sink);

}  // namespace zarn::odf
