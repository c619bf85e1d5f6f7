/*
 * Reads function objects into self-contained records and evaluates them without going back to the
 * file. read_function starts read_any, which picks a reader by /FunctionType; stitching functions
 * and arrays of functions call read_any again for their parts, all drawing on one shared budget.
 * evaluate_function clips the inputs to the domain, runs the kind the record holds, recursing into
 * parts, and clips the outputs to the range. The readers settle shapes, table sizes and defaults
 * in advance, and the evaluators index fixed arrays and tables on the strength of that.
 */
#include "pdf/src/content/function/pdf_function.h"

#include "pdf/src/content/shading/shading_objects.h"
#include "pdf/src/limits.h"
#include "pdf/src/resolve/stream_data.h"
#include "pdf/src/resolve/typed_lookups.h"

#include "core/src/checked.h"
#include "core/src/format.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

namespace zarn::pdf {

namespace {

using Read = core::Result<PdfFunction, FunctionError>;

// What reading one function (with all its parts) may still take.
struct ReadBudget {
    // One record is passed by reference through the whole recursion, so these limits hold for the
    // sum over all nested parts. A limit per function would multiply with the number of parts.
    std::size_t parts = limits::max_function_parts;
    std::uint64_t sample_values = limits::max_sampled_function_values;
    std::size_t operations = limits::max_calculator_operations;
};

FunctionError unreadable(std::int64_t type, std::string detail) {
    return FunctionError{FunctionFault::Unreadable, type, std::move(detail), {}};
}

// A number left over at the end is dropped: [0 1 5] gives the single pair 0..1.
std::vector<Interval> pairs_of(const std::vector<double>& numbers) {
    std::vector<Interval> out;
    out.reserve(numbers.size() / 2);
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
        out.push_back(Interval{numbers[i], numbers[i + 1]});
    return out;
}

// The pairs of an entry that has at least one; none otherwise.
std::vector<Interval> intervals(const PdfDictionary& dictionary, std::string_view key, PdfResolver& resolver) {
    auto numbers = read_number_array(dictionary.find(key), resolver);
    return numbers ? pairs_of(*numbers) : std::vector<Interval>{};
}

// The result is never empty: the entry itself, else the caller's default, else 0..1. Code further
// down relies on this when it takes domain.front() or cuts the domain to one interval.
std::vector<Interval> domain_of(const PdfDictionary& dictionary, PdfResolver& resolver,
                                std::span<const Interval> default_domain) {
    std::vector<Interval> domain = intervals(dictionary, "Domain", resolver);
    if (domain.empty())
        domain.assign(default_domain.begin(), default_domain.end());
    if (domain.empty())
        domain.push_back(Interval{0, 1});
    return domain;
}

// A missing or non-numeric N counts as 1, which makes the function linear. C0 and C1 are replaced
// only when they can be read whole.
ExponentialFunction read_exponential(const PdfDictionary& dictionary, PdfResolver& resolver) {
    ExponentialFunction read;
    const PdfObject* n = dictionary.find("N");
    read.n = (n ? number_value(*n) : std::nullopt).value_or(1.0);  // N is read only when written directly
    if (auto c0 = read_number_array(dictionary.find("C0"), resolver))
        read.c0 = std::move(*c0);
    if (auto c1 = read_number_array(dictionary.find("C1"), resolver))
        read.c1 = std::move(*c1);
    return read;
}

// The inputs and outputs of a sampled or calculator function, which must
// both be given.
std::optional<std::string> check_shape(const PdfFunction& function) {
    // These limits size the fixed arrays in evaluate_function and sampled_at, so a function past
    // them must be refused at reading.
    if (function.inputs() > limits::max_function_inputs)
        return core::format("{} inputs, more than {}", function.inputs(), limits::max_function_inputs);
    if (function.range.empty())
        return std::string("no /Range");
    if (function.range.size() > limits::max_function_outputs)
        return core::format("{} outputs, more than {}", function.range.size(), limits::max_function_outputs);
    return std::nullopt;
}

// Big-endian fields of 1 to 32 bits, packed without padding.
class SampleBits {
public:
    explicit SampleBits(std::span<const std::uint8_t> data) : m_data(data) {}

