// Builds small PPTX packages and presentation parts in memory for the
// reader's tests: the ZIP comes from the container tests' builder, the parts
// are XML text written in the test.
#pragma once

#include "containers/tests/opc/relationship_xml.h"
#include "containers/tests/zip/zip_builder.h"
#include "core/src/diagnostics.h"
#include "pptx/src/pptx_common.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::pptx::testing {

using containers::testing::core_properties_type;
using containers::testing::office_relationship;
using containers::testing::office_relationships;
using containers::testing::relationship;
using containers::testing::relationships_xml;

// A presentation part whose p:presentation holds `body`, with p, a and r
// bound to their namespaces.
inline std::string presentation_xml(std::string_view body, std::string_view presentationml = presentationml_uri) {
    return "<?xml version=\"1.0\"?><p:presentation xmlns:p=\"" + std::string(presentationml) +
           "\" xmlns:a=\"" + std::string(drawingml_uri) +
           "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" + std::string(body) +
           "</p:presentation>";
}

// A slide list of one p:sldId per relationship id.
inline std::string slide_list(const std::vector<std::string>& ids) {
    std::string list = "<p:sldIdLst>";
    for (std::size_t i = 0; i < ids.size(); ++i)
        list += "<p:sldId id=\"" + std::to_string(256 + i) + "\" r:id=\"" + ids[i] + "\"/>";
    return list + "</p:sldIdLst>";
}

// A slide part whose shape tree holds `shapes`, with p, a and r bound.
inline std::string slide_xml(std::string_view shapes) {
    return "<?xml version=\"1.0\"?><p:sld xmlns:p=\"" + std::string(presentationml_uri) + "\" xmlns:a=\"" +
           std::string(drawingml_uri) +
           "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><p:cSld><p:spTree>" +
           std::string(shapes) + "</p:spTree></p:cSld></p:sld>";
}

// A package of named parts; [Content_Types].xml is added when it is built.
struct MiniPptx {
    std::vector<std::pair<std::string, std::string>> parts;

    // The usual package: ppt/presentation.xml is the main part with
    // `presentation` as its content and `presentation_rels` as its
    // relationships.
    static MiniPptx with_presentation(std::string presentation, std::string_view presentation_rels = {}) {
        MiniPptx pptx;
        pptx.add("_rels/.rels",
                 relationships_xml(office_relationship("rId1", "officeDocument", "ppt/presentation.xml")));
        pptx.add("ppt/presentation.xml", std::move(presentation));
        pptx.add("ppt/_rels/presentation.xml.rels", relationships_xml(presentation_rels));
        return pptx;
    }

    MiniPptx& add(std::string name, std::string content) {
        parts.emplace_back(std::move(name), std::move(content));
        return *this;
    }

    std::vector<std::uint8_t> bytes() const {
        std::vector<containers::testing::TestEntry> entries;
        entries.push_back(containers::testing::stored_entry(
            "[Content_Types].xml",
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"));
        for (const auto& [name, content] : parts)
            entries.push_back(containers::testing::stored_entry(name, content));
        return containers::testing::build_zip(entries);
    }
};

// The kinds and messages of the warnings a collector holds, "Kind: message".
inline std::vector<std::string> warning_texts(core::DiagnosticsCollector& sink) {
    std::vector<std::string> texts;
    for (const core::Warning& warning : sink.take_warnings())
        texts.push_back(std::string(core::warning_kind_name(warning.kind)) + ": " + warning.message);
    return texts;
}

}  // namespace zarn::pptx::testing
