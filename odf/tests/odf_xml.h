// Small OpenDocument parts for the reader's tests, written inline: a
// content.xml around a text, spreadsheet or presentation body, a styles part
// and a meta.xml, each in the namespaces they use; the bytes of a text as
// the parsers take them; a cursor that stops a reader just after a chosen
// start tag (where an element parser is entered); the warnings a sink
// received, and a sink that keeps every warning, repeats included.
#pragma once

#include "containers/src/xml/reader.h"
#include "core/src/diagnostics.h"
#include "core/src/warning.h"
#include "odf/src/odf_common.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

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

// The namespace declarations of a test part's root element.
inline std::string odf_namespace_declarations() {
    std::string declarations;
    const std::pair<std::string_view, std::string_view> bindings[] = {
        {"office", office_ns}, {"text", text_ns}, {"table", table_ns}, {"draw", draw_ns},
        {"style", style_ns},   {"fo", fo_ns},     {"xlink", "http://www.w3.org/1999/xlink"}, {"dc", dc_ns}};
    for (const auto& [prefix, uri] : bindings)
        declarations.append(" xmlns:").append(prefix).append("=\"").append(uri).append("\"");
    return declarations;
}

// content.xml of a text document whose `office:text` holds `body`.
inline std::string odt_content_xml(std::string_view body) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content";
    xml.append(odf_namespace_declarations());
    xml.append("><office:body><office:text>");
    xml.append(body);
    xml.append("</office:text></office:body></office:document-content>");
    return xml;
}

// A reader over its own copy of the XML, which the reader views, so a cursor
// is neither copied nor moved.
class OdfXmlCursor {
public:
    explicit OdfXmlCursor(std::string xml) : m_xml(std::move(xml)) {
        auto created = containers::xml_reader_new(std::string_view(m_xml));
        EXPECT_TRUE(created.ok()) << "the test's XML is not UTF-8";
        if (created.ok())
            m_reader.emplace(std::move(created).value());
    }
    OdfXmlCursor(const OdfXmlCursor&) = delete;
    OdfXmlCursor& operator=(const OdfXmlCursor&) = delete;

    // Reads up to and including the first start tag with local name `name`,
    // as the walk that calls an element parser does; false when there is
    // none. Its attributes stay readable until the next read.
    bool enter(std::string_view name) {
        while (m_reader) {
            auto event = containers::next_event(*m_reader);
            if (!event.ok())
                return false;
            m_last = std::move(event).value();
            if (const auto* start = std::get_if<containers::XmlStartElement>(&m_last.value);
                start && start->name == name)
                return true;
            if (std::holds_alternative<containers::XmlEof>(m_last.value))
                return false;
        }
        return false;
    }

    // The attributes of the start tag `enter` stopped at.
    std::span<const containers::XmlAttribute> attributes() const {
        const auto* start = std::get_if<containers::XmlStartElement>(&m_last.value);
        return start ? start->attributes : std::span<const containers::XmlAttribute>{};
    }

    // The local name of the next start tag, or "" at the end of the input:
    // where the parser under test left the reader.
    std::string next_start() {
        while (m_reader) {
            auto event = containers::next_event(*m_reader);
            if (!event.ok())
                return "";
            if (const auto* start = std::get_if<containers::XmlStartElement>(&event.value().value))
                return std::string(start->name);
            if (std::holds_alternative<containers::XmlEof>(event.value().value))
                return "";
        }
        return "";
    }

    containers::XmlReader& reader() { return *m_reader; }

private:
    std::string m_xml;
    std::optional<containers::XmlReader> m_reader;
    containers::XmlEvent m_last{containers::XmlEof{}};
};

// A warning as kind name and message, for comparing whole lists.
struct OdfWarningText {
    std::string kind;
    std::string message;
    bool operator==(const OdfWarningText&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const OdfWarningText& warning) {
    return out << warning.kind << ": " << warning.message;
}

// The warnings the collector received, in order, as kind and message.
inline std::vector<OdfWarningText> odf_warning_texts(core::DiagnosticsCollector& collector) {
    std::vector<OdfWarningText> texts;
    for (const core::Warning& warning : collector.take_warnings())
        texts.push_back({std::string(core::warning_kind_name(warning.kind)), warning.message});
    return texts;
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

// A body parser's result over `xml`, with every warning it sent; a failure
// fails the test and gives an empty body.
template <class Body>
struct ParsedBody {
    Body body;
    std::vector<core::Warning> warnings;
};

template <class Body, class Parser>
ParsedBody<Body> parse_body_xml(const std::string& xml, Parser parser) {
    auto sink = std::make_shared<OdfRecordingSink>();
    std::shared_ptr<core::DiagnosticsSink> shared = sink;
    auto result = parser(odf_bytes(xml), shared);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().text());
    if (!result.ok())
        return {};
    return {std::move(result).value(), std::move(sink->warnings)};
}

}  // namespace zarn::odf::testing
