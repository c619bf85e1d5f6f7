// Header and footer parts: every one the main part's relationships name,
// each read into its list of paragraphs.
#pragma once

#include "containers/src/opc/package.h"
#include "core/src/diagnostics.h"
#include "docx/src/paragraph.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zarn::docx {

enum class DocxHeaderFooterKind : std::uint8_t { Header, Footer };

// The paragraphs of each header (or footer) part, in the order of the main
// part's relationships; a part named twice is read twice. A part that
// cannot be read gives DocxMissingHeader (DocxMissingFooter), one that
// cannot be parsed DocxHeaderParseError (DocxFooterParseError), and is left
// out. Never fails.
std::vector<std::vector<DocxParagraph>> parse_docx_header_footer(const containers::OpcPackage& package,
                                                                 std::string_view main_part,
                                                                 core::DiagnosticsSink& sink,
                                                                 DocxHeaderFooterKind kind,
                                                                 const DocxStyleMap* styles = nullptr);

}  // namespace zarn::docx
