// Builds small XLSX packages and SpreadsheetML parts in memory for the
// reader's tests: the ZIP comes from the container tests' builder, the parts
// are XML text written in the test.
#pragma once

#include "containers/tests/opc/relationship_xml.h"
#include "containers/tests/zip/zip_builder.h"
#include "core/src/diagnostics.h"
#include "core/src/warning.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::xlsx::testing {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::string_view spreadsheetml_uri = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
using containers::testing::core_properties_type;
using containers::testing::office_relationship;
using containers::testing::office_relationships;
using containers::testing::relationship;
using containers::testing::relationships_xml;
using containers::testing::strict_office_relationships;

inline Bytes to_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A root element in the SpreadsheetML namespace (and r bound to the
// relationships namespace) around `content`.
inline std::string spreadsheet_xml(std::string_view root, std::string_view content) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + std::string(root) + " xmlns=\"" +
           std::string(spreadsheetml_uri) +
           "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
           std::string(content) + "</" + std::string(root) + ">";
}

inline std::string workbook_xml(std::string_view content) { return spreadsheet_xml("workbook", content); }
inline std::string worksheet_xml(std::string_view content) { return spreadsheet_xml("worksheet", content); }
inline std::string sst_xml(std::string_view items) { return spreadsheet_xml("sst", items); }
inline std::string styles_xml(std::string_view content) { return spreadsheet_xml("styleSheet", content); }

// A worksheet holding only `rows` in its sheetData.
inline std::string sheet_data_xml(std::string_view rows) {
    return worksheet_xml("<sheetData>" + std::string(rows) + "</sheetData>");
}

// A core properties part with the given title and creator.
inline std::string core_properties_xml(std::string_view title, std::string_view creator) {
    return "<cp:coreProperties"
           " xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\""
           " xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>" +
           std::string(title) + "</dc:title><dc:creator>" + std::string(creator) +
           "</dc:creator></cp:coreProperties>";
}

// A ZIP of the named parts, stored, in order. A [Content_Types].xml is put
// first unless the list has one.
inline Bytes build_xlsx(const std::vector<std::pair<std::string, std::string>>& parts) {
    std::vector<containers::testing::TestEntry> entries;
    bool has_content_types = false;
    for (const auto& [name, xml] : parts)
        has_content_types = has_content_types || name == "[Content_Types].xml";
    if (!has_content_types)
        entries.push_back(containers::testing::stored_entry(
            "[Content_Types].xml",
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Default Extension=\"rels\" "
            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/></Types>"));
    for (const auto& [name, xml] : parts)
        entries.push_back(containers::testing::stored_entry(name, xml));
    return containers::testing::build_zip(entries);
}

// A workbook package whose relationships parts are written from lists when
// it is built, so that parts and relationships can be added in any order.
// The usual layout: _rels/.rels names xl/workbook.xml, whose relationships
// (xl/_rels/workbook.xml.rels) name xl/worksheets/sheetN.xml as rIdN.
struct MiniXlsx {
    std::vector<std::pair<std::string, std::string>> parts;
    std::vector<std::string> package_rels;   // <Relationship> elements of _rels/.rels
    std::vector<std::string> workbook_rels;  // those of xl/_rels/workbook.xml.rels
    std::string workbook_part = "xl/workbook.xml";

    // `count` visible sheets "Sheet1" ... each with an empty sheetData.
    static MiniXlsx with_sheets(std::size_t count) {
        MiniXlsx xlsx;
        xlsx.package_rels.push_back(office_relationship("rId1", "officeDocument", "xl/workbook.xml"));
        std::string sheets;
        for (std::size_t i = 1; i <= count; ++i) {
            const std::string n = std::to_string(i);
            sheets += "<sheet name=\"Sheet" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
            xlsx.workbook_rels.push_back(office_relationship("rId" + n, "worksheet", "worksheets/sheet" + n + ".xml"));
            xlsx.set("xl/worksheets/sheet" + n + ".xml", sheet_data_xml(""));
        }
        xlsx.set("xl/workbook.xml", workbook_xml("<sheets>" + sheets + "</sheets>"));
        return xlsx;
    }

    // Adds the part, or replaces the content of one of that name.
    MiniXlsx& set(std::string name, std::string xml) {
        for (auto& [existing, content] : parts)
            if (existing == name) {
                content = std::move(xml);
                return *this;
            }
        parts.emplace_back(std::move(name), std::move(xml));
        return *this;
    }

    MiniXlsx& remove(std::string_view name) {
        std::erase_if(parts, [&](const auto& part) { return part.first == name; });
        return *this;
    }

    // Sheet `number` (from 1) of the usual layout.
    MiniXlsx& sheet(std::size_t number, std::string xml) {
        return set("xl/worksheets/sheet" + std::to_string(number) + ".xml", std::move(xml));
    }

    // The relationships part of sheet `number` of the usual layout.
    MiniXlsx& sheet_relationships(std::size_t number, std::string_view items) {
        return set("xl/worksheets/_rels/sheet" + std::to_string(number) + ".xml.rels", relationships_xml(items));
    }

    MiniXlsx& shared_strings(std::string xml) {
        workbook_rels.push_back(office_relationship("rIdSst", "sharedStrings", "sharedStrings.xml"));
        return set("xl/sharedStrings.xml", std::move(xml));
    }

    MiniXlsx& styles(std::string xml) {
        workbook_rels.push_back(office_relationship("rIdStyles", "styles", "styles.xml"));
        return set("xl/styles.xml", std::move(xml));
    }

    MiniXlsx& core_properties(std::string xml) {
        package_rels.push_back(relationship("rIdCore", core_properties_type, "docProps/core.xml"));
        return set("docProps/core.xml", std::move(xml));
    }

    Bytes bytes() const {
        std::vector<std::pair<std::string, std::string>> all;
        std::string items;
        for (const std::string& item : package_rels)
            items += item;
        all.emplace_back("_rels/.rels", relationships_xml(items));
        items.clear();
        for (const std::string& item : workbook_rels)
            items += item;
        const std::size_t slash = workbook_part.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : workbook_part.substr(0, slash + 1);
        const std::string file = workbook_part.substr(folder.size());
        all.emplace_back(folder + "_rels/" + file + ".rels", relationships_xml(items));
        // Parts set by name replace the written relationships parts.
        for (const auto& part : parts) {
            std::erase_if(all, [&](const auto& written) { return written.first == part.first; });
            all.push_back(part);
        }
        return build_xlsx(all);
    }
};

// The kinds and messages of the warnings a collector holds, "Kind: message".
inline std::vector<std::string> warning_texts(core::DiagnosticsCollector& sink) {
    std::vector<std::string> texts;
    for (const core::Warning& warning : sink.take_warnings())
        texts.push_back(std::string(core::warning_kind_name(warning.kind)) + ": " + warning.message);
    return texts;
}

}  // namespace zarn::xlsx::testing
