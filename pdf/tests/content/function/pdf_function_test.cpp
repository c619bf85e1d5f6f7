/*
 * Builds small PDF files in memory, reads a function object from each and checks either the values
 * it gives or the error it reports. The tests go through read, which hands object 2 to
 * read_function and returns a function or an error. Tables of cases then drive the checks:
 * expect_points evaluates a function at listed inputs, while the failure table compares fault and
 * detail. Evaluation comes after reading, on the object read returned, so a function that reads
 * well can still fail at a given input.
 */
#include "pdf/src/content/function/pdf_function.h"

#include "pdf/src/limits.h"
#include "pdf/tests/content/shading_test_support.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace pdf_function_test {

using testing::ObjectRun;
using testing::stream_object;

// Serves both as the domain read passes when a test gives none and as the value DefaultDomains
// expects for a part's domain and Encode.
const std::vector<Interval> unit{Interval{0, 1}};

// Takes ints so that sample bytes above 127 can be written plainly. Appending one at a time keeps
// zero bytes, which a C string literal would end at.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int value : values)
        out.push_back(char(value));
    return out;
}

// read_function of object 2 of a file of `objects`.
core::Result<PdfFunction, FunctionError> read(const std::vector<std::string>& objects,
                                             const std::vector<Interval>& default_domain = unit) {
    // The first string becomes object 2, the next object 3 and so on, which is why the cases refer
    // to their second string as 3 0 R. The file is local and gone when read returns, yet callers
    // evaluate the result afterwards, so the function has to carry its own samples and parts.
    ObjectRun file(objects);
    return read_function(PdfObject{ObjRef{2, 0}}, file.resolver, default_domain);
}

// One evaluation: the inputs and the outputs expected (as many as asked).
struct Point {
    // Needs at least one value, as the failure messages in expect_points print the first.
    std::vector<double> inputs;
    std::vector<double> outputs;
};

// A failed ASSERT here returns from this helper alone, so the calling test still goes on to its
// next case.
void expect_points(const std::vector<std::string>& objects, const std::vector<Point>& points) {
    auto function = read(objects);
    ASSERT_TRUE(function.ok()) << int(function.error().fault) << " " << function.error().detail;
    for (const Point& point : points) {
        // Filled with a value no case expects, so an output that evaluation leaves unwritten shows
        // up as a mismatch. The size comes from the expected outputs, which lets a case ask for
        // more outputs than the function has.
        std::vector<double> out(point.outputs.size(), -999);
        ASSERT_TRUE(evaluate_function(function.value(), point.inputs, out)) << point.inputs.front();
        for (std::size_t j = 0; j < out.size(); ++j)
            EXPECT_NEAR(out[j], point.outputs[j], 1e-9) << "input " << point.inputs.front() << " output " << j;
    }
}

