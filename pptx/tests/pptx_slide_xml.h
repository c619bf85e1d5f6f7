// Slide and notes parts written in tests: a shape tree body wrapped in the
// root, cSld and spTree elements with the p:, a:, r: and mc: namespaces
// declared, so a case shows only the markup it is about.
#pragma once

#include "pptx/src/pptx_common.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zarn::pptx::test {

inline std::string part_namespaces() {
    return std::string(" xmlns:p=\"") + std::string(presentationml_uri) + "\" xmlns:a=\"" +
           std::string(drawingml_uri) +
           "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
           " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
}

// `root` (such as "p:sld") with the namespaces, holding `body` as written.
inline std::string part_xml(std::string_view root, std::string_view body) {
    return "<" + std::string(root) + part_namespaces() + ">" + std::string(body) + "</" + std::string(root) + ">";
}

// A slide whose shape tree holds `shapes`.
inline std::string slide_xml(std::string_view shapes) {
    return part_xml("p:sld", "<p:cSld><p:spTree>" + std::string(shapes) + "</p:spTree></p:cSld>");
}

// A notes slide whose shape tree holds `shapes`.
inline std::string notes_xml(std::string_view shapes) {
    return part_xml("p:notes", "<p:cSld><p:spTree>" + std::string(shapes) + "</p:spTree></p:cSld>");
}

inline std::span<const std::uint8_t> part_bytes(const std::string& xml) {
    return {reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()};
}

}  // namespace zarn::pptx::test
