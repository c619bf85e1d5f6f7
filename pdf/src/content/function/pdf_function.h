// Function objects: a dictionary or stream that maps m input numbers to n
// output numbers, read once into a plain record and then evaluated as
// often as needed. Four kinds exist: sampled (a table of samples blended
// between its points, FunctionType 0), exponential (2), stitching (3, a
// function of one input made of parts over consecutive intervals) and
// PostScript calculator (4, postscript_calculator.h).
//
// Evaluation clips each input to /Domain and each output to /Range when the
// function has one (sampled and calculator functions always do).
#pragma once

#include "pdf/src/content/function/postscript_calculator.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include "core/src/result.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace zarn::pdf {

// A closed interval of one input or output, as a Domain, Range, Encode or
// Decode array gives it in pairs.
struct Interval {
    double min = 0;
    double max = 1;
    bool operator==(const Interval&) const = default;
};

// A table of samples over a grid of Size points per input.
struct SampledFunction {
    std::vector<std::uint32_t> size = {};  // grid points along each input, each at least 1
    std::vector<Interval> encode = {};     // each input's domain maps onto this range of grid positions
    // The decoded samples, `outputs` per grid point, the first input's
    // points consecutive (the order of the stream).
    std::vector<double> samples = {};
    std::size_t outputs = 0;
};

// C0 + x^N (C1 - C0), component by component.
struct ExponentialFunction {
    std::vector<double> c0{0.0};
    std::vector<double> c1{1.0};
    double n = 1.0;
};

struct PdfFunction;

// Parts over the intervals between Domain's ends and the Bounds; the
// input is mapped from its interval onto the part's Encode pair.
// (The vectors of functions have no `= {}`: PdfFunction is not complete
// here, and some compilers build the default there and then.)
struct StitchingFunction {
    std::vector<PdfFunction> parts;
    std::vector<double> bounds = {};
    std::vector<Interval> encode = {};  // one per part
};

struct CalculatorFunction {
    CalculatorProgram program = {};
    std::size_t outputs = 0;
};

// An array of functions in place of one, as a shading may give: output j
// is the first output of function j, all taking the same inputs.
struct ComponentFunctions {
    std::vector<PdfFunction> parts;
};

struct PdfFunction {
    std::vector<Interval> domain = {};  // one per input
    std::vector<Interval> range = {};   // one per output; empty when outputs are not clipped
    std::variant<SampledFunction, ExponentialFunction, StitchingFunction, CalculatorFunction, ComponentFunctions>
        kind = {};

    std::size_t inputs() const { return domain.size(); }
};

// Why a function could not be read.
enum class FunctionFault : std::uint8_t {
    Missing,           // no function: an unresolvable or non-dictionary object, or a stitching of no parts
    InvalidType,       // a /FunctionType other than the integers 0, 2, 3, 4
    Unreadable,        // a sampled or calculator function whose entries, data or program are unusable
    PartsMissing,      // a stitching function without an array /Functions
    PartsNotArray,     // ... whose /Functions is a reference to something else
    TooManyParts,      // ... with more than limits::max_stitching_functions parts
    PartUnreadable,    // ... with a part that cannot be read, or nested too deeply
    DomainNotOrdered,  // ... whose domain is reversed or not a number
};

struct FunctionError {
    FunctionFault fault = FunctionFault::Missing;
    std::int64_t type = -1;           // the function's /FunctionType, -1 when not an integer
    std::string detail = {};          // what was wrong with an Unreadable function
    std::array<double, 2> values{};  // TooManyParts: the count and the limit; DomainNotOrdered: the domain
};

// The function of `object` (a dictionary or stream, or a reference to
// one, or an array of such functions of one output each, at most
// limits::max_function_outputs, one per output component). A function without a usable /Domain takes `default_domain`, which
// the caller knows from its own use (a shading's parameter range); parts of
// a stitching function without one take [0 1]. An exponential or stitching
// function has one input. Damage the evaluation can live with is
// tolerated: a sampled function's data that ends early leaves the missing
// samples 0, a stitching function's Encode pair that is missing takes its
// part's domain, and missing or extra Bounds leave the parts they would
// delimit to the domain's end or unused. Nothing is allocated past the
// limits on functions in pdf/src/limits.h.
core::Result<PdfFunction, FunctionError> read_function(const PdfObject& object, PdfResolver& resolver,
                                                       std::span<const Interval> default_domain);

// The function at `inputs` (one per input; fewer fails), written to
// `outputs`, which may have any length: outputs the function does not give
// are 0, except that an exponential function gives as many as asked, C0
// counting 0 and C1 counting 1 past their ends. A stitching function at an
// input past its last part gives 0 everywhere. False, with `outputs`
// unspecified, when a calculator program fails.
[[nodiscard]] bool evaluate_function(const PdfFunction& function, std::span<const double> inputs,
                                     std::span<double> outputs);

// The numbers of an array written directly or reached through one
// reference; each element an integer, a real or a reference to one. Absent
// for a missing object, anything but an array, or an element that is no
// number. Only the first limits::max_function_array_numbers elements are
// read: no entry of a function or shading needs more.
std::optional<std::vector<double>> read_number_array(const PdfObject* object, PdfResolver& resolver);

// The exponential function's components at x, one per element of `out`.
// A negative x gives x^N = 0 (the C0 colour, where a fractional power would
// be NaN); a NaN x gives NaN components.
void exponential_components(const ExponentialFunction& function, double x, std::span<double> out);

}  // namespace zarn::pdf
