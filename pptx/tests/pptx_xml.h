// Small PresentationML parts for the PPTX tests, written inline: a slide body
// wrapped in the p:, a: and r: namespaces, a cursor that stops a part reader
// just after a chosen start tag (where an element parser is entered), and a
// sink that keeps every warning, repeats included.
#pragma once

#include "containers/src/opc/relationship.h"
#include "containers/src/xml/reader.h"
#include "core/src/diagnostics.h"
#include "pptx/src/pptx_common.h"
#include "pptx/src/slide_context.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zarn::pptx::testing {

enum class NamespaceForm { Transitional, Strict };

inline constexpr std::string_view relationships_uri =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// `body` inside a p:sld root that binds p, a and r.
inline std::string slide_part(std::string_view body, NamespaceForm form = NamespaceForm::Transitional) {
    const bool strict = form == NamespaceForm::Strict;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<p:sld xmlns:p=\"";
    xml.append(strict ? presentationml_strict_uri : presentationml_uri);
    xml.append("\" xmlns:a=\"").append(strict ? drawingml_strict_uri : drawingml_uri);
    xml.append("\" xmlns:r=\"").append(relationships_uri).append("\">");
    xml.append(body);
    xml.append("</p:sld>");
    return xml;
}

// Keeps each warning it receives, so a test counts one per occurrence.
class RecordingSink final : public core::DiagnosticsSink {
public:
    void warning(core::Warning record) override { warnings.push_back(std::move(record)); }
    void info(core::Warning record) override { warnings.push_back(std::move(record)); }
    std::vector<core::Warning> warnings;
};

// A part reader over its own copy of the XML. The reader views the copy, so
// a cursor is neither copied nor moved.
class PartCursor {
public:
    explicit PartCursor(std::string xml) : m_xml(std::move(xml)) {
        auto created = containers::xml_reader_new(std::string_view(m_xml));
        EXPECT_TRUE(created.ok()) << "the test's XML is not UTF-8";
        if (created.ok())
            m_reader.emplace(std::move(created).value());
        m_part.xml = m_reader ? &*m_reader : nullptr;
    }
    PartCursor(const PartCursor&) = delete;
    PartCursor& operator=(const PartCursor&) = delete;

    // Reads up to and including the first start tag with local name `name`,
    // as the walk that calls an element parser does; false when there is none.
    bool enter(std::string_view name) {
        while (m_part.xml) {
            auto event = pptx_next_event(m_part);
            if (!event.ok())
                return false;
            const auto& value = event.value().value;
            if (const auto* start = std::get_if<containers::XmlStartElement>(&value); start && start->name == name)
                return true;
            if (std::holds_alternative<containers::XmlEof>(value))
                return false;
        }
        return false;
    }

    // The local name of the next start tag, or "" at the end of the input:
    // shows where a parser stopped.
    std::string next_start() {
        while (m_part.xml) {
            auto event = pptx_next_event(m_part);
            if (!event.ok())
                return "";
            const auto& value = event.value().value;
            if (const auto* start = std::get_if<containers::XmlStartElement>(&value))
                return std::string(start->name);
            if (std::holds_alternative<containers::XmlEof>(value))
                return "";
        }
        return "";
    }

    PptxPartReader& reader() { return m_part; }

private:
    std::string m_xml;
    std::optional<containers::XmlReader> m_reader;
    PptxPartReader m_part;
};

// What a slide lends its parsers, owned by the test: a recording sink, the
// theme colours and the part's relationships.
struct SlideFixture {
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    PptxThemeColors theme;
    std::vector<containers::Relationship> relationships;

    PptxSlideContext context() {
        PptxSlideContext context;
        context.sink = sink;
        context.relationships = relationships;
        context.theme_colors = &theme;
        return context;
    }
};

}  // namespace zarn::pptx::testing
