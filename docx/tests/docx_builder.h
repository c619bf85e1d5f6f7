// Builds small DOCX packages and WordprocessingML fragments in memory for
// the reader's tests: the ZIP comes from the container tests' builder, the
// parts are XML text written in the test.
#pragma once

#include "containers/src/xml/reader.h"
#include "containers/tests/opc/relationship_xml.h"
#include "containers/tests/zip/zip_builder.h"
#include "core/src/diagnostics.h"
#include "docx/src/docx_common.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zarn::docx::testing {

using containers::testing::office_relationship;
using containers::testing::office_relationships;
using containers::testing::relationship;
using containers::testing::strict_office_relationships;

inline std::string relationships(std::string_view items) { return containers::testing::relationships_xml(items); }

// A main part whose w:body holds `body`, the WordprocessingML namespace bound
// to the prefix w (and r, mc bound to their namespaces).
inline std::string document_xml(std::string_view body, std::string_view wordml = wordml_transitional_uri) {
    return "<?xml version=\"1.0\"?><w:document xmlns:w=\"" + std::string(wordml) +
           "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
           " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"><w:body>" +
           std::string(body) + "</w:body></w:document>";
}

// A package of named parts; [Content_Types].xml is added when it is built.
struct MiniDocx {
    std::vector<std::pair<std::string, std::string>> parts;

    // The usual package: its relationships name word/document.xml as the
    // main part, whose content is `document`.
    static MiniDocx with_document(std::string document) {
        MiniDocx docx;
        docx.add("_rels/.rels", relationships(office_relationship("rId1", "officeDocument", "word/document.xml")));
        docx.add("word/document.xml", std::move(document));
        return docx;
    }

    MiniDocx& add(std::string name, std::string content) {
        parts.emplace_back(std::move(name), std::move(content));
        return *this;
    }

    // The main part's relationships part.
    MiniDocx& main_relationships(std::string_view items) {
        return add("word/_rels/document.xml.rels", relationships(items));
    }

    std::shared_ptr<const std::vector<std::uint8_t>> bytes() const {
        std::vector<containers::testing::TestEntry> entries;
        entries.push_back(containers::testing::stored_entry(
            "[Content_Types].xml",
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"));
        for (const auto& [name, content] : parts)
            entries.push_back(containers::testing::stored_entry(name, content));
        return std::make_shared<const std::vector<std::uint8_t>>(containers::testing::build_zip(entries));
    }
};

// The kinds and messages of the warnings a collector holds, "Kind: message".
inline std::vector<std::string> warning_texts(core::DiagnosticsCollector& sink) {
    std::vector<std::string> texts;
    for (const core::Warning& warning : sink.take_warnings())
        texts.push_back(std::string(core::warning_kind_name(warning.kind)) + ": " + warning.message);
    return texts;
}

// A reader over `xml` moved just past its first start tag, as the parsers
// of an element expect it. `xml` must outlive the reader.
inline containers::XmlReader reader_after_first_tag(std::string_view xml) {
    auto reader = containers::xml_reader_new(xml);
    EXPECT_TRUE(reader.ok());
    auto event = containers::next_element(reader.value());
    EXPECT_TRUE(event.ok() && std::holds_alternative<containers::XmlStartElement>(event.value().value));
    return std::move(reader).value();
}

// `content` inside a w:p that binds w, r, mc and a second prefix x to the
// WordprocessingML namespace.
inline std::string paragraph_xml(std::string_view content) {
    return "<w:p xmlns:w=\"" + std::string(wordml_transitional_uri) + "\" xmlns:x=\"" +
           std::string(wordml_transitional_uri) +
           "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
           " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">" +
           std::string(content) + "</w:p>";
}

}  // namespace zarn::docx::testing
