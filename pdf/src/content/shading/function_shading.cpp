/*
 * Samples a colour function of two inputs on a square grid and joins the samples into triangles.
 * The domain and colour space are read before the function, because its reader needs both the
 * input intervals and the component count. Points are then evaluated row by row into one flat
 * vector, which the last loops index to cut each cell in two. An unusable dictionary, type or
 * function gives an empty result, while a bad /Domain or /Matrix falls back to its default.
 */
#include "pdf/src/content/shading/function_shading.h"

#include "pdf/src/content/color/color_conversion.h"
#include "pdf/src/content/shading/shading_function.h"
#include "pdf/src/content/shading/shading_objects.h"
#include "pdf/src/content/shading/shading_setup.h"
#include "pdf/src/resolve/typed_lookups.h"

#include "core/src/format.h"
#include "core/src/geometry.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

namespace zarn::pdf {

namespace {

void shading_warning(PdfDiagnosticsSink& sink, std::string message) {
    sink.warning(PdfWarning{std::nullopt, std::nullopt, std::move(message), PdfWarningKind::InvalidState,
                            core::WarningLevel::Warning});
}

// Numbers after the sixth are ignored. A matrix with an infinite or NaN term is replaced whole by
// the identity, since such a term would spread to the vertices.
core::Transform matrix_of(const PdfDictionary& shading, PdfResolver& resolver) {
    auto numbers = read_number_array(shading.find("Matrix"), resolver);
    if (!numbers || numbers->size() < 6)
        return core::identity_transform;
    const std::vector<double>& m = *numbers;
    const core::Transform matrix = core::transform_from({m[0], m[1], m[2], m[3], m[4], m[5]});
    return core::all_finite(matrix) ? matrix : core::identity_transform;
}

}  // namespace

std::vector<core::ShadedTriangle> read_function_shading(const PdfObject& shading, PdfResolver& resolver,
                                                        PdfDiagnosticsSink& sink) {
    // `dictionary` may point into this object, so it must outlive the last lookup, the one for
    // /Matrix.
    PdfObject held;
    const PdfObject* value = follow_reference(shading, resolver, held);
    const PdfDictionary* dictionary = value ? dictionary_of(*value) : nullptr;
    if (!dictionary)
        return {};
    const PdfObject* type_entry = dictionary->find("ShadingType");
    const auto* integer = type_entry ? std::get_if<PdfInteger>(&type_entry->value) : nullptr;
    if (!integer || integer->value != 1)
        return {};
    std::array<Interval, 2> domain{Interval{0, 1}, Interval{0, 1}};
    // The order is x min, x max, y min, y max: [0 2 -1 1] gives x from 0 to 2 and y from -1 to 1.
    // With fewer than four numbers the unit square stays.
    if (auto numbers = read_number_array(dictionary->find("Domain"), resolver); numbers && numbers->size() >= 4)
        domain = {Interval{(*numbers)[0], (*numbers)[1]}, Interval{(*numbers)[2], (*numbers)[3]}};
    // The code below dereferences this without a test and relies on it never being null.
    const std::shared_ptr<const ColorSpace> space = shading_color_space(*dictionary, resolver);
    std::optional<PdfFunction> function =
        read_shading_function(dictionary->find("Function"), resolver, sink, domain, space->components);
    if (!function)
        return {};
    const core::Transform matrix = matrix_of(*dictionary, resolver);

    constexpr std::size_t side = function_shading_points;
    std::vector<core::ShadedVertex> grid;
    grid.reserve(side * side);
    std::size_t failures = 0;
    for (std::size_t row = 0; row < side; ++row) {
        // Dividing by side - 1 puts samples on both ends of the interval: over [0 1], row 0 gives
        // 0, row 16 gives 0.25 and row 64 gives 1.
        const double y = domain[1].min + (domain[1].max - domain[1].min) * double(row) / double(side - 1);
        for (std::size_t column = 0; column < side; ++column) {
            const double x = domain[0].min + (domain[0].max - domain[0].min) * double(column) / double(side - 1);
            const std::array<double, 2> inputs{x, y};
            std::optional<core::Color> color = function_color(*function, inputs, *space);
            if (!color) {
                // As for the samples of an axial shading: a point where a
                // calculator program fails takes all components 0.
                ++failures;
                // A failed point still takes its place in the grid, because the triangle loops
                // find corners by position; leaving it out would shift every later vertex.
                color = zero_color(*space);
            }
            // Only the position goes through the matrix; the function was given the untransformed
            // domain coordinates.
            const core::Point point = core::transform_point(matrix, x, y);
            grid.push_back(core::ShadedVertex{point.x, point.y, *color});
        }
    }
    // One point that succeeds is enough to paint the shading.
    if (failures == grid.size()) {
        shading_warning(sink, "sh: /Function fails at every point, skipping shading");
        return {};
    }
    if (failures > 0)
        shading_warning(sink,
                        core::format("sh: /Function fails at {} of {} points, painting 0 there", failures, grid.size()));
    std::vector<core::ShadedTriangle> triangles;
    triangles.reserve(2 * (side - 1) * (side - 1));
    for (std::size_t row = 0; row + 1 < side; ++row) {
        for (std::size_t column = 0; column + 1 < side; ++column) {
            // The loop bounds stop one short of the last row and column, so all four corners
            // exist. For the first cell they are entries 0, 1, 65 and 66.
            const core::ShadedVertex& v00 = grid[row * side + column];
            const core::ShadedVertex& v01 = grid[row * side + column + 1];
            const core::ShadedVertex& v10 = grid[(row + 1) * side + column];
            const core::ShadedVertex& v11 = grid[(row + 1) * side + column + 1];
            // Both triangles use the diagonal from v00 to v11, so they fill the cell without a gap
            // and their colours agree along it.
            triangles.push_back(core::ShadedTriangle{{v00, v01, v11}});
            triangles.push_back(core::ShadedTriangle{{v00, v11, v10}});
        }
    }
    return triangles;
}

}  // namespace zarn::pdf
