// What every parser of the PPTX reader shares: PresentationML and DrawingML
// elements known by namespace (transitional or strict), one element depth
// counter per part, skipping an element, the integer attributes of
// drawings, error contexts and the reader's warnings.
#pragma once

#include "containers/src/error.h"
#include "containers/src/xml/reader.h"
#include "core/src/error.h"
#include "core/src/result.h"
#include "core/src/warning.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zarn::pptx {

// The PresentationML (p:) and DrawingML (a:) main namespaces, each in its
// transitional (ECMA-376) and strict (ISO/IEC 29500) form.
inline constexpr std::string_view presentationml_uri = "http://schemas.openxmlformats.org/presentationml/2006/main";
inline constexpr std::string_view presentationml_strict_uri = "http://purl.oclc.org/ooxml/presentationml/main";
inline constexpr std::string_view drawingml_uri = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr std::string_view drawingml_strict_uri = "http://purl.oclc.org/ooxml/drawingml/main";

// English metric units, the lengths of drawings, per point.
inline constexpr double emu_per_point = 12'700.0;

bool is_presentationml_namespace(std::string_view uri);
bool is_drawingml_namespace(std::string_view uri);

// Whether an element is p:`local_name` or a:`local_name`, by namespace URI,
// whatever prefix the file writes; an element without a namespace is neither.
bool is_p_element(const containers::XmlStartElement& element, std::string_view local_name);
bool is_p_element(const containers::XmlEndElement& element, std::string_view local_name);
bool is_a_element(const containers::XmlStartElement& element, std::string_view local_name);
bool is_a_element(const containers::XmlEndElement& element, std::string_view local_name);

// A part's XML reader with the element depth every parser of the part
// shares. A parser notes the depth when it is entered (its own start tag
// already counted) and stops at the first end tag that takes the depth
// below that value, or at the end of input.
struct PptxPartReader {
    containers::XmlReader* xml = nullptr;
    std::uint32_t depth = 0;
};

// The next event, counted: a start tag adds one (held at the largest
// value), an end tag takes one away (held at 0). A self-closing tag gives
// both.
containers::ContainerResult<containers::XmlEvent> pptx_next_event(PptxPartReader& reader);

// Consumes the rest of the element whose start tag was just read, with
// everything inside it. A failure of the XML reader comes back with the
// context "skipping element".
core::Result<void> pptx_skip_element(PptxPartReader& reader);

// The first attribute named `local_name` as a signed 64-bit decimal with an
// optional sign; 0 when absent, empty, a lone sign, any other character or
// out of range.
std::int64_t attr_i64(std::span<const containers::XmlAttribute> attributes, std::string_view local_name);

// Pushes one context onto an error and hands it back.
core::Error pptx_error_context(core::Error error, std::string context);

// A failure of the XML reader as a core error with the walk's one context.
core::Error pptx_xml_error(containers::ContainerError error, std::string context);

// A warning of the reader's own kind (such as "PptxSlideLimit"), level
// warning, without location.
core::Warning pptx_warning(std::string_view kind_name, std::string_view message);

// The warning of a limit that left part of the presentation out of the
// output: kind ResourceLimit, which is shown without -v.
core::Warning pptx_limit_warning(std::string_view message);

}  // namespace zarn::pptx
