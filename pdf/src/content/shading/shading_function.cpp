#include "pdf/src/content/shading/shading_function.h"

#include "pdf/src/content/color/color_conversion.h"
#include "pdf/src/content/shading/shading_objects.h"
#include "pdf/src/limits.h"
#include "pdf/src/resolve/typed_lookups.h"

#include "core/src/format.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <variant>

namespace zarn::pdf {

namespace {

void function_warning(PdfDiagnosticsSink& sink, std::string message,
                      PdfWarningKind kind = PdfWarningKind::InvalidState) {
    sink.warning(PdfWarning{std::nullopt, std::nullopt, std::move(message), kind, core::WarningLevel::Warning});
}

// /N: a number written directly, 1 otherwise.
double exponent_of(const PdfDictionary& function) {
    const PdfObject* entry = function.find("N");
    std::optional<double> n = entry ? number_value(*entry) : std::nullopt;
    return n.value_or(1.0);
}

ExponentialFunction read_exponential(const PdfDictionary& function, PdfResolver& resolver) {
    ExponentialFunction read;
    read.n = exponent_of(function);
    if (auto c0 = read_number_array(function.find("C0"), resolver))
        read.c0 = std::move(*c0);
    if (auto c1 = read_number_array(function.find("C1"), resolver))
        read.c1 = std::move(*c1);
    if (auto domain = read_number_array(function.find("Domain"), resolver); domain && domain->size() >= 2)
        read.domain = {(*domain)[0], (*domain)[1]};
    return read;
}

// The parameter of sample i: evenly spaced from t0 to t1, both included.
double sample_parameter(std::size_t i, const std::array<double, 2>& domain) {
    return double(i) / double(shading_sample_count - 1) * (domain[1] - domain[0]) + domain[0];
}

std::vector<core::Color> sample_exponential(const ExponentialFunction& function, std::array<double, 2> domain,
                                            std::uint8_t components) {
    std::vector<core::Color> samples;
    samples.reserve(shading_sample_count);
    std::array<double, 4> values{};
    const std::span<double> out(values.data(), components);
    for (std::size_t i = 0; i < shading_sample_count; ++i) {
        exponential_components(function, sample_parameter(i, domain), out);
        samples.push_back(components_to_rgb(out));
    }
    return samples;
}

// The parts of a stitching function, each of which must be an exponential
// function; absent (reported when the entry is there but wrong) otherwise.
std::optional<std::vector<ExponentialFunction>> stitching_parts(const PdfDictionary& function,
                                                                PdfResolver& resolver, PdfDiagnosticsSink& sink) {
    const PdfObject* entry = function.find("Functions");
    PdfObject resolved;
    const PdfObject* value = entry;
    if (entry && std::holds_alternative<ObjRef>(entry->value)) {
        value = follow_reference(*entry, resolver, resolved);
        if (!value)
            return std::nullopt;  // an unresolvable list is passed over in silence
        if (!std::holds_alternative<PdfArray>(value->value)) {
            function_warning(sink, "sh: Type 3 stitching /Functions is not an array");
            return std::nullopt;
        }
    }
    const auto* array = value ? std::get_if<PdfArray>(&value->value) : nullptr;
    if (!array) {
        function_warning(sink, "sh: Type 3 stitching missing /Functions");
        return std::nullopt;
    }
    if (array->items.size() > limits::max_stitching_functions) {
        function_warning(sink,
                         core::format("sh: Type 3 stitching has {} functions, more than {}, skipping shading",
                                      array->items.size(), limits::max_stitching_functions),
                         PdfWarningKind::ResourceLimit);
        return std::nullopt;
    }
    std::vector<ExponentialFunction> parts;
    parts.reserve(array->items.size());
    for (const PdfObject& item : array->items) {
        PdfObject held;
        const PdfObject* part = follow_reference(item, resolver, held);
        const PdfDictionary* dictionary = part ? dictionary_of(*part) : nullptr;
        const PdfObject* type = dictionary ? dictionary->find("FunctionType") : nullptr;
        const auto* integer = type ? std::get_if<PdfInteger>(&type->value) : nullptr;
        if (!integer || integer->value != 2) {
            function_warning(sink, "sh: Type 3 stitching sub-function is not Type 2, skipping shading",
                             PdfWarningKind::UnsupportedFeature);
            return std::nullopt;
        }
        parts.push_back(read_exponential(*dictionary, resolver));
    }
    return parts;
}

std::optional<std::vector<core::Color>> sample_stitching(const PdfDictionary& function, PdfResolver& resolver,
                                                         PdfDiagnosticsSink& sink, std::array<double, 2> domain,
                                                         std::uint8_t components) {
    auto parts = stitching_parts(function, resolver, sink);
    if (!parts || parts->empty())
        return std::nullopt;
    const double t0 = domain[0];
    const double t1 = domain[1];
    // The parameter is held to [t0, t1] below, which has no meaning for a
    // reversed or NaN domain (and std::clamp none at all).
    if (std::isnan(t0) || std::isnan(t1) || t1 < t0) {
        function_warning(sink, core::format("sh: Type 3 stitching over domain [{} {}] is reversed or not a number, "
                                            "skipping shading",
                                            t0, t1));
        return std::nullopt;
    }
    const std::vector<double> none;
    const std::vector<double> bounds = read_number_array(function.find("Bounds"), resolver).value_or(none);
    const std::vector<double> encode = read_number_array(function.find("Encode"), resolver).value_or(none);
    // A parameter past the bound after the last part has no part: a
    // scan needs to look at no more bounds than there are parts.
    const std::size_t scanned_bounds = std::min(bounds.size(), parts->size());

    std::vector<core::Color> samples;
    samples.reserve(shading_sample_count);
    std::array<double, 4> values{};
    const std::span<double> out(values.data(), components);
    for (std::size_t i = 0; i < shading_sample_count; ++i) {
        const double t = std::clamp(sample_parameter(i, domain), t0, t1);
        // A parameter equal to a bound belongs to the part after it.
        std::size_t k = 0;
        while (k < scanned_bounds && !(bounds[k] > t))
            ++k;
        if (k >= parts->size()) {
            std::fill(out.begin(), out.end(), 0.0);
            samples.push_back(components_to_rgb(out));
            continue;
        }
        const ExponentialFunction& part = (*parts)[k];
        const double lo = k == 0 ? t0 : bounds[k - 1];
        const double hi = k < bounds.size() ? bounds[k] : t1;
        const double e0 = 2 * k < encode.size() ? encode[2 * k] : part.domain[0];
        const double e1 = 2 * k + 1 < encode.size() ? encode[2 * k + 1] : part.domain[1];
        const double x = std::fabs(hi - lo) < 1e-12 ? e0 : e0 + (e1 - e0) * (t - lo) / (hi - lo);
        exponential_components(part, x, out);
        samples.push_back(components_to_rgb(out));
    }
    return samples;
}

}  // namespace

std::optional<std::vector<double>> read_number_array(const PdfObject* object, PdfResolver& resolver) {
    if (!object)
        return std::nullopt;
    PdfObject resolved;
    const PdfObject* value = follow_reference(*object, resolver, resolved);
    const auto* array = value ? std::get_if<PdfArray>(&value->value) : nullptr;
    if (!array)
        return std::nullopt;
    const std::size_t count = std::min(array->items.size(), limits::max_function_array_numbers);
    std::vector<double> numbers;
    numbers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const PdfObject& item = array->items[i];
        std::optional<double> number = number_value(item);
        if (!number && std::holds_alternative<ObjRef>(item.value)) {
            PdfObject held;
            if (const PdfObject* element = follow_reference(item, resolver, held))
                number = number_value(*element);
        }
        if (!number)
            return std::nullopt;
        numbers.push_back(*number);
    }
    return numbers;
}

