#include "pdf/src/content/shading/mesh_shading.h"

#include "pdf/src/content/color/color_conversion.h"
#include "pdf/src/content/color_space.h"
#include "pdf/src/content/shading/shading_function.h"
#include "pdf/src/content/shading/shading_objects.h"
#include "pdf/src/content/shading/shading_setup.h"
#include "pdf/src/limits.h"
#include "pdf/src/resolve/stream_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>

namespace zarn::pdf {

namespace {

// Colour components a vertex may carry; a space that needs more (a wide
// DeviceN) gives no triangles.
constexpr std::size_t max_vertex_components = 8;

// Big-endian bit fields, each vertex or patch starting on a byte.
class BitFields {
public:
    explicit BitFields(std::span<const std::uint8_t> data) : m_data(data) {}

    // A field of 1 to 32 bits; absent past the end of the data.
    std::optional<std::uint32_t> read(std::uint32_t bits) {
        if (bits > (m_data.size() * 8) - m_bit)
            return std::nullopt;
        std::uint64_t value = 0;
        for (std::uint32_t i = 0; i < bits; ++i, ++m_bit)
            value = (value << 1) | ((m_data[m_bit / 8] >> (7 - m_bit % 8)) & 1u);
        return std::uint32_t(value);
    }

    void align() { m_bit = (m_bit + 7) / 8 * 8; }

private:
    std::span<const std::uint8_t> m_data;
    std::uint64_t m_bit = 0;
};

struct Range {
    double min = 0;
    double max = 1;
};

struct MeshVertex {
    core::Point point;
    std::array<double, max_vertex_components> components{};
};

// How the stream's fields read and what colour their components make.
struct MeshFormat {
    std::uint32_t coordinate_bits = 0;
    std::uint32_t component_bits = 0;
    std::uint32_t flag_bits = 0;
    Range x;
    Range y;
    std::size_t component_count = 0;  // per vertex: 1 (a parameter) with a function
    std::array<Range, max_vertex_components> components{};
    // With a colour function: its samples over the parameter's range.
    std::vector<core::Color> samples;
    std::shared_ptr<const ColorSpace> space = {};  // never null once read
};

bool allowed(std::uint32_t bits, std::initializer_list<std::uint32_t> widths) {
    return std::find(widths.begin(), widths.end(), bits) != widths.end();
}

std::uint32_t integer_entry(const PdfDictionary& dict, std::string_view key) {
    const PdfObject* entry = dict.find(key);
    const auto* integer = entry ? std::get_if<PdfInteger>(&entry->value) : nullptr;
    return integer && integer->value > 0 && integer->value <= 32 ? std::uint32_t(integer->value) : 0;
}

// The shading's colour space; null when it is missing or cannot be read.
// With a colour function the vertices carry a parameter, and a space that
// cannot be read is taken as shading_color_space takes it.
std::shared_ptr<const ColorSpace> mesh_color_space(const PdfDictionary& shading, PdfResolver& resolver,
                                                   bool has_function) {
    if (has_function)
        return shading_color_space(shading, resolver);
    const PdfObject* entry = shading.find("ColorSpace");
    if (!entry)
        return nullptr;
    auto loaded = load_color_space(*entry, resolver);
    return loaded.ok() ? std::move(loaded).value() : nullptr;
}

std::optional<MeshFormat> mesh_format(const PdfDictionary& shading, std::int64_t type, PdfResolver& resolver,
                                      PdfDiagnosticsSink& sink) {
    MeshFormat format;
    format.coordinate_bits = integer_entry(shading, "BitsPerCoordinate");
    format.component_bits = integer_entry(shading, "BitsPerComponent");
    format.flag_bits = type == 5 ? 0 : integer_entry(shading, "BitsPerFlag");
    if (!allowed(format.coordinate_bits, {1, 2, 4, 8, 12, 16, 24, 32}) ||
        !allowed(format.component_bits, {1, 2, 4, 8, 12, 16}) ||
        (type != 5 && !allowed(format.flag_bits, {2, 4, 8})))
        return std::nullopt;
    const PdfObject* function = shading.find("Function");
    format.space = mesh_color_space(shading, resolver, function != nullptr);
    if (!format.space)
        return std::nullopt;
    format.component_count = function ? 1 : format.space->components;
    if (format.component_count == 0 || format.component_count > max_vertex_components)
        return std::nullopt;
    auto decode = read_number_array(shading.find("Decode"), resolver);
    if (!decode || decode->size() < 4 + 2 * format.component_count)
        return std::nullopt;
    const std::vector<double>& d = *decode;
    format.x = {d[0], d[1]};
    format.y = {d[2], d[3]};
    for (std::size_t i = 0; i < format.component_count; ++i)
        format.components[i] = {d[4 + 2 * i], d[5 + 2 * i]};
    if (function) {
        const Range t = format.components[0];
        // A function over a reversed range samples it in its own order.
        auto samples = eval_shading_function(function, resolver, sink, {std::min(t.min, t.max), std::max(t.min, t.max)},
                                             *format.space);
        if (!samples || samples->empty())
            return std::nullopt;
        format.samples = std::move(*samples);
    }
    return format;
}

double decoded(std::uint32_t value, std::uint32_t bits, Range range) {
    const double top = double((std::uint64_t(1) << bits) - 1);
    return range.min + double(value) * (range.max - range.min) / top;
}

std::optional<core::Point> read_point(BitFields& in, const MeshFormat& format) {
    auto x = in.read(format.coordinate_bits);
    auto y = in.read(format.coordinate_bits);
    if (!x || !y)
        return std::nullopt;
    return core::Point{decoded(*x, format.coordinate_bits, format.x), decoded(*y, format.coordinate_bits, format.y)};
}

using Components = std::array<double, max_vertex_components>;

std::optional<Components> read_components(BitFields& in, const MeshFormat& format) {
    Components out{};
    for (std::size_t i = 0; i < format.component_count; ++i) {
        auto value = in.read(format.component_bits);
        if (!value)
            return std::nullopt;
        out[i] = decoded(*value, format.component_bits, format.components[i]);
    }
    return out;
}

core::Color color_of(const Components& components, const MeshFormat& format) {
    if (format.samples.empty())
        return color_space_rgb(*format.space, std::span<const double>(components.data(), format.component_count))
            .value_or(core::Color{});
    const Range t = format.components[0];
    const double low = std::min(t.min, t.max);
    const double span = std::fabs(t.max - t.min);
    const double position = span > 0 ? (components[0] - low) / span : 0.0;
    if (!(position >= 0))
        return format.samples.front();
    const std::size_t last = format.samples.size() - 1;
    return format.samples[std::min(std::size_t(std::round(position * double(last))), last)];
}

core::ShadedVertex shaded(const MeshVertex& vertex, const MeshFormat& format) {
    return core::ShadedVertex{vertex.point.x, vertex.point.y, color_of(vertex.components, format)};
}

void add_triangle(std::vector<core::ShadedTriangle>& out, const MeshVertex& a, const MeshVertex& b,
                  const MeshVertex& c, const MeshFormat& format) {
    out.push_back(core::ShadedTriangle{{shaded(a, format), shaded(b, format), shaded(c, format)}});
}

// One vertex of a triangle mesh: its flag (types 4 only), point and colour.
struct FlaggedVertex {
    std::uint32_t flag = 0;
    MeshVertex vertex;
};

std::optional<FlaggedVertex> read_vertex(BitFields& in, const MeshFormat& format) {
    FlaggedVertex out;
    if (format.flag_bits != 0) {
        auto flag = in.read(format.flag_bits);
        if (!flag)
            return std::nullopt;
        out.flag = *flag;
    }
    auto point = read_point(in, format);
    if (!point)
        return std::nullopt;
    auto components = read_components(in, format);
    if (!components)
        return std::nullopt;
    in.align();
    out.vertex = MeshVertex{*point, *components};
    return out;
}

// Free-form: flag 0 starts a triangle of three new vertices; flag 1 (2)
// makes one of the last triangle's second (first) and third vertices and
// a new one.
std::vector<core::ShadedTriangle> free_form_mesh(BitFields& in, const MeshFormat& format) {
    std::vector<core::ShadedTriangle> out;
    std::optional<std::array<MeshVertex, 3>> last;
    while (out.size() < limits::max_shading_triangles) {
        auto first = read_vertex(in, format);
        if (!first)
            break;
        std::array<MeshVertex, 3> triangle;
        if (first->flag == 0) {
            auto second = read_vertex(in, format);
            auto third = second ? read_vertex(in, format) : std::nullopt;
            if (!third)
                break;
            triangle = {first->vertex, second->vertex, third->vertex};
        } else if (last && first->flag == 1) {
            triangle = {(*last)[1], (*last)[2], first->vertex};
        } else if (last && first->flag == 2) {
            triangle = {(*last)[0], (*last)[2], first->vertex};
        } else {
            // A flag that continues nothing, or one that is not defined,
            // leaves the rest of the stream unreadable.
            break;
        }
        add_triangle(out, triangle[0], triangle[1], triangle[2], format);
        last = triangle;
    }
    return out;
}

// Lattice: rows of `per_row` vertices; each pair of neighbouring rows makes
// two triangles per quadrilateral.
std::vector<core::ShadedTriangle> lattice_mesh(BitFields& in, const MeshFormat& format, std::uint64_t per_row) {
    std::vector<core::ShadedTriangle> out;
    std::vector<MeshVertex> above;
    std::vector<MeshVertex> row;
    while (out.size() < limits::max_shading_triangles) {
        row.clear();
        for (std::uint64_t i = 0; i < per_row; ++i) {
            auto vertex = read_vertex(in, format);
            if (!vertex)
                return out;
            row.push_back(vertex->vertex);
        }
        for (std::size_t j = 0; !above.empty() && j + 1 < row.size() && out.size() < limits::max_shading_triangles;
             ++j) {
            add_triangle(out, above[j], above[j + 1], row[j], format);
            add_triangle(out, above[j + 1], row[j + 1], row[j], format);
        }
        std::swap(above, row);
    }
    return out;
}

// A patch as its 16 control points in stream order (the 12 of the boundary,
// p00 p01 p02 p03 p13 p23 p33 p32 p31 p30 p20 p10, then the inner p11 p12
// p22 p21) and the components at its corners c00 c03 c33 c30.
struct Patch {
    std::array<core::Point, 16> points{};
    std::array<Components, 4> corners{};
};

// Boundary points and corners a flag 1, 2 or 3 takes over from the patch
// before as the new patch's first edge.
constexpr std::array<std::array<int, 4>, 3> shared_points{{{3, 4, 5, 6}, {6, 7, 8, 9}, {9, 10, 11, 0}}};
constexpr std::array<std::array<int, 2>, 3> shared_corners{{{1, 2}, {2, 3}, {3, 0}}};

// Σ weight × point / 9, the weights whole numbers, so that points on a
// grid of whole numbers stay exact.
core::Point ninths(std::initializer_list<std::pair<double, core::Point>> terms) {
    core::Point out{0, 0};
    for (const auto& [weight, point] : terms) {
        out.x += weight * point.x;
        out.y += weight * point.y;
    }
    return core::Point{out.x / 9, out.y / 9};
}

// The inner control points of a Coons patch, which make it the tensor
// patch with the same boundary.
void coons_inner_points(std::array<core::Point, 16>& p) {
    const core::Point p00 = p[0], p01 = p[1], p02 = p[2], p03 = p[3], p13 = p[4], p23 = p[5], p33 = p[6],
                      p32 = p[7], p31 = p[8], p30 = p[9], p20 = p[10], p10 = p[11];
    p[12] = ninths({{-4, p00}, {6, p01}, {6, p10}, {-2, p03}, {-2, p30}, {3, p31}, {3, p13}, {-1, p33}});
    p[13] = ninths({{-4, p03}, {6, p02}, {6, p13}, {-2, p00}, {-2, p33}, {3, p32}, {3, p10}, {-1, p30}});
    p[14] = ninths({{-4, p33}, {6, p32}, {6, p23}, {-2, p30}, {-2, p03}, {3, p02}, {3, p20}, {-1, p00}});
    p[15] = ninths({{-4, p30}, {6, p31}, {6, p20}, {-2, p33}, {-2, p00}, {3, p01}, {3, p23}, {-1, p03}});
}

std::vector<Patch> read_patches(BitFields& in, const MeshFormat& format, bool tensor) {
    std::vector<Patch> out;
    while (out.size() < limits::max_shading_patches) {
        auto flag = in.read(format.flag_bits);
        if (!flag)
            break;
        Patch patch;
        std::size_t first_point = 0;
        std::size_t first_corner = 0;
        if (*flag != 0) {
            if (out.empty() || *flag > 3)
                break;
            const Patch& before = out.back();
            for (std::size_t i = 0; i < 4; ++i)
                patch.points[i] = before.points[std::size_t(shared_points[*flag - 1][i])];
            for (std::size_t i = 0; i < 2; ++i)
                patch.corners[i] = before.corners[std::size_t(shared_corners[*flag - 1][i])];
            first_point = 4;
            first_corner = 2;
        }
        const std::size_t point_end = tensor ? 16 : 12;
        bool complete = true;
        for (std::size_t i = first_point; complete && i < point_end; ++i) {
            auto point = read_point(in, format);
            complete = point.has_value();
            if (point)
                patch.points[i] = *point;
        }
        for (std::size_t i = first_corner; complete && i < 4; ++i) {
            auto components = read_components(in, format);
            complete = components.has_value();
            if (components)
                patch.corners[i] = *components;
        }
        if (!complete)
            break;
        in.align();
        if (!tensor)
            coons_inner_points(patch.points);
        out.push_back(patch);
    }
    return out;
}

std::array<double, 4> bernstein(double t) {
    const double s = 1 - t;
    return {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
}

// The control point p_ij (i along u, j along v) of the stream order.
constexpr std::array<std::array<int, 4>, 4> tensor_index{{{0, 1, 2, 3}, {11, 12, 13, 4}, {10, 15, 14, 5},
                                                          {9, 8, 7, 6}}};

// The patch evaluated on a grid of cells × cells and cut into two
// triangles per cell; colours blend between the corners over (u, v).
void add_patch_triangles(std::vector<core::ShadedTriangle>& out, const Patch& patch, std::size_t cells,
                         const MeshFormat& format) {
    std::vector<MeshVertex> grid;
    grid.reserve((cells + 1) * (cells + 1));
    for (std::size_t a = 0; a <= cells; ++a) {
        const double u = double(a) / double(cells);
        const std::array<double, 4> bu = bernstein(u);
        for (std::size_t b = 0; b <= cells; ++b) {
            const double v = double(b) / double(cells);
            const std::array<double, 4> bv = bernstein(v);
            MeshVertex vertex;
            vertex.point = {0, 0};
            for (std::size_t i = 0; i < 4; ++i) {
                for (std::size_t j = 0; j < 4; ++j) {
                    const core::Point& p = patch.points[std::size_t(tensor_index[i][j])];
                    vertex.point.x += bu[i] * bv[j] * p.x;
                    vertex.point.y += bu[i] * bv[j] * p.y;
                }
            }
            for (std::size_t k = 0; k < format.component_count; ++k)
                vertex.components[k] = (1 - u) * (1 - v) * patch.corners[0][k] + (1 - u) * v * patch.corners[1][k] +
                                       u * v * patch.corners[2][k] + u * (1 - v) * patch.corners[3][k];
            grid.push_back(vertex);
        }
    }
    const std::size_t side = cells + 1;
    for (std::size_t a = 0; a < cells; ++a) {
        for (std::size_t b = 0; b < cells; ++b) {
            const MeshVertex& v00 = grid[a * side + b];
            const MeshVertex& v01 = grid[a * side + b + 1];
            const MeshVertex& v10 = grid[(a + 1) * side + b];
            const MeshVertex& v11 = grid[(a + 1) * side + b + 1];
            add_triangle(out, v00, v01, v11, format);
            add_triangle(out, v00, v11, v10, format);
        }
    }
}

std::vector<core::ShadedTriangle> patch_mesh(BitFields& in, const MeshFormat& format, bool tensor) {
    const std::vector<Patch> patches = read_patches(in, format, tensor);
    std::vector<core::ShadedTriangle> out;
    if (patches.empty())
        return out;
    // Finer grids for fewer patches, all within the triangle limit.
    const double per_patch = double(limits::max_shading_triangles) / (2.0 * double(patches.size()));
    const std::size_t cells = std::clamp<std::size_t>(std::size_t(std::sqrt(per_patch)), 1, 16);
    out.reserve(patches.size() * cells * cells * 2);
    for (const Patch& patch : patches)
        add_patch_triangles(out, patch, cells, format);
    return out;
}

}  // namespace

std::vector<core::ShadedTriangle> read_shading_mesh(const PdfObject& shading, PdfResolver& resolver,
                                                    PdfDiagnosticsSink& sink) {
    PdfObject held;
    const PdfObject* value = follow_reference(shading, resolver, held);
    const auto* stream = value ? std::get_if<PdfStream>(&value->value) : nullptr;
    if (!stream)
        return {};
    const PdfObject* type_entry = stream->dict.find("ShadingType");
    const auto* integer = type_entry ? std::get_if<PdfInteger>(&type_entry->value) : nullptr;
    const std::int64_t type = integer ? integer->value : 0;
    if (type < 4 || type > 7)
        return {};
    std::optional<MeshFormat> format = mesh_format(stream->dict, type, resolver, sink);
    if (!format)
        return {};
    std::uint64_t per_row = 0;
    if (type == 5) {
        const PdfObject* entry = stream->dict.find("VerticesPerRow");
        const auto* count = entry ? std::get_if<PdfInteger>(&entry->value) : nullptr;
        // A row longer than the triangle limit could never be finished.
        if (!count || count->value < 2 || std::uint64_t(count->value) > limits::max_shading_triangles)
            return {};
        per_row = std::uint64_t(count->value);
    }
    const auto* ref = std::get_if<ObjRef>(&shading.value);
    auto data = decode_stream_data(resolver, *stream, ref ? std::optional<ObjRef>(*ref) : std::nullopt);
    if (!data.ok())
        return {};
    BitFields in(data.value());
    switch (type) {
    case 4: return free_form_mesh(in, *format);
    case 5: return lattice_mesh(in, *format, per_row);
    case 6: return patch_mesh(in, *format, false);
    default: return patch_mesh(in, *format, true);
    }
}

}  // namespace zarn::pdf