    // The next field; absent past the end of the data.
    std::optional<std::uint32_t> read(std::uint32_t bits) {
        // m_bit never passes the end of the data, so the subtraction cannot wrap. A field that
        // would only partly fit counts as absent and leaves the position where it was.
        if (bits > m_data.size() * 8 - m_bit)
            return std::nullopt;
        std::uint64_t value = 0;
        std::uint32_t left = bits;
        while (left > 0) {
            // Each turn takes what is left of the current byte, or less if the field ends sooner.
            // With 12-bit fields over AB CD EF, the first read takes AB and then the upper half of
            // CD for 0xABC; the second takes the lower half and then EF for 0xDEF.
            const std::uint32_t in_byte = 8 - std::uint32_t(m_bit % 8);
            const std::uint32_t take = std::min(in_byte, left);
            const std::uint32_t byte = m_data[m_bit / 8];
            value = (value << take) | ((byte >> (in_byte - take)) & ((1u << take) - 1));
            m_bit += take;
            left -= take;
        }
        return std::uint32_t(value);
    }

private:
    std::span<const std::uint8_t> m_data;
    std::uint64_t m_bit = 0;
};

std::optional<std::vector<std::uint32_t>> grid_size(const PdfDictionary& dictionary, PdfResolver& resolver,
                                                    std::size_t inputs) {
    auto numbers = read_number_array(dictionary.find("Size"), resolver);
    // Surplus entries are ignored; too few make the table unusable, as each input needs its own
    // axis.
    if (!numbers || numbers->size() < inputs)
        return std::nullopt;
    std::vector<std::uint32_t> size;
    for (std::size_t i = 0; i < inputs; ++i) {
        const double points = (*numbers)[i];
        // Written as a negated test so that NaN is refused too. The upper bound must hold before
        // the cast to 32 bits, and the lower one lets later code subtract 1 from a size.
        if (!(points >= 1 && points <= double(limits::max_sampled_function_values)) || points != std::floor(points))
            return std::nullopt;
        size.push_back(std::uint32_t(points));
    }
    return size;
}

// Builds the whole table of decoded values up front, so that evaluation only interpolates. Checks
// run from cheap to costly: the table's size is known and charged to the budget before the stream
// is decoded or memory for the table is taken.
Read read_sampled(const PdfObject& object, const PdfStream* stream, PdfFunction function, PdfResolver& resolver,
                  ReadBudget& budget) {
    if (!stream)
        return unreadable(0, "not a stream");
    if (auto wrong = check_shape(function))
        return unreadable(0, std::move(*wrong));
    const PdfDictionary& dictionary = stream->dict;
    const std::size_t inputs = function.inputs();
    const std::size_t outputs = function.range.size();
    SampledFunction sampled;
    sampled.outputs = outputs;
    auto size = grid_size(dictionary, resolver, inputs);
    if (!size)
        return unreadable(0, core::format("/Size does not give {} positive integers", inputs));
    sampled.size = std::move(*size);
    const PdfObject* bits_entry = dictionary.find("BitsPerSample");
    // Only an integer written directly is read; anything else becomes 0, which is not among the
    // allowed widths.
    const auto* bits_integer = bits_entry ? std::get_if<PdfInteger>(&bits_entry->value) : nullptr;
    const std::int64_t bits = bits_integer ? bits_integer->value : 0;
    const std::initializer_list<std::int64_t> widths{1, 2, 4, 8, 12, 16, 24, 32};
    if (std::find(widths.begin(), widths.end(), bits) == widths.end())
        return unreadable(0, core::format("/BitsPerSample {} not allowed", bits));
    // The table holds one value per output at each grid point: /Size [4 4] with three outputs
    // makes 4 * 4 * 3 = 48. An overflowing product becomes absent and is refused like one that is
    // too large.
    std::optional<std::uint64_t> values = outputs;
    for (std::uint32_t points : sampled.size)
        values = values ? core::checked_mul(*values, points) : std::nullopt;
    if (!values || *values > budget.sample_values)
        return unreadable(0, core::format("more than {} samples", budget.sample_values));
    budget.sample_values -= *values;

    sampled.encode = intervals(dictionary, "Encode", resolver);
    // Without a full /Encode each input spans its whole axis: five points give 0..4. A partial
    // entry is thrown away, not completed.
    if (sampled.encode.size() < inputs) {
        sampled.encode.clear();
        for (std::uint32_t points : sampled.size)
            sampled.encode.push_back(Interval{0, double(points - 1)});
    }
    // Cuts surplus pairs so that there is exactly one for each input.
    sampled.encode.resize(inputs);
    std::vector<Interval> decode = intervals(dictionary, "Decode", resolver);
    // The loop below takes decode[i % outputs], so there must be at least one pair per output;
    // /Range qualifies because `outputs` is its size.
    if (decode.size() < outputs)
        decode = function.range;

    const auto* ref = std::get_if<ObjRef>(&object.value);
    auto data = decode_stream_data(resolver, *stream, ref ? std::optional<ObjRef>(*ref) : std::nullopt);
    if (!data.ok())
        return unreadable(0, "sample data cannot be decoded");
    SampleBits in(data.value());
    // The shift is done in 64 bits because a 32-bit sample width would overflow a 32-bit one. The
    // largest sample maps to the end of its decode interval: with 8 bits over 0..1, 255 gives 1
    // and 51 gives 0.2.
    const double top = double((std::uint64_t(1) << bits) - 1);
    // Data that ends early leaves the rest of the table 0.
    sampled.samples.assign(std::size_t(*values), 0.0);
    // The outputs of one grid point lie next to each other, and the first input's axis varies
    // fastest; sampled_at indexes the table in the same order.
    for (std::size_t i = 0; i < sampled.samples.size(); ++i) {
        auto sample = in.read(std::uint32_t(bits));
        if (!sample)
            break;
        const Interval& d = decode[i % outputs];
        sampled.samples[i] = d.min + double(*sample) * (d.max - d.min) / top;
    }
    function.kind = std::move(sampled);
    return function;
}

// The program is parsed once here, and evaluation runs only the parsed form. /Range is required
// because its size tells how many results the program has to give.
Read read_calculator(const PdfObject& object, const PdfStream* stream, PdfFunction function, PdfResolver& resolver,
                     ReadBudget& budget) {
    if (!stream)
        return unreadable(4, "not a stream");
    if (auto wrong = check_shape(function))
        return unreadable(4, std::move(*wrong));
    const auto* ref = std::get_if<ObjRef>(&object.value);
    auto data = decode_stream_data(resolver, *stream, ref ? std::optional<ObjRef>(*ref) : std::nullopt);
    if (!data.ok())
        return unreadable(4, "program cannot be decoded");
    const std::vector<std::uint8_t>& bytes = data.value();
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto program = parse_calculator_program(text, budget.operations);
    if (!program.ok())
        return unreadable(4, std::move(program).error());
    // The parser was held to what was left in the budget, so this cannot go below zero; later
    // parts get the remainder.
    budget.operations -= program.value().operations.size();
    function.kind = CalculatorFunction{std::move(program).value(), function.range.size()};
    return function;
}

Read read_any(const PdfObject& object, PdfResolver& resolver, std::span<const Interval> default_domain,
              std::uint32_t depth, ReadBudget& budget);

// Reads the parts first, then the bounds and encodings that place them on the domain. One
// unreadable part fails the whole function.
Read read_stitching(const PdfDictionary& dictionary, PdfFunction function, PdfResolver& resolver, std::uint32_t depth,
                    ReadBudget& budget) {
    const PdfObject* entry = dictionary.find("Functions");
    PdfObject resolved;
    const PdfObject* value = entry;
    // A list behind a reference and one written directly fail in different ways: an unresolvable
    // reference is Missing, a reference to another type PartsNotArray, and an absent entry or a
    // direct value of another type PartsMissing.
    if (entry && std::holds_alternative<ObjRef>(entry->value)) {
        value = follow_reference(*entry, resolver, resolved);
        if (!value)
            return FunctionError{FunctionFault::Missing, 3, {}, {}};  // an unresolvable list says nothing
        if (!std::holds_alternative<PdfArray>(value->value))
            return FunctionError{FunctionFault::PartsNotArray, 3, {}, {}};
    }
    const auto* array = value ? std::get_if<PdfArray>(&value->value) : nullptr;
    if (!array)
        return FunctionError{FunctionFault::PartsMissing, 3, {}, {}};
    if (array->items.size() > limits::max_stitching_functions)
        return FunctionError{FunctionFault::TooManyParts,
                             3,
                             {},
                             {double(array->items.size()), double(limits::max_stitching_functions)}};
    StitchingFunction stitching;
    stitching.parts.reserve(array->items.size());
    const Interval unit{0, 1};
    for (const PdfObject& item : array->items) {
        if (depth + 1 > limits::max_function_nesting)
            return FunctionError{FunctionFault::PartUnreadable, 3, "nested too deeply", {}};
        // Parts get 0..1 as their default domain, not the caller's, since a part takes one input
        // however many the caller has.
        auto part = read_any(item, resolver, std::span<const Interval>(&unit, 1), depth + 1, budget);
        // Only the detail text of the inner error is kept; its fault and type give way to those of
        // this stitching function.
        if (!part.ok())
            return FunctionError{FunctionFault::PartUnreadable, 3, std::move(part).error().detail, {}};
        if (part.value().inputs() != 1)
            return FunctionError{FunctionFault::PartUnreadable, 3,
                                 core::format("a part takes {} inputs", part.value().inputs()), {}};
        stitching.parts.push_back(std::move(part).value());
    }
    if (stitching.parts.empty())
        return FunctionError{FunctionFault::Missing, 3, {}, {}};
    // The input is held to the domain, which must therefore be ordered.
    const Interval domain = function.domain.front();
    if (std::isnan(domain.min) || std::isnan(domain.max) || domain.max < domain.min)
        return FunctionError{FunctionFault::DomainNotOrdered, 3, {}, {domain.min, domain.max}};
    // A missing or malformed /Bounds counts as empty, and then the first part covers the whole
    // domain, as stitching_at has no bound to step past.
    stitching.bounds = read_number_array(dictionary.find("Bounds"), resolver).value_or(std::vector<double>{});
    const std::vector<double> encode =
        read_number_array(dictionary.find("Encode"), resolver).value_or(std::vector<double>{});
    // Fills gaps number by number from the part's own domain: with encode [0 1 1] and a second
    // part of domain 0..1, that part gets 1..1, its minimum from the array and its maximum from
    // the domain. Afterwards there is one pair for each part.
    for (std::size_t k = 0; k < stitching.parts.size(); ++k) {
        const Interval own = stitching.parts[k].domain.front();
        stitching.encode.push_back(Interval{2 * k < encode.size() ? encode[2 * k] : own.min,
                                            2 * k + 1 < encode.size() ? encode[2 * k + 1] : own.max});
    }
    function.kind = std::move(stitching);
    return function;
}

Read read_any(const PdfObject& object, PdfResolver& resolver, std::span<const Interval> default_domain,
              std::uint32_t depth, ReadBudget& budget);

// An array of functions, one per output component, each read with the
// caller's default domain; every part must take the same inputs.
Read read_components(const PdfArray& array, PdfResolver& resolver, std::span<const Interval> default_domain,
                     std::uint32_t depth, ReadBudget& budget) {
    if (array.items.empty())
        return FunctionError{};
    // The parts are read one level deeper, so the nesting limit is tested for that level.
    if (array.items.size() > limits::max_function_outputs || depth + 1 > limits::max_function_nesting)
        return FunctionError{FunctionFault::Unreadable, -1,
                             core::format("an array of {} functions", array.items.size()), {}};
    ComponentFunctions components;
    components.parts.reserve(array.items.size());
    for (const PdfObject& item : array.items) {
        auto part = read_any(item, resolver, default_domain, depth + 1, budget);
        if (!part.ok())
            return std::move(part).error();
        // evaluate_function passes the same clipped inputs to each part, so they must agree on the
        // count, which is the length of the caller's default domain.
        if (part.value().inputs() != default_domain.size())
            return FunctionError{FunctionFault::Unreadable, -1,
                                 core::format("a function of the array takes {} inputs", part.value().inputs()),
                                 {}};
        components.parts.push_back(std::move(part).value());
    }
    PdfFunction function;
    // The combined function has no /Range of its own; each part clips its result to its own range
    // when it is evaluated.
    function.domain = components.parts.front().domain;
    function.kind = std::move(components);
    return function;
}

// The common entry for the outermost object and for each part. It follows the reference, tells an
// array from a single function, reads the domain and range shared by all types, and leaves the
// rest to the reader of the type.
Read read_any(const PdfObject& object, PdfResolver& resolver, std::span<const Interval> default_domain,
              std::uint32_t depth, ReadBudget& budget) {
    // Counted before anything is resolved, and the array itself counts too: an array of three
    // exponential functions uses four. Together with the nesting limit this stops a function that
    // names itself as its part.
    if (budget.parts == 0)
        return FunctionError{FunctionFault::PartUnreadable, -1, "too many functions", {}};
    --budget.parts;
    PdfObject resolved;
    const PdfObject* value = follow_reference(object, resolver, resolved);
    // Only the outermost object may be an array: parts are single functions.
    if (const auto* array = value ? std::get_if<PdfArray>(&value->value) : nullptr; array && depth == 0)
        return read_components(*array, resolver, default_domain, depth, budget);
    const PdfDictionary* dictionary = value ? dictionary_of(*value) : nullptr;
    if (!dictionary)
        return FunctionError{};
    // The type must be an integer written directly; otherwise -1 is used, which is refused and
    // reported as the type.
    const PdfObject* type_entry = dictionary->find("FunctionType");
    const auto* integer = type_entry ? std::get_if<PdfInteger>(&type_entry->value) : nullptr;
    const std::int64_t type = integer ? integer->value : -1;
    if (type != 0 && type != 2 && type != 3 && type != 4)
        return FunctionError{FunctionFault::InvalidType, type, {}, {}};
    PdfFunction function;
    function.domain = domain_of(*dictionary, resolver, default_domain);
    function.range = intervals(*dictionary, "Range", resolver);
    const auto* stream = std::get_if<PdfStream>(&value->value);
    switch (type) {
    case 0: return read_sampled(*value, stream, std::move(function), resolver, budget);
    case 4: return read_calculator(*value, stream, std::move(function), resolver, budget);
    case 2:
        // Exponential and stitching functions take one input, so further domain pairs are dropped.
        // The domain is never empty here, so resize only shortens it.
        function.domain.resize(1);
        function.kind = read_exponential(*dictionary, resolver);
        return function;
    default: function.domain.resize(1); return read_stitching(*dictionary, std::move(function), resolver, depth, budget);
    }
}

// A reversed interval, or one with a NaN end, leaves x as it is, since std::clamp requires ordered
// limits. A NaN x also comes back unchanged.
double clip(double x, Interval interval) {
    return interval.min <= interval.max ? std::clamp(x, interval.min, interval.max) : x;
}

// x mapped linearly from `from` onto `to`; a point interval maps to to.min.
double interpolate(double x, Interval from, Interval to) {
    // Avoids a division by zero. Outside `from` the line simply continues, so callers that need a
    // limit clip before or after.
    if (from.max == from.min)
        return to.min;
    return to.min + (x - from.min) * (to.max - to.min) / (from.max - from.min);
}

// Linear interpolation in each input at once: finds the grid cell around the point, then adds up
// the cell's corners by weight. Inputs arrive already clipped to the domain.
void sampled_at(const PdfFunction& function, const SampledFunction& sampled, std::span<const double> x,
                std::span<double> out) {
    const std::size_t inputs = function.inputs();
    std::array<std::size_t, limits::max_function_inputs> base{};
    std::array<double, limits::max_function_inputs> fraction{};
    std::array<std::size_t, limits::max_function_inputs> stride{};
    std::size_t step = 1;
    for (std::size_t i = 0; i < inputs; ++i) {
        const double last = double(sampled.size[i] - 1);
        // With five points, domain 0..1 and the default encoding 0..4, x = 0.3 gives e = 1.2: base
        // 1 and fraction 0.2, so the result is 0.8 of point 1 plus 0.2 of point 2. At x = 1, e = 4
        // gives base 3 and fraction 1.
        double e = interpolate(x[i], function.domain[i], sampled.encode[i]);
        // Holding e to the axis keeps the table index in bounds even when /Encode points beyond
        // it; NaN has to go before the cast to an integer.
        e = std::isnan(e) ? 0.0 : std::clamp(e, 0.0, last);
        // The cell's lower point; the last point of an axis starts the
        // cell before it, at fraction 1.
        base[i] = std::min(std::size_t(e), sampled.size[i] > 1 ? std::size_t(last) - 1 : 0);
        fraction[i] = e - double(base[i]);
        // For sizes 4 and 3 the strides are 1 and 4, so grid point (2, 1) is entry 2 + 1 * 4 = 6.
        stride[i] = step;
        step *= sampled.size[i];
    }
    std::array<double, limits::max_function_outputs> sum{};
    const std::size_t n = sampled.outputs;
    // Each corner of the cell weighs the product of the fractions towards it.
    for (std::size_t corner = 0; corner < (std::size_t(1) << inputs); ++corner) {
        // Bit i of `corner` chooses the upper or lower neighbour on axis i, so two inputs give
        // four corners.
        double weight = 1;
        std::size_t index = 0;
        for (std::size_t i = 0; i < inputs && weight != 0; ++i) {
            const bool upper = (corner >> i) & 1;
            // An axis with a single point has no upper neighbour; a weight of 0 keeps its index
            // from being used.
            if (upper && sampled.size[i] == 1)
                weight = 0;
            weight *= upper ? fraction[i] : 1 - fraction[i];
            index += (base[i] + (upper ? 1 : 0)) * stride[i];
        }
        // The index may be incomplete or past the table at this point, because the loop above
        // stops once the weight is 0. The table must not be read before this test.
        if (weight == 0)
            continue;
        for (std::size_t j = 0; j < n; ++j)
            sum[j] += weight * sampled.samples[index * n + j];
    }
    // The caller may ask for a different number of outputs: extra ones are 0, surplus results are
    // dropped.
    for (std::size_t j = 0; j < out.size(); ++j)
        out[j] = j < n ? sum[j] : 0.0;
}

// Picks the part whose stretch of the domain holds x, maps that stretch onto the part's encode
// interval and evaluates the part there. With bounds [0.5] on 0..1, x = 0.6 lies in the second
// part at 0.2; a reversed encode of 1..0 makes that 0.8.
bool stitching_at(const PdfFunction& function, const StitchingFunction& stitching, double x,
                  std::span<double> out) {
    const Interval domain = function.domain.front();
    // A parameter past the bound after the last part has no part: a scan
    // needs to look at no more bounds than there are parts.
    const std::vector<double>& bounds = stitching.bounds;
    const std::size_t scanned = std::min(bounds.size(), stitching.parts.size());
    // A parameter equal to a bound belongs to the part after it.
    std::size_t k = 0;
    // Bounds [0.5] and x = 0.5: 0.5 > 0.5 is false, so k moves on to part 1.
    while (k < scanned && !(bounds[k] > x))
        ++k;
    // Reached only when there are at least as many bounds as parts. The outputs are then 0, and
    // this counts as a successful evaluation.
    if (k >= stitching.parts.size()) {
        std::fill(out.begin(), out.end(), 0.0);
        return true;
    }
    // The first stretch starts at the domain's minimum, and a stretch with no bound after it ends
    // at the domain's maximum.
    const double low = k == 0 ? domain.min : bounds[k - 1];
    const double high = k < bounds.size() ? bounds[k] : domain.max;
    const Interval encode = stitching.encode[k];
    // Two equal bounds make an empty stretch; the start of the encode interval is taken instead of
    // dividing by almost zero.
    const double part_x = std::fabs(high - low) < 1e-12 ? encode.min : interpolate(x, {low, high}, encode);
    return evaluate_function(stitching.parts[k], std::span<const double>(&part_x, 1), out);
}

}  // namespace

// All or nothing: one element that is not a number makes the result absent, so callers fall back
// to their default and do not see a shifted list. An empty array gives an empty list, which is not
// the same as absent.
std::optional<std::vector<double>> read_number_array(const PdfObject* object, PdfResolver& resolver) {
    if (!object)
        return std::nullopt;
    PdfObject resolved;
    const PdfObject* value = follow_reference(*object, resolver, resolved);
    const auto* array = value ? std::get_if<PdfArray>(&value->value) : nullptr;
    if (!array)
        return std::nullopt;
    // Numbers past the limit are ignored without an error, which bounds the memory and the
    // references followed.
    const std::size_t count = std::min(array->items.size(), limits::max_function_array_numbers);
    std::vector<double> numbers;
    numbers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const PdfObject& item = array->items[i];
        std::optional<double> number = number_value(item);
        if (!number && std::holds_alternative<ObjRef>(item.value)) {
            // `held` lives only inside this block, so the number is copied out before it ends.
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

core::Result<PdfFunction, FunctionError> read_function(const PdfObject& object, PdfResolver& resolver,
                                                       std::span<const Interval> default_domain) {
    // A fresh budget for each outermost read: one function's size does not count against the next.
    ReadBudget budget;
    return read_any(object, resolver, default_domain, 0, budget);
}

// Returns false when there are too few inputs or the kind's own evaluation fails; `outputs` may
// then be partly written and must not be used. The caller chooses the length of `outputs`, and
// each kind fills it to that length.
bool evaluate_function(const PdfFunction& function, std::span<const double> inputs, std::span<double> outputs) {
    const std::size_t m = function.inputs();
    // Surplus inputs are allowed and ignored. The second test protects the fixed array below.
    if (inputs.size() < m || m > limits::max_function_inputs)
        return false;
    std::array<double, limits::max_function_inputs> x{};
    // Clipping comes first, so the evaluators for each kind work inside the domain; parts clip
    // once more to their own.
    for (std::size_t i = 0; i < m; ++i)
        x[i] = clip(inputs[i], function.domain[i]);
    const std::span<const double> clipped(x.data(), m);
    bool ok = true;
    if (const auto* sampled = std::get_if<SampledFunction>(&function.kind)) {
        sampled_at(function, *sampled, clipped, outputs);
    } else if (const auto* exponential = std::get_if<ExponentialFunction>(&function.kind)) {
        exponential_components(*exponential, x[0], outputs);
    } else if (const auto* stitching = std::get_if<StitchingFunction>(&function.kind)) {
        ok = stitching_at(function, *stitching, x[0], outputs);
    } else if (const auto* components = std::get_if<ComponentFunctions>(&function.kind)) {
        // Each part is asked for a single value, its first output. Outputs beyond the last part
        // are 0, and the loop stops at the first part that fails.
        for (std::size_t j = 0; ok && j < outputs.size(); ++j) {
            double value = 0;
            if (j < components->parts.size())
                ok = evaluate_function(components->parts[j], clipped, std::span<double>(&value, 1));
            outputs[j] = value;
        }
    } else if (const auto* calculator = std::get_if<CalculatorFunction>(&function.kind)) {
        // The program writes into a buffer of its own, because its number of results comes from
        // /Range and may differ from the length of `outputs`.
        std::array<double, limits::max_function_outputs> results{};
        const std::size_t n = std::min(calculator->outputs, results.size());
        ok = run_calculator_program(calculator->program, clipped, std::span<double>(results.data(), n));
        for (std::size_t j = 0; ok && j < outputs.size(); ++j)
            outputs[j] = j < n ? results[j] : 0.0;
    }
    if (!ok)
        return false;
    // Outputs without a range pair stay unclipped, which is the normal case for exponential and
    // stitching functions that have no /Range.
    for (std::size_t j = 0; j < outputs.size() && j < function.range.size(); ++j)
        outputs[j] = clip(outputs[j], function.range[j]);
    return true;
}

// Computes C0 + x^N * (C1 - C0) for each output. With C0 0, C1 1 and N 2, x = 0.5 gives 0.25. A
// negative x leaves the factor at 0 and so gives C0, because a fractional power of it would be
// NaN.
void exponential_components(const ExponentialFunction& function, double x, std::span<double> out) {
    double a = 0;
    if (std::isnan(x))
        a = x;  // pow(NaN, 0) would be 1
    else if (x >= 0)
        a = std::pow(x, function.n);
    for (std::size_t j = 0; j < out.size(); ++j) {
        // Outputs beyond the given arrays run from 0 to 1, each array filled in on its own.
        const double b = j < function.c0.size() ? function.c0[j] : 0.0;
        const double c = j < function.c1.size() ? function.c1[j] : 1.0;
        out[j] = (c - b) * a + b;
    }
}

}  // namespace zarn::pdf
