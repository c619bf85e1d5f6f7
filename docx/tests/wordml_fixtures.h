// Small WordprocessingML parts for the DOCX tests, written inline, and a
// sink that keeps every warning it receives.
#pragma once

#include "core/src/diagnostics.h"
#include "core/tests/source_files.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::docx::testing {

inline constexpr std::string_view transitional_ns = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr std::string_view strict_ns = "http://purl.oclc.org/ooxml/wordprocessingml/main";

// The bytes of a text, as a part reader takes them.
inline std::span<const std::uint8_t> part_bytes(std::string_view xml) {
    return {reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()};
}

// `body` inside a root element `root` that binds the prefix w to `ns`.
inline std::string wordml_part(std::string_view root, std::string_view body,
                               std::string_view ns = transitional_ns) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:";
    xml.append(root).append(" xmlns:w=\"").append(ns).append("\">");
    xml.append(body);
    xml.append("</w:").append(root).append(">");
    return xml;
}

// A file under docx/tests/data/, whole, or nothing when it cannot be read.
inline std::vector<std::uint8_t> read_data_file(std::string_view name) {
    return core::testing::read_source_bytes("docx/tests/data/" + std::string(name));
}

// Keeps each warning, repeats included, so a test counts one per occurrence.
class RecordingSink final : public core::DiagnosticsSink {
public:
    void warning(core::Warning record) override { warnings.push_back(std::move(record)); }
    void info(core::Warning record) override { infos.push_back(std::move(record)); }
    std::vector<core::Warning> warnings;
    std::vector<core::Warning> infos;
};

}  // namespace zarn::docx::testing
