#include "pdf/src/content/color_space.h"

#include "pdf/tests/content/shading_test_support.h"
#include "pdf/tests/support/dictionary_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace color_space_test {

using testing::ObjectRun;
using testing::stream_object;

// Objects 2 onwards of the file every case reads its space from.
const std::vector<std::string> objects = {
    // 2: a tint from white to CMYK orange.
    "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.5 1 0] /N 1 >>",
    // 3: two inks that become cyan and magenta.
    stream_object("{ 0 0 }", "/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1]"),
    // 4: an RGB profile without an alternate, 5: one with a gray alternate,
    // 6: one without /N.
    stream_object("", "/N 3"),
    stream_object("", "/N 1 /Alternate /DeviceGray"),
    stream_object(""),
    // 7: a gray table of three entries in a stream.
    stream_object(std::string("\x00\x80\xff", 3)),
    // 8: a space whose base is itself.
    "[/Indexed 8 0 R 0 <00>]",
    // 9: a Separation in RGB, the tint written by reference.
    "[/Separation /Red /DeviceRGB 10 0 R]",
    "<< /FunctionType 2 /C0 [1 1 1] /C1 [1 0 0] >>",
};

// The value `text` spells, as a dictionary entry holds it.
PdfObject value_of(const std::string& text) {
    PdfDictionary dict = testing::dictionary_from_text("<< /V " + text + " >>");
    const PdfObject* value = dict.find("V");
    return value ? *value : PdfObject{};
}

void expect_near(core::Color actual, core::Color expected, int tolerance) {
    EXPECT_LE(std::abs(int(actual.r) - int(expected.r)), tolerance) << int(actual.r) << " vs " << int(expected.r);
    EXPECT_LE(std::abs(int(actual.g) - int(expected.g)), tolerance) << int(actual.g) << " vs " << int(expected.g);
    EXPECT_LE(std::abs(int(actual.b) - int(expected.b)), tolerance) << int(actual.b) << " vs " << int(expected.b);
}

