// Builds small OpenDocument packages in memory for the opener's tests, and
// names the kinds of the warnings a sink heard. The ZIP comes from the
// container tests' builder; the parts are XML text written in the test.
#pragma once

#include "containers/tests/zip/zip_builder.h"
#include "core/src/diagnostics.h"
#include "core/src/warning.h"
#include "odf/src/document.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::odf::testing {

using containers::testing::Bytes;
using containers::testing::TestEntry;

inline constexpr std::string_view odt_type = "application/vnd.oasis.opendocument.text";
inline constexpr std::string_view ods_type = "application/vnd.oasis.opendocument.spreadsheet";
inline constexpr std::string_view odp_type = "application/vnd.oasis.opendocument.presentation";

// A content.xml whose office:body holds `body`, with the office, text,
// table, draw and presentation prefixes bound.
inline std::string package_content_xml(std::string_view body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<office:document-content"
           " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
           " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
           " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
           " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
           " xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\""
           " xmlns:xlink=\"http://www.w3.org/1999/xlink\"><office:body>" +
           std::string(body) + "</office:body></office:document-content>";
}

// A manifest whose root entry has the media type `type`.
inline std::string package_manifest_xml(std::string_view type) {
    return "<?xml version=\"1.0\"?><manifest:manifest"
           " xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
           "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"" +
           std::string(type) + "\"/></manifest:manifest>";
}

inline TestEntry package_entry(std::string name, std::string_view content) {
    return containers::testing::stored_entry(std::move(name), content);
}

// An entry that claims DEFLATE but holds bytes that do not inflate, so the
// archive opens and reading the entry fails.
inline TestEntry unreadable_entry(std::string name) {
    TestEntry entry = containers::testing::stored_entry(std::move(name), "\xff\xff\xff\xff");
    entry.method = 8;
    entry.uncompressed_size = 64;
    return entry;
}

inline Bytes build_package(const std::vector<TestEntry>& entries) { return containers::testing::build_zip(entries); }

// The kind names of the warnings, in the order they were heard.
inline std::vector<std::string> warning_kinds(const std::vector<core::Warning>& warnings) {
    std::vector<std::string> kinds;
    for (const core::Warning& warning : warnings)
        kinds.push_back(warning.kind.custom_name);
    return kinds;
}

// A package opened from `entries`, with the warnings it sent.
struct OpenedPackage {
    core::Result<OdfDocument> document;
    std::vector<core::Warning> warnings;
};

inline OpenedPackage open_entries(const std::vector<TestEntry>& entries) {
    const auto bytes = build_package(entries);
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    auto document = open_odf(bytes, sink);
    return {std::move(document), sink->take_warnings()};
}

}  // namespace zarn::odf::testing
