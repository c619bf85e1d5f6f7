#include "pdf/src/content/shading/shading_function.h"

#include "pdf/src/limits.h"
#include "pdf/tests/content/shading_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace shading_function_test {

using testing::ObjectRun;
using testing::run_warning_record;
using testing::RunRecord;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr std::array<double, 2> unit_domain{0, 1};

struct Sample {
    std::size_t index;
    core::Color color;
};

// The samples of the function written as object 2 (further objects follow
// it), with what it reported.
struct Sampled {
    std::optional<std::vector<core::Color>> samples;
    std::vector<RunRecord> records;
};

Sampled sample(const std::vector<std::string>& objects, std::array<double, 2> domain, std::uint8_t components) {
    ObjectRun file(objects);
    const PdfObject function = file.object(2);
    Sampled sampled;
    sampled.samples =
        eval_shading_function(&function, file.resolver, *file.sink, domain, *device_color_space(components));
    sampled.records = file.records();
    return sampled;
}

void expect_samples(const Sampled& sampled, const std::vector<Sample>& expected) {
    ASSERT_TRUE(sampled.samples.has_value());
    ASSERT_EQ(sampled.samples->size(), shading_sample_count);
    for (const Sample& s : expected)
        EXPECT_EQ((*sampled.samples)[s.index], s.color) << "sample " << s.index;
    EXPECT_EQ(sampled.records, std::vector<RunRecord>{});
}

