// What pdfinfo, pdffonts and pdftotext (poppler-utils) read from the
// fixtures of pdf/tests/data, recorded there by make_fixtures.py beside each
// file (NAME.pdfinfo, NAME.pdffonts, NAME.bbox), so the tests compare with
// them without the tools being installed.
#pragma once

#include "pdf/tests/support/qpdf_tool.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::pdf::testing {

inline std::string fixture_path(std::string_view name) {
    std::string path = ZARN_SOURCE_DIR;
    path += "/pdf/tests/data/";
    path += name;
    return path;
}

inline std::string trim(std::string_view text) {
    std::size_t begin = text.find_first_not_of(' ');
    std::size_t end = text.find_last_not_of(' ');
    return begin == std::string_view::npos ? std::string() : std::string(text.substr(begin, end - begin + 1));
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

struct PdfInfoPage {
    std::uint32_t rotation = 0;
    std::vector<double> crop_box;  // x0 y0 x1 y1, two decimals
};

// `pdfinfo -box -rawdates -f 1 -l N`: the "Key: value" lines of the
// document and the size, rotation and crop box of each page.
struct PdfInfo {
    std::map<std::string, std::string> fields;
    std::map<std::uint32_t, PdfInfoPage> pages;  // by page number from 1

    std::optional<std::string> field(const std::string& key) const {
        auto it = fields.find(key);
        return it == fields.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
};

inline PdfInfo read_pdfinfo(std::string_view name) {
    PdfInfo info;
    for (const std::string& line : lines_of(read_file(fixture_path(std::string(name) + ".pdfinfo")))) {
        std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string key = line.substr(0, colon);
        std::string value = trim(line.substr(colon + 1));
        if (key.starts_with("Page ")) {
            // "Page    1 rot" and "Page    1 CropBox"
            std::string rest = trim(key.substr(5));
            std::size_t space = rest.find(' ');
            std::uint32_t number = std::uint32_t(std::strtoul(rest.c_str(), nullptr, 10));
            std::string what = rest.substr(space + 1);
            if (what == "rot") {
                info.pages[number].rotation = std::uint32_t(std::strtoul(value.c_str(), nullptr, 10));
            } else if (what == "CropBox") {
                const char* at = value.c_str();
                char* end = nullptr;
                for (int i = 0; i < 4; ++i, at = end)
                    info.pages[number].crop_box.push_back(std::strtod(at, &end));
            }
            continue;
        }
        info.fields[key] = value;
    }
    return info;
}

// One row of `pdffonts`.
struct PdfFontsRow {
    std::string name;
    std::string type;      // "Type 1", "TrueType", "Type 3", "CID TrueType", ...
    std::string encoding;  // "WinAnsi", "Standard", "Builtin", "Custom", "Identity-H", ...
    bool embedded = false;
    bool subset = false;
    bool to_unicode = false;
    std::uint32_t object = 0;
    std::uint16_t generation = 0;
};

// The columns are as wide as the dashes under their headings.
inline std::vector<PdfFontsRow> read_pdffonts(std::string_view name) {
    std::vector<std::string> lines = lines_of(read_file(fixture_path(std::string(name) + ".pdffonts")));
    std::vector<PdfFontsRow> rows;
    if (lines.size() < 2)
        return rows;
    std::vector<std::pair<std::size_t, std::size_t>> columns;  // start, width
    const std::string& dashes = lines[1];
    for (std::size_t at = 0; at < dashes.size();) {
        std::size_t end = dashes.find(' ', at);
        if (end == std::string::npos)
            end = dashes.size();
        columns.emplace_back(at, end - at);
        at = end + 1;
    }
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty() || columns.size() != 7)
            continue;
        auto cell = [&](std::size_t column) { return trim(line.substr(columns[column].first, columns[column].second)); };
        PdfFontsRow row;
        row.name = cell(0);
        row.type = cell(1);
        row.encoding = cell(2);
        row.embedded = cell(3) == "yes";
        row.subset = cell(4) == "yes";
        row.to_unicode = cell(5) == "yes";
        std::string id = trim(line.substr(columns[6].first));
        char* end = nullptr;
        row.object = std::uint32_t(std::strtoul(id.c_str(), &end, 10));
        row.generation = std::uint16_t(std::strtoul(end, nullptr, 10));
        rows.push_back(row);
    }
    return rows;
}

// One word of `pdftotext -bbox-layout`, in its coordinates: from the top
// left corner of the page, y growing downwards.
struct BboxWord {
    double x_min = 0;
    double y_min = 0;
    double x_max = 0;
    double y_max = 0;
    std::string text;  // XML entities decoded
};

struct BboxPage {
    double width = 0;
    double height = 0;
    std::vector<BboxWord> words;
};

inline double bbox_attribute(const std::string& line, std::string_view name) {
    std::string key = " " + std::string(name) + "=\"";
    std::size_t at = line.find(key);
    return at == std::string::npos ? 0 : std::strtod(line.c_str() + at + key.size(), nullptr);
}

inline std::string decode_xml_entities(std::string_view text) {
    static constexpr std::pair<std::string_view, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        bool replaced = false;
        for (const auto& [entity, character] : entities) {
            if (text.substr(at, entity.size()) == entity) {
                out += character;
                at += entity.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += text[at++];
    }
    return out;
}

// The pages of NAME.bbox: one "<page" line per page, one "<word" line per
// word, as pdftotext writes them.
inline std::vector<BboxPage> read_bbox(std::string_view name) {
    std::vector<BboxPage> pages;
    for (const std::string& line : lines_of(read_file(fixture_path(std::string(name) + ".bbox")))) {
        std::string text = trim(line);
        if (text.starts_with("<page ")) {
            pages.push_back(BboxPage{bbox_attribute(text, "width"), bbox_attribute(text, "height"), {}});
        } else if (text.starts_with("<word ") && !pages.empty()) {
            std::size_t open = text.find('>');
            std::size_t close = text.rfind("</word>");
            if (open == std::string::npos || close == std::string::npos || close < open)
                continue;
            pages.back().words.push_back(BboxWord{bbox_attribute(text, "xMin"), bbox_attribute(text, "yMin"),
                                                  bbox_attribute(text, "xMax"), bbox_attribute(text, "yMax"),
                                                  decode_xml_entities(text.substr(open + 1, close - open - 1))});
        }
    }
    return pages;
}

}  // namespace zarn::pdf::testing
