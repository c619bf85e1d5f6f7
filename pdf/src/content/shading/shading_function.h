// Colour functions of shadings. A shading's function (pdf_function.h, of
// any type) is sampled once per sh at 256 evenly spaced parameters of the
// shading's domain, and each sample turned into RGB, so that later stages
// draw from the samples and never see the function.
//
// Reports go to the sink at level warning, without page or offset:
// "sh: /Function FunctionType {} not supported, skipping shading" (a type 0
// or 4 function whose entries, data or program cannot be used, or with
// type -1 an array of functions that cannot be, UnsupportedFeature),
// "sh: invalid /FunctionType {}" (InvalidState), "sh: Type 3 stitching
// missing /Functions", "sh: Type 3 stitching /Functions is not an array"
// (InvalidState), "sh: Type 3 stitching has a part that cannot be read,
// skipping shading" (UnsupportedFeature), "sh: Type 3 stitching over domain [{} {}] is
// reversed or not a number, skipping shading" (InvalidState), "sh: Type 3
// stitching has {} functions, more than {}, skipping shading"
// (ResourceLimit), "sh: /Function takes {} inputs, expected {}, skipping
// shading" (InvalidState), and "sh: /Function fails at {} of {} points,
// painting 0 there" or "sh: /Function fails at every point, skipping
// shading" (a calculator program that fails, InvalidState).
#pragma once

#include "pdf/src/content/color_space.h"
#include "pdf/src/content/function/pdf_function.h"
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

// The function of a shading's /Function entry taking `inputs` inputs, its
// domain defaulting to `default_domain`; absent when it is missing, cannot
// be read, takes another number of inputs or is an array of fewer
// functions than the colour space's `components` (reported as above, and
// the last as "sh: /Function array has {} functions for {} colour
// components, skipping shading"; a missing, unresolvable or non-dictionary
// function, an unresolvable /Functions and an empty /Functions are silent).
std::optional<PdfFunction> read_shading_function(const PdfObject* function, PdfResolver& resolver,
                                                 PdfDiagnosticsSink& sink, std::span<const Interval> default_domain,
                                                 std::uint8_t components);

// The colour of the function at `inputs`, its outputs taken as the
// components of `space`; absent when the evaluation fails or the space
// never marks.
std::optional<core::Color> function_color(const PdfFunction& function, std::span<const double> inputs,
                                          const ColorSpace& space);

// The colour of all components 0 in `space` (black when it never marks):
// what a point where the function fails is painted.
core::Color zero_color(const ColorSpace& space);

// The 256 samples of a shading function over `domain`, its outputs taken
// as the components of `space`, or absent when the function is
// missing, damaged, or fails everywhere. The function is evaluated at each
// parameter as it is; a function without a /Domain takes the shading's.
std::optional<std::vector<core::Color>> eval_shading_function(const PdfObject* function, PdfResolver& resolver,
                                                              PdfDiagnosticsSink& sink,
                                                              std::array<double, 2> domain,
                                                              const ColorSpace& space);

}  // namespace zarn::pdf
