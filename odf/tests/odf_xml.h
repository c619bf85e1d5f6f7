// Small OpenDocument parts for the ODF tests, written inline: a styles part
// and a meta.xml wrapped in the namespaces they use, and the bytes of a
// text as the parsers take them.
#pragma once

#include "odf/src/odf_common.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zarn::odf::testing {

inline std::span<const std::uint8_t> odf_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// `body` inside an office:document-styles root that binds the office,
// style, fo and text prefixes.
inline std::string odf_styles_part(std::string_view body) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles xmlns:office=\"";
    xml.append(office_ns).append("\" xmlns:style=\"").append(style_ns);
    xml.append("\" xmlns:fo=\"").append(fo_ns).append("\" xmlns:text=\"").append(text_ns).append("\">");
    xml.append(body);
    xml.append("</office:document-styles>");
    return xml;
}

// `children` as the content of office:meta inside an office:document-meta
// root that binds the office, meta, dc and text prefixes.
inline std::string odf_meta_part(std::string_view children) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-meta xmlns:office=\"";
    xml.append(office_ns).append("\" xmlns:meta=\"").append(meta_ns);
    xml.append("\" xmlns:dc=\"").append(dc_ns).append("\" xmlns:text=\"").append(text_ns).append("\">");
    xml.append("<office:meta>").append(children).append("</office:meta>");
    xml.append("</office:document-meta>");
    return xml;
}

}  // namespace zarn::odf::testing