TEST(ShadingFunction, ExponentialSamples) {
    struct Case {
        const char* name;
        std::string function;
        std::array<double, 2> domain;
        std::uint8_t components;
        std::vector<Sample> expected;
    };
    const Case cases[] = {
        // Both ends exact, and the middle rounds half away from zero on
        // either side.
        {"red to blue", "<< /FunctionType 2 /C0 [1 0 0] /C1 [0 0 1] /N 1 >>", unit_domain, 3,
         {{0, {255, 0, 0}}, {127, {128, 0, 127}}, {128, {127, 0, 128}}, {255, {0, 0, 255}}}},
        // t = 128/255 squared is about 0.252: 64.25 rounds to 64.
        {"squared gray", "<< /FunctionType 2 /C0 [0] /C1 [1] /N 2 >>", unit_domain, 1, {{128, {64, 64, 64}}}},
        // The parameter runs over the domain unclamped: t = 2 gives 0.5.
        {"domain 2 to 4", "<< /FunctionType 2 /C0 [0] /C1 [0.25] /N 1 >>", {2, 4}, 1,
         {{0, {128, 128, 128}}, {255, {255, 255, 255}}}},
        // A negative t with a fractional power gives the C0 colour, not NaN.
        {"root below zero", "<< /FunctionType 2 /C0 [0.2] /C1 [1] /N 0.5 >>", {-1, 1}, 1,
         {{0, {51, 51, 51}}, {255, {255, 255, 255}}}},
        // Without C0 and C1 the function runs from 0 to 1; components past
        // a short C0 start at 0, past a short C1 end at 1.
        {"defaults", "<< /FunctionType 2 >>", unit_domain, 1, {{0, {0, 0, 0}}, {255, {255, 255, 255}}}},
        {"short C0 and C1", "<< /FunctionType 2 /C0 [1] /C1 [0] >>", unit_domain, 3,
         {{0, {255, 0, 0}}, {255, {0, 255, 255}}}},
        // N written as a non-number counts as 1.
        {"odd N", "<< /FunctionType 2 /C0 [0] /C1 [1] /N /Two >>", unit_domain, 1, {{51, {51, 51, 51}}}},
        // CMYK samples are held to [0, 1] before the conversion.
        {"cmyk past one", "<< /FunctionType 2 /C0 [1.5 0 0 1.5] /C1 [1.5 0 0 1.5] >>", unit_domain, 4,
         {{0, {0, 0, 0}}}},
        {"through a stream", "<< /FunctionType 2 /C0 [0 1 0] /C1 [0 1 0] /Length 0 >>\nstream\n\nendstream",
         unit_domain, 3, {{7, {0, 255, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_samples(sample({c.function}, c.domain, c.components), c.expected);
    }
}

// Parts are gray ramps told apart by their start: part 0 from 0, part 1
// from 0.2, part 2 from 0.6.
const std::string part0 = "<< /FunctionType 2 /C0 [0] /C1 [1] /N 1 >>";
const std::string part1 = "<< /FunctionType 2 /C0 [0.2] /C1 [1] /N 1 >>";
const std::string part2 = "<< /FunctionType 2 /C0 [0.6] /C1 [1] /N 1 >>";

TEST(ShadingFunction, StitchingSamples) {
    struct Case {
        const char* name;
        std::string function;
        std::array<double, 2> domain;
        std::uint8_t components;
        std::vector<Sample> expected;
    };
    const Case cases[] = {
        // t = 127 lies in the first part at x = 127/128; t = 128 equals the
        // bound and starts the second part at x = 0.
        {"bound belongs to the part after it",
         "<< /FunctionType 3 /Functions [" + part0 + " " + part1 + "] /Bounds [128] /Encode [0 1 0 1] >>",
         {0, 255}, 1, {{127, {253, 253, 253}}, {128, {51, 51, 51}}, {255, {255, 255, 255}}}},
        // Without Encode each part runs over its own domain.
        {"encode from the parts' domains",
         "<< /FunctionType 3 /Functions [<< /FunctionType 2 /C0 [0] /C1 [1] /Domain [0.4 1] >> " + part1 +
             "] /Bounds [0.5] >>",
         unit_domain, 1, {{0, {102, 102, 102}}, {100, {222, 222, 222}}}},
        // A reversed Encode runs the part backwards.
        {"reversed encode",
         "<< /FunctionType 3 /Functions [" + part0 + "] /Encode [1 0] >>", unit_domain, 1,
         {{0, {255, 255, 255}}, {255, {0, 0, 0}}}},
        // Without Bounds every parameter falls in the first part.
        {"no bounds", "<< /FunctionType 3 /Functions [" + part1 + " " + part2 + "] >>", unit_domain, 1,
         {{0, {51, 51, 51}}, {255, {255, 255, 255}}}},
        // Past the second bound there is no part: all components 0, black
        // in gray or RGB, white in CMYK.
        {"past the last part in gray",
         "<< /FunctionType 3 /Functions [" + part0 + " " + part1 + "] /Bounds [0.25 0.5] >>", unit_domain, 1,
         {{127, {253, 253, 253}}, {128, {0, 0, 0}}, {255, {0, 0, 0}}}},
        {"past the last part in cmyk",
         "<< /FunctionType 3 /Functions [" + part0 + " " + part1 + "] /Bounds [0.25 0.5] >>", unit_domain, 4,
         {{255, {255, 255, 255}}}},
        // Parts, Bounds and Encode may each be references.
        {"indirect parts and arrays",
         "<< /FunctionType 3 /Functions 3 0 R /Bounds 4 0 R /Encode [0 1 5 0 R 0.5] >>", unit_domain, 1,
         {{0, {0, 0, 0}}, {255, {153, 153, 153}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_samples(sample({c.function, "[" + part0 + " " + part1 + "]", "[0.5]", "0"}, c.domain, c.components),
                       c.expected);
    }
}

// A stitching function holds its parameter to the domain; a reversed or
// NaN domain has no such range and gives no shading. Exponential functions
// take any domain.
TEST(ShadingFunction, StitchingNeedsAnOrderedDomain) {
    const std::string stitching = "<< /FunctionType 3 /Functions [" + part0 + "] >>";
    struct Case {
        std::array<double, 2> domain;
        std::string message;
    };
    const Case cases[] = {
        {{1, 0}, "sh: Type 3 stitching over domain [1 0] is reversed or not a number, skipping shading"},
        {{nan, 1}, "sh: Type 3 stitching over domain [NaN 1] is reversed or not a number, skipping shading"},
        {{0, nan}, "sh: Type 3 stitching over domain [0 NaN] is reversed or not a number, skipping shading"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Sampled sampled = sample({stitching}, c.domain, 3);
        EXPECT_EQ(sampled.samples, std::nullopt);
        EXPECT_EQ(sampled.records, std::vector<RunRecord>{run_warning_record(c.message)});
    }
    // An empty domain is ordered: every sample is the part at the start
    // of its encoding.
    expect_samples(sample({stitching}, {0.5, 0.5}, 1), {{0, {0, 0, 0}}, {255, {0, 0, 0}}});
    expect_samples(sample({part0}, {1, 0}, 1), {{0, {255, 255, 255}}, {255, {0, 0, 0}}});
}

TEST(ShadingFunction, FunctionsNotReadGiveNoSamples) {
    const std::string type2 = "<< /FunctionType 2 >>";
    std::string too_many = "<< /FunctionType 3 /Functions [";
    for (std::size_t i = 0; i <= limits::max_stitching_functions; ++i)
        too_many += type2 + " ";
    too_many += "] >>";
    struct Case {
        std::string function;
        std::vector<RunRecord> records;
    };
    const Case cases[] = {
        {"<< /FunctionType 0 >>",
         {run_warning_record("sh: /Function FunctionType 0 not supported, skipping shading",
                             PdfWarningKind::UnsupportedFeature)}},
        {"<< /FunctionType 4 >>",
         {run_warning_record("sh: /Function FunctionType 4 not supported, skipping shading",
                             PdfWarningKind::UnsupportedFeature)}},
        {"<< /FunctionType 1 >>", {run_warning_record("sh: invalid /FunctionType 1")}},
        {"<< /FunctionType 2.0 >>", {run_warning_record("sh: invalid /FunctionType -1")}},
        {"<< /C0 [0] >>", {run_warning_record("sh: invalid /FunctionType -1")}},
        {"<< /FunctionType 3 >>", {run_warning_record("sh: Type 3 stitching missing /Functions")}},
        {"<< /FunctionType 3 /Functions << >> >>", {run_warning_record("sh: Type 3 stitching missing /Functions")}},
        {"<< /FunctionType 3 /Functions 3 0 R >>",
         {run_warning_record("sh: Type 3 stitching /Functions is not an array")}},
        {"<< /FunctionType 3 /Functions [" + type2 + " << /FunctionType 3 /Functions [] >>] >>",
         {run_warning_record("sh: Type 3 stitching has a part that cannot be read, skipping shading",
                             PdfWarningKind::UnsupportedFeature)}},
        {"<< /FunctionType 3 /Functions [9 0 R] >>",
         {run_warning_record("sh: Type 3 stitching has a part that cannot be read, skipping shading",
                             PdfWarningKind::UnsupportedFeature)}},
        {too_many,
         {run_warning_record("sh: Type 3 stitching has 257 functions, more than 256, skipping shading",
                             PdfWarningKind::ResourceLimit)}},
        // Silent: an empty list, an unresolvable list, an empty array of
        // functions, a reference that resolves to nothing.
        {"<< /FunctionType 3 /Functions [] >>", {}},
        {"<< /FunctionType 3 /Functions 9 0 R >>", {}},
        {"[]", {}},
        {"9 0 R", {}},
        // An array of functions takes one per component, each of one input.
        {"[" + type2 + " 9 0 R]", {}},
        {"[" + type2 + " " + testing::stream_object("{ add }", "/FunctionType 4 /Domain [0 1 0 1] /Range [0 1]") +
             "]",
         {run_warning_record("sh: /Function FunctionType -1 not supported, skipping shading",
                             PdfWarningKind::UnsupportedFeature)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function.substr(0, 80));
        Sampled sampled = sample({c.function, "<< /Not /AnArray >>"}, unit_domain, 3);
        EXPECT_EQ(sampled.samples, std::nullopt);
        EXPECT_EQ(sampled.records, c.records);
    }
    ObjectRun file({});
    EXPECT_EQ(eval_shading_function(nullptr, file.resolver, *file.sink, unit_domain, *device_color_space(3)),
              std::nullopt);
}

// Sampled and calculator functions, and stitchings of them, give samples
// like any other kind.
TEST(ShadingFunction, SampledAndCalculatorSamples) {
    struct Case {
        const char* name;
        std::vector<std::string> objects;
        std::uint8_t components;
        std::vector<Sample> expected;
    };
    const Case cases[] = {
        {"sampled red to blue",
         {testing::stream_object(std::string("\xff\x00\x00\x00\x00\xff", 6),
                                 "/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /BitsPerSample 8 /Size [2]")},
         3, {{0, {255, 0, 0}}, {255, {0, 0, 255}}}},
        {"calculator gray",
         {testing::stream_object("{ dup mul }", "/FunctionType 4 /Domain [0 1] /Range [0 1]")}, 1,
         {{0, {0, 0, 0}}, {255, {255, 255, 255}}}},
        // One function per component, as an array in place of one function.
        {"an array of one function per component",
         {"[<< /FunctionType 2 /C0 [1] /C1 [0] >> << /FunctionType 2 /C0 [0] /C1 [0] >> 3 0 R]",
          testing::stream_object("{ }", "/FunctionType 4 /Domain [0 1] /Range [0 1]")},
         3, {{0, {255, 0, 0}}, {255, {0, 0, 255}}}},
        {"stitching of a calculator part",
         {"<< /FunctionType 3 /Domain [0 1] /Functions [3 0 R] /Encode [1 0] >>",
          testing::stream_object("{ 0 exch 0 }", "/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1]")},
         3, {{0, {0, 255, 0}}, {255, {0, 0, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_samples(sample(c.objects, unit_domain, c.components), c.expected);
    }
}

// A program that fails at some parameters paints 0 there; one that fails
// everywhere gives no samples. A function of two inputs cannot shade along
// one parameter.
TEST(ShadingFunction, FailuresOfReadableFunctions) {
    // Sample i is at parameter i: the program divides by zero at 128.
    Sampled partly = sample({testing::stream_object("{ dup 127.5 gt 1 index 128.5 lt and { 0 0 div } if 255 div }",
                                                    "/FunctionType 4 /Domain [0 255] /Range [0 1]")},
                            {0, 255}, 1);
    ASSERT_TRUE(partly.samples.has_value());
    EXPECT_EQ((*partly.samples)[127], (core::Color{127, 127, 127}));
    EXPECT_EQ((*partly.samples)[128], (core::Color{0, 0, 0}));
    EXPECT_EQ((*partly.samples)[255], (core::Color{255, 255, 255}));
    EXPECT_EQ(partly.records,
              std::vector<RunRecord>{run_warning_record("sh: /Function fails at 1 of 256 points, painting 0 there")});

    struct Case {
        std::string function;
        std::vector<RunRecord> records;
    };
    const Case cases[] = {
        {testing::stream_object("{ pop true }", "/FunctionType 4 /Domain [0 1] /Range [0 1]"),
         {run_warning_record("sh: /Function fails at every point, skipping shading")}},
        {testing::stream_object("{ add }", "/FunctionType 4 /Domain [0 1 0 1] /Range [0 1]"),
         {run_warning_record("sh: /Function takes 2 inputs, expected 1, skipping shading")}},
        {testing::stream_object("{ 1 2 plus }", "/FunctionType 4 /Domain [0 1] /Range [0 1]"),
         {run_warning_record("sh: /Function FunctionType 4 not supported, skipping shading",
                             PdfWarningKind::UnsupportedFeature)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        Sampled sampled = sample({c.function}, unit_domain, 1);
        EXPECT_EQ(sampled.samples, std::nullopt);
        EXPECT_EQ(sampled.records, c.records);
    }
}

TEST(ReadNumberArray, NumbersInPlaceOrThroughReferences) {
    struct Case {
        std::string array;
        std::optional<std::vector<double>> numbers;
    };
    const Case cases[] = {
        {"[0 1.5 -2]", std::vector<double>{0, 1.5, -2}},
        {"[]", std::vector<double>{}},
        {"[0 3 0 R]", std::vector<double>{0, 7}},
        {"4 0 R", std::vector<double>{1, 2}},
        {"[0 0 (a) 1]", std::nullopt},
        {"[0 9 0 R]", std::nullopt},  // an element that does not resolve
        {"[0 5 0 R]", std::nullopt},  // an element resolving to a name
        {"/Name", std::nullopt},
        {"9 0 R", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.array);
        ObjectRun file({c.array, "7", "[1 2]", "/Seven"});
        const PdfObject array = file.object(2);
        EXPECT_EQ(read_number_array(&array, file.resolver), c.numbers);
    }
    ObjectRun file({});
    EXPECT_EQ(read_number_array(nullptr, file.resolver), std::nullopt);
}

// Only so many numbers are read: what lies past them, a non-number
// included, is not looked at.
TEST(ReadNumberArray, ReadsNoFurtherThanTheLimit) {
    std::string array = "[";
    for (std::size_t i = 0; i < limits::max_function_array_numbers; ++i)
        array += "1 ";
    array += "(past the limit)]";
    ObjectRun file({array});
    const PdfObject object = file.object(2);
    auto numbers = read_number_array(&object, file.resolver);
    ASSERT_TRUE(numbers.has_value());
    EXPECT_EQ(numbers->size(), limits::max_function_array_numbers);
}

TEST(ExponentialComponents, PowerOfTheParameter) {
    ExponentialFunction function;
    function.c0 = {0, 1};
    function.c1 = {1};
    function.n = 0;
    std::array<double, 3> out{};
    // x^0 is 1 for any number x >= 0; components past C0 start at 0 and
    // past C1 end at 1.
    exponential_components(function, 0.25, out);
    EXPECT_EQ(out, (std::array<double, 3>{1, 1, 1}));
    exponential_components(function, -3, out);
    EXPECT_EQ(out, (std::array<double, 3>{0, 1, 0}));
    // A NaN parameter stays NaN, even where x^0 would be 1.
    exponential_components(function, nan, out);
    EXPECT_TRUE(std::isnan(out[0]) && std::isnan(out[1]) && std::isnan(out[2]));
}

}  // namespace shading_function_test
}  // namespace zarn::pdf
