/*
 * Turns a shading's colour function into a table of RGB colours. The function object is read and
 * checked against the number of inputs and colour components the caller expects, then evaluated at
 * evenly spaced parameters, each result passing through the colour space. Faults found while
 * reading become warnings here, and a failure comes back to the caller as an absent value.
 * Reading, evaluating one point and finding the zero colour can also be called on their own.
 */
#include "pdf/src/content/shading/shading_function.h"

#include "pdf/src/content/color/color_conversion.h"
#include "pdf/src/limits.h"

#include "core/src/format.h"

#include <algorithm>
#include <string>
#include <utility>

namespace zarn::pdf {

namespace {

void function_warning(PdfDiagnosticsSink& sink, std::string message,
                      PdfWarningKind kind = PdfWarningKind::InvalidState) {
    sink.warning(PdfWarning{std::nullopt, std::nullopt, std::move(message), kind, core::WarningLevel::Warning});
}

// Which fields of the error matter depends on the fault: type for an invalid or unreadable
// function, and the two values for either a count and its limit or the two ends of a domain. A
// missing function returns without a warning.
void report(PdfDiagnosticsSink& sink, const FunctionError& error) {
    switch (error.fault) {
    case FunctionFault::Missing: return;
    case FunctionFault::InvalidType:
        function_warning(sink, core::format("sh: invalid /FunctionType {}", error.type));
        return;
    case FunctionFault::Unreadable:
        function_warning(sink,
                         core::format("sh: /Function FunctionType {} not supported, skipping shading", error.type),
                         PdfWarningKind::UnsupportedFeature);
        return;
    case FunctionFault::PartsMissing: function_warning(sink, "sh: Type 3 stitching missing /Functions"); return;
    case FunctionFault::PartsNotArray:
        function_warning(sink, "sh: Type 3 stitching /Functions is not an array");
        return;
    case FunctionFault::TooManyParts:
        // The count and the limit share the values array with domain bounds, so they are converted
        // to whole numbers for the message.
        function_warning(sink,
                         core::format("sh: Type 3 stitching has {} functions, more than {}, skipping shading",
                                      std::size_t(error.values[0]), std::size_t(error.values[1])),
                         PdfWarningKind::ResourceLimit);
        return;
    case FunctionFault::PartUnreadable:
        function_warning(sink, "sh: Type 3 stitching has a part that cannot be read, skipping shading",
                         PdfWarningKind::UnsupportedFeature);
        return;
    case FunctionFault::DomainNotOrdered:
        function_warning(sink, core::format("sh: Type 3 stitching over domain [{} {}] is reversed or not a number, "
                                            "skipping shading",
                                            error.values[0], error.values[1]));
        return;
    }
}

// The parameter of sample i: evenly spaced from t0 to t1, both included.
double sample_parameter(std::size_t i, const std::array<double, 2>& domain) {
    // Dividing by the count less one puts the last sample exactly on the domain's end. Over [0 2],
    // sample 0 gives 0, sample 51 gives 51 / 255 * 2 = 0.4 and sample 255 gives 2. A reversed
    // domain needs no special case: over [1 0] the samples run from 1 down to 0.
    return double(i) / double(shading_sample_count - 1) * (domain[1] - domain[0]) + domain[0];
}

}  // namespace

std::optional<PdfFunction> read_shading_function(const PdfObject* function, PdfResolver& resolver,
                                                 PdfDiagnosticsSink& sink, std::span<const Interval> default_domain,
                                                 std::uint8_t components) {
    if (!function)
        return std::nullopt;
    auto read = read_function(*function, resolver, default_domain);
    if (!read.ok()) {
        report(sink, read.error());
        return std::nullopt;
    }
    // The size of default_domain doubles as the number of inputs the caller will supply, so
    // passing one interval demands a function of one input.
    if (read.value().inputs() != default_domain.size()) {
        function_warning(sink, core::format("sh: /Function takes {} inputs, expected {}, skipping shading",
                                            read.value().inputs(), default_domain.size()));
        return std::nullopt;
    }
    // Applies only to an array of functions, one per component. Three functions for a
    // four-component space are refused, while five pass, since only a shortfall is tested.
    if (const auto* parts = std::get_if<ComponentFunctions>(&read.value().kind);
        parts && parts->parts.size() < components) {
        function_warning(sink, core::format("sh: /Function array has {} functions for {} colour components, "
                                            "skipping shading",
                                            parts->parts.size(), components));
        return std::nullopt;
    }
    return std::move(read).value();
}

std::optional<core::Color> function_color(const PdfFunction& function, std::span<const double> inputs,
                                          const ColorSpace& space) {
    std::array<double, max_color_components> values{};
    // The buffer has room for the largest space, and the span narrows it to this one, so
    // evaluation and conversion see the same number of values. The space's count must not exceed
    // max_color_components, or the span would reach past the array.
    const std::span<double> out(values.data(), space.components);
    if (!evaluate_function(function, inputs, out))
        return std::nullopt;
    return color_space_rgb(space, out);
}

core::Color zero_color(const ColorSpace& space) {
    const std::array<double, max_color_components> zeros{};
    // Zeros are converted through the space because they do not mean black everywhere: in
    // DeviceCMYK they mean no ink, which is white.
    return color_space_rgb(space, std::span<const double>(zeros.data(), space.components)).value_or(core::Color{});
}

std::optional<std::vector<core::Color>> eval_shading_function(const PdfObject* function, PdfResolver& resolver,
                                                              PdfDiagnosticsSink& sink,
                                                              std::array<double, 2> domain,
                                                              const ColorSpace& space) {
    const Interval parameter{domain[0], domain[1]};
    std::optional<PdfFunction> read =
        read_shading_function(function, resolver, sink, std::span<const Interval>(&parameter, 1), space.components);
    if (!read)
        return std::nullopt;
    std::vector<core::Color> samples;
    samples.reserve(shading_sample_count);
    // Separates three outcomes after the loop: no failure returns the samples quietly, some
    // failures add a warning, and failure at all 256 gives no samples. A space that never marks
    // counts as a failure at each point, because function_color is absent for it.
    std::size_t failures = 0;
    for (std::size_t i = 0; i < shading_sample_count; ++i) {
        const double t = sample_parameter(i, domain);
        std::optional<core::Color> color = function_color(*read, std::span<const double>(&t, 1), space);
        if (!color) {
            // A calculator program may fail at some parameters only (a
            // division by zero at one end): those samples take all
            // components 0.
            ++failures;
            color = zero_color(space);
        }
        // Pushed for failed points too, so that a colour's index stays its sample number. Leaving
        // one out would shift the later colours towards the start of the domain.
        samples.push_back(*color);
    }
    // Tested before the partial case, whose condition also holds when every point failed and would
    // return a table of nothing but zero colours.
    if (failures == shading_sample_count) {
        function_warning(sink, "sh: /Function fails at every point, skipping shading");
        return std::nullopt;
    }
    if (failures > 0)
        function_warning(sink, core::format("sh: /Function fails at {} of {} points, painting 0 there", failures,
                                            shading_sample_count));
    return samples;
}

}  // namespace zarn::pdf