TEST(PdfFunction, SampledFunctionsInterpolateTheirTable) {
    // Leaves out /Size so that each case can add its own table length, along with /Encode where it
    // needs one.
    const std::string gray = "/FunctionType 0 /Domain [0 1] /Range [0 1] /BitsPerSample 8 ";
    struct Case {
        const char* name;
        std::string function;
        std::vector<Point> points;
    };
    // In the first case three samples sit at positions 0, 1 and 2, so input 0.75 lands at 1.5,
    // halfway between 255 and 51: 153 / 255 = 0.6. In the Decode case the first output runs from 0
    // to 2, so 0.25 gives 0.5 and 1 gives 2, clipped to 1; clipping the samples before blending
    // would give 0.25 instead of 0.5. Packed samples start at the high bit: 0x40 holds 0, 1, 0,
    // and 0x0F 0x50 holds 0, 15, 5, the last being 5 / 15.
    const Case cases[] = {
        // Between samples the table blends linearly; inputs are held to
        // the domain.
        {"one input", stream_object(bytes({0, 255, 51}), gray + "/Size [3]"),
         {{{0}, {0}}, {{0.25}, {0.5}}, {{0.5}, {1}}, {{0.75}, {0.6}}, {{1}, {0.2}}, {{-1}, {0}}, {{7}, {0.2}}}},
        // Two inputs, the first varying fastest: corners 0, 1, 1, 0.
        {"two inputs",
         stream_object(bytes({0, 255, 255, 0}), "/FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /BitsPerSample 8 "
                                                "/Size [2 2]"),
         {{{1, 0}, {1}}, {{0, 1}, {1}}, {{1, 1}, {0}}, {{0.5, 0.5}, {0.5}}, {{0.25, 0}, {0.25}}}},
        // Three outputs per point; Decode maps past the range, which clips.
        {"decode and range",
         stream_object(bytes({0, 255, 128, 255, 0, 128}),
                       "/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Decode [0 2 0 1 1 0] /BitsPerSample 8 "
                       "/Size [2]"),
         {{{0}, {0, 1, 1 - 128.0 / 255}}, {{1}, {1, 0, 1 - 128.0 / 255}}, {{0.25}, {0.5, 0.75, 1 - 128.0 / 255}}}},
        // A reversed Encode reads the table backwards.
        {"encode", stream_object(bytes({0, 255, 51}), gray + "/Size [3] /Encode [2 0]"),
         {{{0}, {0.2}}, {{1}, {0}}}},
        // A domain of its own maps onto the table.
        {"domain", stream_object(bytes({0, 255}), "/FunctionType 0 /Domain [10 20] /Range [0 1] "
                                                  "/BitsPerSample 8 /Size [2]"),
         {{{15}, {0.5}}, {{0}, {0}}}},
        // Samples of 1, 4, 12, 16 and 32 bits, packed across bytes.
        {"one bit", stream_object(bytes({0x40}), "/FunctionType 0 /Domain [0 1] /Range [0 1] /BitsPerSample 1 "
                                                 "/Size [3]"),
         {{{0}, {0}}, {{0.5}, {1}}, {{1}, {0}}}},
        {"four bits", stream_object(bytes({0x0F, 0x50}), "/FunctionType 0 /Domain [0 1] /Range [0 1] "
                                                          "/BitsPerSample 4 /Size [3]"),
         {{{0}, {0}}, {{0.5}, {1}}, {{1}, {1.0 / 3}}}},
        {"twelve bits", stream_object(bytes({0xFF, 0xF0, 0x00}), "/FunctionType 0 /Domain [0 1] /Range [0 1] "
                                                                  "/BitsPerSample 12 /Size [2]"),
         {{{0}, {1}}, {{1}, {0}}}},
        {"sixteen bits", stream_object(bytes({0x80, 0x00, 0xFF, 0xFF}), "/FunctionType 0 /Domain [0 1] "
                                                                         "/Range [0 1] /BitsPerSample 16 /Size [2]"),
         {{{0}, {32768.0 / 65535}}, {{1}, {1}}}},
        {"thirty-two bits", stream_object(bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}),
                                          "/FunctionType 0 /Domain [0 1] /Range [0 1] /BitsPerSample 32 /Size [2]"),
         {{{0}, {1}}, {{1}, {0}}}},
        // Data that ends early leaves the missing samples 0.
        {"short data", stream_object(bytes({255}), gray + "/Size [3]"), {{{0}, {1}}, {{1}, {0}}}},
        // One point along an input is the same everywhere on it.
        {"single point", stream_object(bytes({51}), gray + "/Size [1]"), {{{0.7}, {0.2}}}},
        // Outputs past the function's are 0.
        {"extra outputs", stream_object(bytes({255, 255}), gray + "/Size [2]"), {{{0.5}, {1, 0, 0}}}},
    };
    for (const Case& c : cases) {
        // Names the case in any failure, since expect_points would otherwise report just its own
        // line, the same for all cases.
        SCOPED_TRACE(c.name);
        expect_points({c.function}, c.points);
    }
}

