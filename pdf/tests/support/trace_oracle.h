// The painted paths that `mutool trace` lists for a fixture, recorded beside
// it as NAME.trace by its script, so the tests compare with them without the
// tool being installed.
#pragma once

#include "pdf/tests/support/poppler_oracles.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf::testing {

struct TracePoint {
    double x = 0;
    double y = 0;
};

// One fill_path or stroke_path element. Points are in the page's own
// coordinates (the element's transform only flips them for the tool's
// device); each subpath starts at a moveto.
struct TracePath {
    bool stroke = false;  // stroke_path, else fill_path
    bool even_odd = false;
    std::uint8_t color[3] = {0, 0, 0};  // DeviceRGB or DeviceGray components as bytes
    double line_width = 0;               // stroke paths
    std::vector<std::vector<TracePoint>> subpaths;
    bool closed = false;  // the last subpath ended with closepath
};

inline std::string trace_attribute(const std::string& line, std::string_view name) {
    std::string key = " " + std::string(name) + "=\"";
    std::size_t at = line.find(key);
    if (at == std::string::npos)
        return {};
    std::size_t begin = at + key.size();
    return line.substr(begin, line.find('"', begin) - begin);
}

inline std::uint8_t trace_byte(double value) { return std::uint8_t(std::lround(value * 255)); }

inline std::vector<TracePath> read_trace(std::string_view name) {
    std::vector<TracePath> paths;
    TracePath* open = nullptr;
    for (const std::string& line : lines_of(read_file(fixture_path(std::string(name) + ".trace")))) {
        std::string text = trim(line);
        if (text.starts_with("<fill_path ") || text.starts_with("<stroke_path ")) {
            TracePath path;
            path.stroke = text.starts_with("<stroke_path ");
            path.even_odd = trace_attribute(text, "winding") == "eofill";
            path.line_width = std::strtod(trace_attribute(text, "linewidth").c_str(), nullptr);
            std::string color = trace_attribute(text, "color");
            std::vector<double> components;
            const char* at = color.c_str();
            for (char* end = nullptr;; at = end) {
                double value = std::strtod(at, &end);
                if (end == at)
                    break;
                components.push_back(value);
            }
            for (std::size_t i = 0; i < 3; ++i)
                path.color[i] = trace_byte(components.empty() ? 0 : components[components.size() == 1 ? 0 : i]);
            paths.push_back(std::move(path));
            open = &paths.back();
        } else if (text.starts_with("</fill_path") || text.starts_with("</stroke_path")) {
            open = nullptr;
        } else if (open && (text.starts_with("<moveto ") || text.starts_with("<lineto "))) {
            TracePoint point{std::strtod(trace_attribute(text, "x").c_str(), nullptr),
                             std::strtod(trace_attribute(text, "y").c_str(), nullptr)};
            if (text.starts_with("<moveto ") || open->subpaths.empty())
                open->subpaths.emplace_back();
            open->subpaths.back().push_back(point);
            open->closed = false;
        } else if (open && text.starts_with("<closepath")) {
            open->closed = true;
        }
    }
    return paths;
}

}  // namespace zarn::pdf::testing
