// The relationship types the DOCX reader follows, in their transitional
// form; rel_type_matches accepts their strict equivalents too.
#pragma once

#include <string_view>

namespace zarn::docx {

// Names, as full URIs, the kinds of link between package parts that the reader looks for. Being
// inline constexpr views of literals, they need no initialization at run time and share one
// definition across the files that include them.
inline constexpr std::string_view office_document_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr std::string_view styles_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr std::string_view numbering_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering";
// Unlike the part links here, a hyperlink's target is normally an address outside the package.
inline constexpr std::string_view hyperlink_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
// Pictures in a run name such a relationship by id, through a:blip or v:imagedata.
inline constexpr std::string_view image_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr std::string_view header_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
inline constexpr std::string_view footer_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";
// Footnotes and endnotes are separate parts, each with its own ids, so references to them have to
// say which kind they mean.
inline constexpr std::string_view footnotes_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes";
inline constexpr std::string_view endnotes_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/endnotes";
inline constexpr std::string_view comments_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";

}  // namespace zarn::docx
