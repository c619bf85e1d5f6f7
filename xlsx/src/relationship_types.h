// The relationship types the XLSX reader follows, in their transitional
// form; rel_type_matches accepts their strict equivalents too.
#pragma once

#include <string_view>

namespace zarn::xlsx {

// Relationship types are identifiers rather than places to fetch, so their spelling and letter
// case must stay exactly as written. This one leads from the package to its main part, the
// workbook.
inline constexpr std::string_view office_document_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr std::string_view shared_strings_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
inline constexpr std::string_view styles_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr std::string_view hyperlink_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
// A sheet's relationships name its drawing part, and the drawing's own relationships name the
// images, so reaching a picture takes both types.
inline constexpr std::string_view drawing_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing";
inline constexpr std::string_view image_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

}  // namespace zarn::xlsx
