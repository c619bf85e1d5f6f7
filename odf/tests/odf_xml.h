// Small OpenDocument parts for the reader's tests, written inline: a body
// wrapped in the office, text, table, draw and presentation namespaces, and
// a sink that keeps the warnings it receives.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/warning.h"
#include "odf/src/odf_common.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::odf::testing {

// A content.xml whose office:body holds `body`, every ODF namespace bound
// to its usual prefix.
inline std::string odf_content_xml(std::string_view body) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content xmlns:office=\"";
    xml.append(office_ns).append("\" xmlns:text=\"").append(text_ns);
    xml.append("\" xmlns:table=\"").append(table_ns).append("\" xmlns:draw=\"").append(draw_ns);
    xml.append("\" xmlns:presentation=\"").append(presentation_ns).append("\" xmlns:style=\"").append(style_ns);
    xml.append("\" xmlns:fo=\"").append(fo_ns).append("\" xmlns:dc=\"").append(dc_ns).append("\">");
    xml.append("<office:body>").append(body).append("</office:body></office:document-content>");
    return xml;
}

// A content.xml with `sheets` inside office:spreadsheet.
inline std::string ods_content_xml(std::string_view sheets) {
    return odf_content_xml("<office:spreadsheet>" + std::string(sheets) + "</office:spreadsheet>");
}

// A content.xml with `pages` inside office:presentation.
inline std::string odp_content_xml(std::string_view pages) {
    return odf_content_xml("<office:presentation>" + std::string(pages) + "</office:presentation>");
}

inline std::span<const std::uint8_t> odf_bytes(std::string_view xml) {
    return {reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()};
}

// The kind names of `warnings`, in order.
inline std::vector<std::string> odf_warning_kinds(const std::vector<core::Warning>& warnings) {
    std::vector<std::string> kinds;
    for (const core::Warning& warning : warnings)
        kinds.emplace_back(core::warning_kind_name(warning.kind));
    return kinds;
}

// Keeps each warning it receives, repeats included, so a test counts one
// per occurrence.
class OdfRecordingSink final : public core::DiagnosticsSink {
public:
    void warning(core::Warning record) override { warnings.push_back(std::move(record)); }
    void info(core::Warning record) override { warnings.push_back(std::move(record)); }
    std::vector<core::Warning> warnings;
};

}  // namespace zarn::odf::testing