TEST(ColorSpace, ComponentsBecomeRgb) {
    struct Case {
        std::string space;
        std::vector<double> components;
        std::uint8_t count;
        core::Color rgb;
        int tolerance = 0;
    };
    const std::string orange = "[/Separation /Orange /DeviceCMYK 2 0 R]";
    const std::string red_ink = "[/Separation /Red /DeviceRGB << /FunctionType 2 /C0 [1 1 1] /C1 [1 0 0] >>]";
    const std::string rgb_table = "[/Indexed /DeviceRGB 1 <FF000000FF00>]";
    const Case cases[] = {
        {"/DeviceGray", {0.5}, 1, {128, 128, 128}},
        {"/CMYK", {0, 0, 0, 1}, 4, {0, 0, 0}},
        {"/DeviceCMYK", {1.5, 0, 0, 0}, 4, {0, 255, 255}},  // held to [0 1]
        {"[/CalRGB << /WhitePoint [0.95 1 1.09] >>]", {0, 0, 1}, 3, {0, 0, 255}},
        {"[/CalGray << /WhitePoint [0.95 1 1.09] >>]", {1}, 1, {255, 255, 255}},
        // Separation: the tint through an exponential function, to CMYK
        // and to RGB, the function direct or by reference.
        {orange, {1}, 1, {255, 128, 0}},
        {orange, {0.5}, 1, {255, 191, 128}},
        {orange, {0}, 1, {255, 255, 255}},
        {orange, {-1}, 1, {255, 255, 255}},
        {red_ink, {1}, 1, {255, 0, 0}},
        {red_ink, {0.5}, 1, {255, 128, 128}},
        {"9 0 R", {1}, 1, {255, 0, 0}},
        // /All marks every plate: full tint is black.
        {"[/Separation /All /DeviceCMYK 2 0 R]", {1}, 1, {0, 0, 0}},
        {"[/Separation /All /DeviceCMYK 2 0 R]", {0.25}, 1, {191, 191, 191}},
        // DeviceN through a calculator function.
        {"[/DeviceN [/Cyan /Magenta] /DeviceCMYK 3 0 R]", {1, 0}, 2, {0, 255, 255}},
        {"[/DeviceN [/Cyan /Magenta] /DeviceCMYK 3 0 R]", {0, 1}, 2, {255, 0, 255}},
        {"[/DeviceN [/Cyan /Magenta] /DeviceCMYK 3 0 R << /Subtype /NChannel >>]", {1, 1}, 2, {0, 0, 255}},
        // Indexed: the index rounded and held to 0..hival.
        {rgb_table, {0}, 1, {255, 0, 0}},
        {rgb_table, {1}, 1, {0, 255, 0}},
        {rgb_table, {0.6}, 1, {0, 255, 0}},
        {rgb_table, {9}, 1, {0, 255, 0}},
        {rgb_table, {-2}, 1, {255, 0, 0}},
        {"[/Indexed /DeviceRGB 1 <FF0000>]", {1}, 1, {0, 0, 0}},  // a short table ends in zeros
        {"[/Indexed [/ICCBased 4 0 R] 1 <0000FF FFFFFF>]", {0}, 1, {0, 0, 255}},
        {"[/Indexed /DeviceGray 2 7 0 R]", {1}, 1, {128, 128, 128}},
        {"[/Indexed " + orange + " 1 <00FF>]", {1}, 1, {255, 128, 0}},
        // An Indexed Lab table spreads its bytes over L* 0..100.
        {"[/Indexed [/Lab << /WhitePoint [0.9642 1 0.8249] >>] 0 <FF8080>]", {0}, 1, {255, 255, 255}, 3},
        // ICC profiles: by /N, or as their alternate.
        {"[/ICCBased 4 0 R]", {0, 1, 0}, 3, {0, 255, 0}},
        {"[/ICCBased 5 0 R]", {0.2}, 1, {51, 51, 51}},
        // Lab, relative to its white: paper white, black, a mid gray, and
        // sRGB's red primary.
        {"[/Lab << /WhitePoint [0.9505 1 1.089] >>]", {100, 0, 0}, 3, {255, 255, 255}},
        {"[/Lab << /WhitePoint [0.9505 1 1.089] >>]", {0, 0, 0}, 3, {0, 0, 0}},
        {"[/Lab << /WhitePoint [0.9642 1 0.8249] >>]", {50, 0, 0}, 3, {119, 119, 119}, 1},
        {"[/Lab << /WhitePoint [0.9642 1 0.8249] >>]", {54.29, 80.80, 69.89}, 3, {255, 0, 0}, 2},
        // a* and b* are clipped to /Range first.
        {"[/Lab << /WhitePoint [0.9642 1 0.8249] /Range [0 0 0 0] >>]", {50, 80, 70}, 3, {119, 119, 119}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space + " at " + std::to_string(c.components[0]));
        ObjectRun file(objects);
        auto space = load_color_space(value_of(c.space), file.resolver);
        ASSERT_TRUE(space.ok()) << space.error();
        EXPECT_EQ(int(space.value()->components), int(c.count));
        std::optional<core::Color> rgb = color_space_rgb(*space.value(), c.components);
        ASSERT_TRUE(rgb.has_value());
        expect_near(*rgb, c.rgb, c.tolerance);
    }
}

TEST(ColorSpace, ColourantsNoneNeverMark) {
    for (const char* space : {"[/Separation /None /DeviceGray << /FunctionType 2 >>]",
                              "[/DeviceN [/None /None] /DeviceGray << /FunctionType 2 >>]"}) {
        SCOPED_TRACE(space);
        ObjectRun file(objects);
        auto loaded = load_color_space(value_of(space), file.resolver);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        EXPECT_EQ(color_space_rgb(*loaded.value(), std::array<double, 2>{1, 1}), std::nullopt);
    }
}

