#include "pdf/src/content/shading/mesh_shading.h"

#include "pdf/tests/content/shading_test_support.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace mesh_shading_test {

using testing::ObjectRun;
using testing::stream_object;

constexpr core::Color red{255, 0, 0};
constexpr core::Color green{0, 255, 0};
constexpr core::Color blue{0, 0, 255};
constexpr core::Color black{0, 0, 0};
constexpr core::Color white{255, 255, 255};

// Eight-bit fields: coordinates as their bytes, colour components 0..1.
const std::string eight_bit_rgb =
    "/ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /Decode [0 255 0 255 0 1 0 1 0 1] ";

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int value : values)
        out.push_back(char(value));
    return out;
}

// read_shading_mesh of the stream object 2 with `entries` and `data`.
std::vector<core::ShadedTriangle> mesh(const std::string& entries, const std::string& data) {
    ObjectRun file({stream_object(data, entries)});
    return read_shading_mesh(PdfObject{ObjRef{2, 0}}, file.resolver, *file.sink);
}

core::ShadedTriangle triangle(core::ShadedVertex a, core::ShadedVertex b, core::ShadedVertex c) {
    return core::ShadedTriangle{{a, b, c}};
}

TEST(ReadShadingMesh, FreeFormTrianglesContinueByTheirFlags) {
    // Flag 0 three times makes the first triangle; flag 1 joins its second
    // and third vertices to a new one, flag 2 the first and third.
    const std::string data = bytes({0, 0, 0, 255, 0, 0,       0, 100, 0, 0, 255, 0, 0, 0, 100, 0, 0, 255,
                                    1, 100, 100, 255, 255, 255, 2, 50, 200, 0, 0, 0});
    const std::vector<core::ShadedTriangle> expected = {
        triangle({0, 0, red}, {100, 0, green}, {0, 100, blue}),
        triangle({100, 0, green}, {0, 100, blue}, {100, 100, white}),
        triangle({100, 0, green}, {100, 100, white}, {50, 200, black}),
    };
    EXPECT_EQ(mesh("/ShadingType 4 /BitsPerFlag 8 " + eight_bit_rgb, data), expected);
    // Data that ends inside a vertex keeps the triangles before it.
    EXPECT_EQ(mesh("/ShadingType 4 /BitsPerFlag 8 " + eight_bit_rgb, data.substr(0, data.size() - 2)),
              std::vector<core::ShadedTriangle>(expected.begin(), expected.begin() + 2));
}

TEST(ReadShadingMesh, LatticeRowsMakeTwoTrianglesPerCell) {
    const std::string data = bytes({0, 0, 255, 0, 0,   10, 0, 0, 255, 0,  // row 0
                                    0, 10, 0, 0, 255,  10, 10, 0, 0, 0});  // row 1
    const std::vector<core::ShadedTriangle> expected = {
        triangle({0, 0, red}, {10, 0, green}, {0, 10, blue}),
        triangle({10, 0, green}, {10, 10, black}, {0, 10, blue}),
    };
    EXPECT_EQ(mesh("/ShadingType 5 /VerticesPerRow 2 " + eight_bit_rgb, data), expected);
}

// Four-bit fields packed two to a byte, and a colour function: each vertex
// still starts on a byte, and its parameter picks the function's colour.
TEST(ReadShadingMesh, PackedFieldsAndAColourFunction) {
    const std::string entries =
        "/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerFlag 4 /BitsPerCoordinate 4 /BitsPerComponent 4 "
        "/Decode [0 15 0 15 0 1] /Function << /FunctionType 2 /C0 [1 0 0] /C1 [0 0 1] >>";
    // Each byte pair: flag | x, y | t.
    const std::string data = bytes({0x01, 0x20, 0x0f, 0x20, 0x02, 0xff});
    const std::vector<core::ShadedTriangle> expected = {
        triangle({1, 2, red}, {15, 2, red}, {2, 15, blue}),
    };
    EXPECT_EQ(mesh(entries, data), expected);
}

