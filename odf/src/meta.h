// The two small parts of a package that the opener reads besides the body:
// the manifest, whose root entry names the package's media type, and
// meta.xml, whose Dublin Core and OpenDocument elements give the metadata.
#pragma once

#include "core/src/document/metadata.h"
#include "core/src/result.h"
#include "odf/src/kind.h"

#include <cstdint>
#include <optional>
#include <span>

namespace zarn::odf {

// The kind named by the manifest's root entry ("/"), the last one listed
// deciding; none when no root entry names one of the three media types.
core::Result<std::optional<OdfKind>> parse_odf_manifest(std::span<const std::uint8_t> bytes);

// Title, subject, dates (in the common ISO 8601 form of
// core/src/date_text.h, without an offset when the file gives none) and
// keywords of meta.xml; the initial creator as
// author and creator, and the last editor (dc:creator) as the property
// "lastModifiedBy". The page count stays 0.
core::Result<core::DocumentMetadata> parse_odf_meta(std::span<const std::uint8_t> bytes);

}  // namespace zarn::odf