TEST(ColorSpace, UnusableSpacesSayWhy) {
    struct Case {
        std::string space;
        std::string error;
    };
    const Case cases[] = {
        {"/Pattern", "unknown colour space /Pattern"},
        {"/Spot", "unknown colour space /Spot"},
        {"(DeviceRGB)", "colour space is a string"},
        {"[]", "colour space array without a family name"},
        {"[/Pattern /DeviceRGB]", "a pattern space has no colours"},
        {"[/Foo]", "unknown colour space family /Foo"},
        {"90 0 R", "colour space reference cannot be resolved"},
        {"[/Separation /Spot /DeviceCMYK]", "tint space without a tint transform"},
        {"[/Separation /Spot]", "tint space without an alternate space"},
        {"[/Separation (Spot) /DeviceCMYK 2 0 R]", "Separation space without a colourant name"},
        {"[/Separation /Spot /Foo 2 0 R]", "unknown colour space /Foo"},
        {"[/Separation /Spot /DeviceCMYK /Identity]", "tint transform cannot be read"},
        {"[/Separation /Spot /DeviceCMYK 3 0 R]", "tint transform takes 2 inputs for 1 colourants"},
        {"[/DeviceN [] /DeviceCMYK 3 0 R]", "DeviceN space without colourant names"},
        {"[/DeviceN /Cyan /DeviceCMYK 3 0 R]", "DeviceN space without colourant names"},
        {"[/Indexed /DeviceRGB]", "Indexed space without a usable hival"},
        {"[/Indexed /DeviceRGB -1 <>]", "Indexed space without a usable hival"},
        {"[/Indexed /DeviceRGB 1]", "Indexed space without a table"},
        {"[/Indexed /DeviceRGB 1 5]", "Indexed table is neither a string nor a stream"},
        {"[/Indexed [/Indexed /DeviceRGB 0 <000000>] 0 <00>]", "Indexed space over another Indexed space"},
        {"[/Indexed]", "Indexed space without a base"},
        {"[/ICCBased 6 0 R]", "ICCBased profile without /N"},
        {"[/ICCBased 3 0 R]", "ICCBased profile without /N"},
        {"[/ICCBased /DeviceRGB]", "ICCBased profile is not a stream"},
        // A space that names itself as its base stops at the depth limit.
        {"8 0 R", "colour space nested too deeply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space);
        ObjectRun file(objects);
        auto space = load_color_space(value_of(c.space), file.resolver);
        ASSERT_FALSE(space.ok());
        EXPECT_EQ(space.error(), c.error);
    }
}

TEST(ColorSpace, InitialColour) {
    struct Case {
        std::string space;
        core::Color rgb;
    };
    const Case cases[] = {
        {"/DeviceGray", {0, 0, 0}},
        {"/DeviceRGB", {0, 0, 0}},
        {"/DeviceCMYK", {0, 0, 0}},
        {"[/ICCBased 4 0 R]", {0, 0, 0}},
        {"[/Lab << /WhitePoint [0.9505 1 1.089] >>]", {0, 0, 0}},
        {"[/Separation /Orange /DeviceCMYK 2 0 R]", {255, 128, 0}},  // full ink
        {"[/DeviceN [/Cyan /Magenta] /DeviceCMYK 3 0 R]", {0, 0, 255}},
        {"[/Indexed /DeviceRGB 1 <00FF00FF0000>]", {0, 255, 0}},  // entry 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space);
        ObjectRun file(objects);
        auto space = load_color_space(value_of(c.space), file.resolver);
        ASSERT_TRUE(space.ok()) << space.error();
        std::array<double, max_color_components> components{};
        components.fill(0.5);
        initial_components(*space.value(), components);
        EXPECT_EQ(color_space_rgb(*space.value(), std::span<const double>(components.data(),
                                                                          space.value()->components)),
                  c.rgb);
    }
}

}  // namespace color_space_test
}  // namespace zarn::pdf