// One Coons patch over the square 0..90 (control points on a 30-unit grid)
// and a second one that takes over its top edge (flag 1) to reach y = 180.
TEST(ReadShadingMesh, PatchesAreCutIntoAGridOfTriangles) {
    std::string data = bytes({0, 0, 0, 0, 30, 0, 60, 0, 90, 30, 90, 60, 90, 90, 90, 90, 60, 90, 30, 90, 0, 60, 0,
                              30, 0});
    data += bytes({255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0});  // c00 red, c03 green, c33 blue, c30 black
    data += bytes({1, 90, 120, 90, 150, 90, 180, 60, 180, 30, 180, 0, 180, 0, 150, 0, 120});
    data += bytes({255, 255, 255, 0, 0, 0});  // the new c33 white and c30 black
    const std::vector<core::ShadedTriangle> triangles =
        mesh("/ShadingType 6 /BitsPerFlag 8 " + eight_bit_rgb, data);
    // 16 × 16 cells of two triangles each per patch; the first triangle of
    // cell (u, v) starts at the grid point (u, v).
    ASSERT_EQ(triangles.size(), 2u * 2 * 16 * 16);
    const auto at = [&](std::size_t patch, std::size_t u, std::size_t v) {
        return triangles[patch * 512 + 2 * (u * 16 + v)].corners[0];
    };
    EXPECT_EQ(at(0, 0, 0), (core::ShadedVertex{0, 0, red}));
    // The patch's centre: the middle of the square, the corners' mean colour.
    EXPECT_EQ(at(0, 8, 8), (core::ShadedVertex{45, 45, {64, 64, 64}}));
    // u runs along x, v along y.
    EXPECT_EQ(at(0, 0, 8), (core::ShadedVertex{0, 45, {128, 128, 0}}));
    // The second patch starts on the first one's edge, with its colours.
    EXPECT_EQ(at(1, 0, 0), (core::ShadedVertex{0, 90, green}));
    EXPECT_EQ(at(1, 8, 8), (core::ShadedVertex{45, 135, {64, 128, 128}}));
}

TEST(ReadShadingMesh, TensorPatchesReadTheirInnerPoints) {
    // The square again, its four inner points moved 16 units right: the
    // centre moves by their weight at (1/2, 1/2), 4 × (3/8)² = 9/16.
    std::string data = bytes({0, 0, 0, 0, 30, 0, 60, 0, 90, 30, 90, 60, 90, 90, 90, 90, 60, 90, 30, 90, 0, 60, 0,
                              30, 0, 46, 30, 46, 60, 76, 60, 76, 30});
    data += bytes({255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0});
    const std::vector<core::ShadedTriangle> triangles =
        mesh("/ShadingType 7 /BitsPerFlag 8 " + eight_bit_rgb, data);
    ASSERT_EQ(triangles.size(), 512u);
    EXPECT_EQ(triangles[2 * (8 * 16 + 8)].corners[0], (core::ShadedVertex{54, 45, red}));
}

TEST(ReadShadingMesh, UnreadableMeshesGiveNoTriangles) {
    const std::string vertex = bytes({0, 0, 0, 255, 0, 0});
    struct Case {
        const char* name;
        std::string entries;
    };
    const Case cases[] = {
        {"an axial shading", "/ShadingType 2 " + eight_bit_rgb},
        {"a coordinate width not allowed", "/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerFlag 8 "
                                           "/BitsPerCoordinate 7 /BitsPerComponent 8 /Decode [0 1 0 1 0 1 0 1 0 1]"},
        {"no flag width", "/ShadingType 4 " + eight_bit_rgb},
        {"a Decode too short", "/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerFlag 8 /BitsPerCoordinate 8 "
                               "/BitsPerComponent 8 /Decode [0 1 0 1 0 1]"},
        {"a row of one vertex", "/ShadingType 5 /VerticesPerRow 1 " + eight_bit_rgb},
        {"a first flag that continues nothing", "/ShadingType 6 /BitsPerFlag 8 " + eight_bit_rgb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = std::string(c.name).find("continues") != std::string::npos
                                     ? bytes({1}) + vertex + vertex + vertex
                                     : vertex + vertex + vertex;
        EXPECT_TRUE(mesh(c.entries, data).empty());
    }
    // A dictionary has no data to read.
    ObjectRun file({"<< /ShadingType 4 /BitsPerFlag 8 " + eight_bit_rgb + ">>"});
    EXPECT_TRUE(read_shading_mesh(PdfObject{ObjRef{2, 0}}, file.resolver, *file.sink).empty());
}

}  // namespace mesh_shading_test
}  // namespace zarn::pdf
