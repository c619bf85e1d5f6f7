// Colour functions of axial and radial shadings. A shading's function is
// sampled once per sh at 256 evenly spaced parameters of the shading's
// domain, and each sample turned into RGB, so that later stages draw from
// the samples and never see the function. Exponential functions (type 2) and
// stitching functions (type 3) whose parts are exponential are read; any
// other function has no samples, and its shading is recorded as unsupported.
//
// Reports go to the sink at level warning, without page or offset:
// "sh: /Function FunctionType {} not supported, skipping shading" (0 and 4,
// UnsupportedFeature), "sh: invalid /FunctionType {}" (InvalidState),
// "sh: Type 3 stitching missing /Functions", "sh: Type 3 stitching
// /Functions is not an array" (InvalidState), "sh: Type 3 stitching
// sub-function is not Type 2, skipping shading" (UnsupportedFeature),
// "sh: Type 3 stitching over domain [{} {}] is reversed or not a number,
// skipping shading" (InvalidState) and "sh: Type 3 stitching has {}
// functions, more than {}, skipping shading" (ResourceLimit).
#pragma once

#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include "core/src/values.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::pdf {

inline constexpr std::size_t shading_sample_count = 256;

// One exponential function: C1 weighted by x^N over C0.
struct ExponentialFunction {
    std::vector<double> c0{0.0};
    std::vector<double> c1{1.0};
    double n = 1.0;
    std::array<double, 2> domain{0.0, 1.0};
};

// The numbers of an array written directly or reached through one
// reference; each element an integer, a real or a reference to one. Absent
// for a missing object, anything but an array, or an element that is no
// number. Only the first limits::max_function_array_numbers elements are
// read: no entry a shading reads needs more.
std::optional<std::vector<double>> read_number_array(const PdfObject* object, PdfResolver& resolver);

// The function's components at x, one per element of `out`: component j is
// (C1[j] - C0[j]) · a + C0[j] with a = x^N, C0 counting 0 and C1 counting 1
// past their ends. A negative x gives a = 0 (the C0 colour, where a
// fractional power would be NaN); a NaN x gives NaN components.
void exponential_components(const ExponentialFunction& function, double x, std::span<double> out);

// The 256 samples of a shading function over `domain` with `components`
// (1, 3 or 4) components per sample, or absent when the function is
// missing, damaged or of a kind not read (reported as above, except a
// missing, unresolvable or non-dictionary function, an unresolvable
// /Functions and an empty /Functions, which are silent). Exponential
// functions are evaluated at every parameter as it is, stitching functions
// at the parameter held to the domain, which must therefore be ordered.
std::optional<std::vector<core::Color>> eval_shading_function(const PdfObject* function, PdfResolver& resolver,
                                                              PdfDiagnosticsSink& sink,
                                                              std::array<double, 2> domain,
                                                              std::uint8_t components);

}  // namespace zarn::pdf
