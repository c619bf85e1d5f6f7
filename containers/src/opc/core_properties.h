// The core properties of a package (docProps/core.xml): title, creator,
// subject, description, keywords, dates and last editor, read into the
// document metadata.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/document/metadata.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace zarn::containers {

inline constexpr std::string_view dublin_core_namespace = "http://purl.org/dc/elements/1.1/";
inline constexpr std::string_view dublin_core_terms_namespace = "http://purl.org/dc/terms/";
inline constexpr std::string_view core_properties_namespace =
    "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";

// Fills title (dc:title), author and creator (both dc:creator), subject
// (dc:subject), creation_date (dcterms:created), modification_date
// (dcterms:modified), the dates in the common ISO 8601 form
// (core/src/date_text.h), and the properties "description" (dc:description),
// "keywords" (cp:keywords, as written) and "lastModifiedBy"
// (cp:lastModifiedBy). Elements are matched by local name
// and namespace URI, never by prefix; texts are trimmed of White_Space, an
// empty one is ignored and the last one wins. Never fails: invalid UTF-8
// gives the empty record, malformed XML what was read before the fault.
// `sink` only hears of mismatched end tags.
core::DocumentMetadata read_core_properties(std::span<const std::uint8_t> bytes,
                                            std::shared_ptr<core::DiagnosticsSink> sink = nullptr);

}  // namespace zarn::containers
