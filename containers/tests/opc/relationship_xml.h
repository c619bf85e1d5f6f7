// Relationships parts written in tests of the package readers: one
// <Relationship> element, the transitional officeDocument family, and the
// <Relationships> root around them.
#pragma once

#include <string>
#include <string_view>

namespace zarn::containers::testing {

inline constexpr std::string_view package_relationships_uri =
    "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr std::string_view office_relationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
inline constexpr std::string_view strict_office_relationships =
    "http://purl.oclc.org/ooxml/officeDocument/relationships/";
inline constexpr std::string_view core_properties_type =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";

// One <Relationship> element; `type` is a full URI. `mode` is written as
// TargetMode when not empty.
inline std::string relationship(std::string_view id, std::string_view type, std::string_view target,
                                std::string_view mode = {}) {
    std::string xml = "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(type) + "\" Target=\"" +
                      std::string(target) + "\"";
    if (!mode.empty())
        xml += " TargetMode=\"" + std::string(mode) + "\"";
    return xml + "/>";
}

// A relationship of the transitional officeDocument family ("slide",
// "worksheet", "hyperlink" ...).
inline std::string office_relationship(std::string_view id, std::string_view kind, std::string_view target,
                                       std::string_view mode = {}) {
    return relationship(id, std::string(office_relationships) + std::string(kind), target, mode);
}

inline std::string relationships_xml(std::string_view items) {
    return "<Relationships xmlns=\"" + std::string(package_relationships_uri) + "\">" + std::string(items) +
           "</Relationships>";
}

}  // namespace zarn::containers::testing
