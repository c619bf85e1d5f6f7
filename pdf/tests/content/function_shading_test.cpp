#include "pdf/src/content/shading/function_shading.h"

#include "pdf/tests/content/shading_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace function_shading_test {

using testing::ObjectRun;
using testing::run_warning_record;
using testing::RunRecord;
using testing::stream_object;

struct Grid {
    std::vector<core::ShadedTriangle> triangles;
    std::vector<RunRecord> records;
};

// read_function_shading of object 2 of a file of `objects`.
Grid grid(const std::vector<std::string>& objects) {
    ObjectRun file(objects);
    Grid out;
    out.triangles = read_function_shading(PdfObject{ObjRef{2, 0}}, file.resolver, *file.sink);
    out.records = file.records();
    return out;
}

constexpr std::size_t cells = function_shading_points - 1;

// The first triangle of the grid cell at (column, row) has the corners
// (x0, y0), (x1, y0), (x1, y1).
const core::ShadedTriangle& cell(const Grid& g, std::size_t column, std::size_t row) {
    return g.triangles[2 * (row * cells + column)];
}

TEST(ReadFunctionShading, GridOverTheDomainThroughTheMatrix) {
    // Red grows along x, blue along y; the domain is mapped 10 times larger
    // and shifted by (100, 200).
    Grid g = grid({"<< /ShadingType 1 /ColorSpace /DeviceRGB /Matrix [10 0 0 10 100 200] /Function 3 0 R >>",
                   stream_object("{ 0 exch }", "/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]")});
    ASSERT_EQ(g.triangles.size(), 2 * cells * cells);
    EXPECT_EQ(g.records, std::vector<RunRecord>{});
    const core::ShadedTriangle& first = cell(g, 0, 0);
    EXPECT_EQ(first.corners[0], (core::ShadedVertex{100, 200, {0, 0, 0}}));
    EXPECT_EQ(first.corners[1].x, 100 + 10.0 / double(cells));
    const core::ShadedTriangle& last = cell(g, cells - 1, cells - 1);
    EXPECT_EQ(last.corners[2], (core::ShadedVertex{110, 210, {255, 0, 255}}));

    // A domain of its own, a sampled function of gray, no matrix: the
    // corners take the table's values.
    Grid sampled = grid({"<< /ShadingType 1 /ColorSpace /DeviceGray /Domain [0 2 0 4] /Function 3 0 R >>",
                         stream_object(std::string("\x00\xff\xff\x00", 4),
                                       "/FunctionType 0 /Domain [0 2 0 4] /Range [0 1] /BitsPerSample 8 "
                                       "/Size [2 2]")});
    ASSERT_EQ(sampled.triangles.size(), 2 * cells * cells);
    EXPECT_EQ(cell(sampled, 0, 0).corners[0], (core::ShadedVertex{0, 0, {0, 0, 0}}));
    EXPECT_EQ(cell(sampled, cells - 1, 0).corners[1], (core::ShadedVertex{2, 0, {255, 255, 255}}));
    EXPECT_EQ(cell(sampled, cells - 1, cells - 1).corners[2], (core::ShadedVertex{2, 4, {0, 0, 0}}));
}

TEST(ReadFunctionShading, NothingToDraw) {
    struct Case {
        const char* name;
        std::string shading;
        std::vector<RunRecord> records;
    };
    const Case cases[] = {
        // setup_shading reports a shading without a function.
        {"no function", "<< /ShadingType 1 >>", {}},
        {"another type", "<< /ShadingType 2 /Function 3 0 R >>", {}},
        {"a function of one input", "<< /ShadingType 1 /Function << /FunctionType 2 /Domain [0 1] >> >>",
         {run_warning_record("sh: /Function takes 1 inputs, expected 2, skipping shading")}},
        {"a function failing everywhere", "<< /ShadingType 1 /Function 3 0 R >>",
         {run_warning_record("sh: /Function fails at every point, skipping shading")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g = grid({c.shading, stream_object("{ pop pop true }", "/FunctionType 4 /Domain [0 1 0 1] /Range [0 1]")});
        EXPECT_EQ(g.triangles, std::vector<core::ShadedTriangle>{});
        EXPECT_EQ(g.records, c.records);
    }
}

}  // namespace function_shading_test
}  // namespace zarn::pdf
