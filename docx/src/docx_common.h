// What every part of the DOCX reader shares: its warnings, the test for the
// WordprocessingML namespace, skipping an element it does not want, and
// turning a failed XML read into an error with a context.
#pragma once

#include "containers/src/error.h"
#include "containers/src/xml/reader.h"
#include "core/src/error.h"
#include "core/src/result.h"
#include "core/src/warning.h"

#include <string>
#include <string_view>

namespace zarn::docx {

// The WordprocessingML main namespace in its transitional (ECMA-376) and
// strict (ISO/IEC 29500) forms.
inline constexpr std::string_view wordml_transitional_uri =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr std::string_view wordml_strict_uri = "http://purl.oclc.org/ooxml/wordprocessingml/main";

// Whether a namespace URI is the WordprocessingML main namespace; elements
// count by their namespace, never by the prefix a file writes.
bool is_wordml_namespace(std::string_view uri);

// Whether an element is w:`local_name`.
bool is_wordml_element(const containers::XmlStartElement& element, std::string_view local_name);
bool is_wordml_element(const containers::XmlEndElement& element, std::string_view local_name);

// A warning of the reader's own kind (such as "DocxMissingStyles"), level
// warning, without location or byte offset. Owned texts convert too.
core::Warning docx_warning(std::string_view kind_name, std::string_view message);

// The warning of a limit that left part of the input out of the output:
// kind ResourceLimit, which is shown without -v, since the output lacks
// what the input holds.
core::Warning docx_limit_warning(std::string_view message);

// Consumes everything through the end tag of the element whose start tag was
// just read (nothing more for a self-closing one, whose end event the reader
// reports next).
core::Result<void> docx_skip_element(containers::XmlReader& reader);

// The event, or the container error as a core error with `context` pushed.
core::Result<containers::XmlEvent> docx_context_error(containers::ContainerResult<containers::XmlEvent> event,
                                                      std::string_view context);

}  // namespace zarn::docx