void exponential_components(const ExponentialFunction& function, double x, std::span<double> out) {
    double a = 0;
    if (std::isnan(x))
        a = x;  // pow(NaN, 0) would be 1
    else if (x >= 0)
        a = std::pow(x, function.n);
    for (std::size_t j = 0; j < out.size(); ++j) {
        const double b = j < function.c0.size() ? function.c0[j] : 0.0;
        const double c = j < function.c1.size() ? function.c1[j] : 1.0;
        out[j] = (c - b) * a + b;
    }
}

std::optional<std::vector<core::Color>> eval_shading_function(const PdfObject* function, PdfResolver& resolver,
                                                              PdfDiagnosticsSink& sink,
                                                              std::array<double, 2> domain,
                                                              std::uint8_t components) {
    if (!function)
        return std::nullopt;
    components = std::min<std::uint8_t>(components, 4);
    PdfObject resolved;
    const PdfObject* value = follow_reference(*function, resolver, resolved);
    // An array of functions (one per component) is not read.
    const PdfDictionary* dictionary = value ? dictionary_of(*value) : nullptr;
    if (!dictionary)
        return std::nullopt;
    const PdfObject* type_entry = dictionary->find("FunctionType");
    const auto* integer = type_entry ? std::get_if<PdfInteger>(&type_entry->value) : nullptr;
    const std::int64_t type = integer ? integer->value : -1;
    switch (type) {
    case 2:
        return sample_exponential(read_exponential(*dictionary, resolver), domain, components);
    case 3:
        return sample_stitching(*dictionary, resolver, sink, domain, components);
    case 0:
    case 4:
        function_warning(sink, core::format("sh: /Function FunctionType {} not supported, skipping shading", type),
                         PdfWarningKind::UnsupportedFeature);
        return std::nullopt;
    default:
        function_warning(sink, core::format("sh: invalid /FunctionType {}", type));
        return std::nullopt;
    }
}

}  // namespace zarn::pdf