TEST(PdfFunction, OtherKindsEvaluate) {
    // Has no /N, and the stitching case below expects 0.5 to come out as 0.5, which holds for an
    // exponent of 1.
    const std::string ramp = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] >>";
    const std::string half = "<< /FunctionType 2 /Domain [0 1] /C0 [0.5] /C1 [0.5] >>";
    struct Case {
        const char* name;
        std::vector<std::string> objects;
        std::vector<Point> points;
    };
    // Exponential: 0.25 squared times 2 is 0.125, and 0.75 is first held to 0.5, giving 0.5.
    // Stitching: 0.25 goes to object 3, whose first half is stretched to [0 1], so the ramp sees
    // 0.5. Input 1.25 reaches the sampled part as 0.25, and 2.25 reaches the calculator as 0.25,
    // giving 0.75. Input 3, the upper end of the domain, belongs to the last part, and 9 is held
    // to 3.
    const Case cases[] = {
        // Exponential: input held to its domain, outputs to its range.
        {"exponential", {"<< /FunctionType 2 /Domain [0 0.5] /C0 [0 1] /C1 [2 1] /N 2 /Range [0 1 0 0.5] >>"},
         {{{0.25}, {0.125, 0.5}}, {{0.75}, {0.5, 0.5}}}},
        // Stitching of a stitching, a sampled and a calculator part.
        {"nested stitching",
         {"<< /FunctionType 3 /Domain [0 3] /Functions [3 0 R 4 0 R 5 0 R] /Bounds [1 2] /Encode [0 1 0 1 0 1] >>",
          "<< /FunctionType 3 /Domain [0 1] /Functions [" + ramp + " " + half + "] /Bounds [0.5] /Encode [0 1 0 1] >>",
          stream_object(bytes({0, 255}), "/FunctionType 0 /Domain [0 1] /Range [0 1] /BitsPerSample 8 /Size [2]"),
          stream_object("{ 1 exch sub }", "/FunctionType 4 /Domain [0 1] /Range [0 1]")},
         {{{0.25}, {0.5}}, {{0.75}, {0.5}}, {{1.25}, {0.25}}, {{2.25}, {0.75}}, {{3}, {0}}, {{9}, {0}}}},
        // Calculator: two inputs, clipped inputs and outputs.
        {"calculator", {stream_object("{ add 2 div }", "/FunctionType 4 /Domain [0 1 0 1] /Range [0 0.75]")},
         {{{0.5, 0.25}, {0.375}}, {{1, 1}, {0.75}}, {{-1, 0.5}, {0.25}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_points(c.objects, c.points);
    }
}

TEST(PdfFunction, EvaluationFailures) {
    // The program computes 1 / x, so it reads without error but cannot be evaluated at 0. The
    // range reaches 10 so that the 2 expected for 0.5 is not clipped.
    auto divide = read({stream_object("{ 1 exch div }", "/FunctionType 4 /Domain [0 1] /Range [0 10]")});
    ASSERT_TRUE(divide.ok());
    std::vector<double> out(1);
    EXPECT_TRUE(evaluate_function(divide.value(), std::vector<double>{0.5}, out));
    EXPECT_EQ(out[0], 2);
    EXPECT_FALSE(evaluate_function(divide.value(), std::vector<double>{0}, out));
    // Too few inputs.
    EXPECT_FALSE(evaluate_function(divide.value(), std::vector<double>{}, out));
}

// A function without a Domain takes the caller's; one part of a stitching
// function without one takes [0 1], and its Encode pair defaults to that.
TEST(PdfFunction, DefaultDomains) {
    // The interval differs from [0 1], so a reader that ignored the caller's domain would be
    // caught.
    auto exponential = read({"<< /FunctionType 2 >>"}, {Interval{2, 4}});
    ASSERT_TRUE(exponential.ok());
    EXPECT_EQ(exponential.value().domain, (std::vector<Interval>{{2, 4}}));
    // The number of inputs follows from the intervals of the domain, here the caller's two, which
    // also supply the two operands of add.
    auto calculator = read({stream_object("{ add }", "/FunctionType 4 /Range [0 9]")}, {{0, 1}, {0, 2}});
    ASSERT_TRUE(calculator.ok());
    EXPECT_EQ(calculator.value().inputs(), 2u);
    // The outer function takes [0 5] from the caller, but the part must not inherit it; with [0 1]
    // passed here the two could not be told apart.
    auto stitching = read({"<< /FunctionType 3 /Functions [<< /FunctionType 2 >>] >>"}, {Interval{0, 5}});
    ASSERT_TRUE(stitching.ok());
    // Points into stitching, which must outlive it, and is null if another kind was read; hence
    // the check before it is used.
    const auto* kind = std::get_if<StitchingFunction>(&stitching.value().kind);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->parts.front().domain, unit);
    EXPECT_EQ(kind->encode, unit);
}

TEST(PdfFunction, UnreadableFunctions) {
    const std::string sampled = "/FunctionType 0 /Domain [0 1] /Range [0 1] /BitsPerSample 8 ";
    const std::string calculator = "/FunctionType 4 /Domain [0 1] /Range [0 1] ";
    std::string nine_inputs = "/FunctionType 4 /Range [0 1] /Domain [";
    // Nine pairs give one input more than the limit of 8; the 33 pairs below likewise pass the
    // limit of 32 outputs by one.
    for (int i = 0; i < 9; ++i)
        nine_inputs += "0 1 ";
    nine_inputs += "]";
    std::string many_outputs = "/FunctionType 4 /Domain [0 1] /Range [";
    for (int i = 0; i < 33; ++i)
        many_outputs += "0 1 ";
    many_outputs += "]";
    // Repeats one part 256 times in a stitching function. Nesting two of these asks for 256 * 256
    // = 65536 innermost functions from just three objects, so the limit has to count functions as
    // they are reached, not objects in the file.
    auto wide = [](const std::string& part) {
        std::string out = "<< /FunctionType 3 /Domain [0 1] /Functions [";
        for (int i = 0; i < 256; ++i)
            out += part + " ";
        return out + "] >>";
    };
    struct Case {
        const char* name;
        std::vector<std::string> objects;
        // An error inside a part is expected as PartUnreadable on the outer function, with the
        // part's own message kept as the detail.
        FunctionFault fault;
        std::string detail;
    };
    // The limit is 1048576 = 1024 * 1024 samples, which 1025 * 1024 = 1049600 just passes. Four
    // sizes of 2^20 multiply to 2^80, which would wrap to 0 in 64 bits and look small, so the
    // limit must be checked without relying on a wrapped product.
    const Case cases[] = {
        {"sampled not a stream", {"<< " + sampled + "/Size [2] >>"}, FunctionFault::Unreadable, "not a stream"},
        {"no range", {stream_object("", "/FunctionType 0 /Domain [0 1] /BitsPerSample 8 /Size [2]")},
         FunctionFault::Unreadable, "no /Range"},
        {"no size", {stream_object("", sampled)}, FunctionFault::Unreadable, "/Size does not give 1 positive integers"},
        {"size 0", {stream_object("", sampled + "/Size [0]")}, FunctionFault::Unreadable,
         "/Size does not give 1 positive integers"},
        {"fractional size", {stream_object("", sampled + "/Size [1.5]")}, FunctionFault::Unreadable,
         "/Size does not give 1 positive integers"},
        {"short size",
         {stream_object("", "/FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /BitsPerSample 8 /Size [2]")},
         FunctionFault::Unreadable, "/Size does not give 2 positive integers"},
        {"bits", {stream_object("", "/FunctionType 0 /Domain [0 1] /Range [0 1] /BitsPerSample 3 /Size [2]")},
         FunctionFault::Unreadable, "/BitsPerSample 3 not allowed"},
        // A table past the limit is refused before anything is read or
        // allocated, even where its size overflows.
        {"huge size",
         {stream_object("", "/FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /BitsPerSample 8 /Size [1025 1024]")},
         FunctionFault::Unreadable, "more than 1048576 samples"},
        {"overflowing size",
         {stream_object("", "/FunctionType 0 /Domain [0 1 0 1 0 1 0 1] /Range [0 1] /BitsPerSample 8 "
                            "/Size [1048576 1048576 1048576 1048576]")},
         FunctionFault::Unreadable, "more than 1048576 samples"},
        {"nine inputs", {stream_object("{ }", nine_inputs)}, FunctionFault::Unreadable, "9 inputs, more than 8"},
        {"33 outputs", {stream_object("{ }", many_outputs)}, FunctionFault::Unreadable, "33 outputs, more than 32"},
        {"calculator not a stream", {"<< " + calculator + ">>"}, FunctionFault::Unreadable, "not a stream"},
        {"bad program", {stream_object("{ 1 foo }", calculator)}, FunctionFault::Unreadable,
         "unknown operator 'foo'"},
        {"invalid type", {"<< /FunctionType 5 >>"}, FunctionFault::InvalidType, ""},
        {"not a function", {"[1 2]"}, FunctionFault::Missing, ""},
        {"stitching of a part with two inputs",
         {"<< /FunctionType 3 /Domain [0 1] /Functions [3 0 R] >>",
          stream_object("{ add }", "/FunctionType 4 /Domain [0 1 0 1] /Range [0 1]")},
         FunctionFault::PartUnreadable, "a part takes 2 inputs"},
        {"stitching of a bad part",
         {"<< /FunctionType 3 /Domain [0 1] /Functions [3 0 R] >>", stream_object("{ ", calculator)},
         FunctionFault::PartUnreadable, "missing closing brace"},
        // A stitching function that holds itself nests too deeply.
        {"stitching itself", {"<< /FunctionType 3 /Domain [0 1] /Functions [2 0 R] >>"},
         FunctionFault::PartUnreadable, "nested too deeply"},
        // 256 parts of 256 parts each: more functions than one may hold.
        {"too many functions in all", {wide("3 0 R"), wide("4 0 R"), "<< /FunctionType 2 >>"},
         FunctionFault::PartUnreadable, "too many functions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto function = read(c.objects);
        // Ends the whole test at the first case that reads well, because error() below has meaning
        // just for a failed read.
        ASSERT_FALSE(function.ok());
        EXPECT_EQ(function.error().fault, c.fault);
        // Compares the whole message, so rewording one in the reader means changing it in the
        // table too.
        EXPECT_EQ(function.error().detail, c.detail);
    }
}

}  // namespace pdf_function_test
}  // namespace zarn::pdf
