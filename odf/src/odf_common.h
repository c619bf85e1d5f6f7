// What every parser of the OpenDocument reader shares: the namespaces its
// elements are known by, skipping an element, the count attributes of
// tables and spaces, error contexts and the reader's warnings.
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

namespace zarn::odf {

inline constexpr std::string_view office_ns = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
inline constexpr std::string_view meta_ns = "urn:oasis:names:tc:opendocument:xmlns:meta:1.0";
inline constexpr std::string_view style_ns = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
inline constexpr std::string_view fo_ns = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
inline constexpr std::string_view text_ns = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
inline constexpr std::string_view table_ns = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
inline constexpr std::string_view draw_ns = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
inline constexpr std::string_view presentation_ns = "urn:oasis:names:tc:opendocument:xmlns:presentation:1.0";
inline constexpr std::string_view dc_ns = "http://purl.org/dc/elements/1.1/";

// Whether an element is `local_name` in namespace `ns`, by URI and local
// name, whatever prefix the file writes.
bool is_element(const containers::XmlStartElement& element, std::string_view ns, std::string_view local_name);
bool is_element(const containers::XmlEndElement& element, std::string_view ns, std::string_view local_name);

// Pushes one context onto an error and hands it back.
core::Error odf_error_context(core::Error error, std::string context);

// A warning of the reader's own kind (such as "OdsRowLimit"), level warning,
// without location.
core::Warning odf_warning(std::string_view kind_name, std::string_view message);

// A warning of the shared ResourceLimit kind, level warning, without
// location: a limit of the reader left part of the document out, so the
// output lacks what the file holds and the warning is shown by default.
core::Warning odf_limit_warning(std::string_view message);

// A failure of the XML reader as a core error with `context` as its one
// context; an event passes unchanged.
core::Result<containers::XmlEvent> odf_event_with_context(containers::ContainerResult<containers::XmlEvent> event,
                                                          std::string_view context);

// Consumes the rest of the element whose start was just read, with
// everything inside it; the end of input ends it quietly. A failure of the
// XML reader comes back with the context "skipping element".
core::Result<void> odf_skip_element(containers::XmlReader& reader);

// A count or span attribute ("number-columns-repeated", "c", ...): the first
// attribute with that local name as an unsigned 64-bit decimal, an optional
// "+" then digits only; 1 when absent, empty, a lone sign, any other
// character or past the range.
std::uint64_t odf_count_attribute(std::span<const containers::XmlAttribute> attributes, std::string_view local_name);

// An outline level attribute as an unsigned 8-bit decimal (optional "+",
// digits only, at most 255); none when absent or not such a number.
std::optional<std::uint8_t> odf_level_attribute(std::span<const containers::XmlAttribute> attributes,
                                                std::string_view local_name);

}  // namespace zarn::odf
