/*
 * Checks how many components a colour space has, by bare name or as a parsed value, and which
 * values count as pattern spaces. Each case is written as PDF text, turned into an object through
 * a small dictionary, and passed on with a resolver opened on a file built in memory. References
 * in the cases name that file's objects by number, so the tables depend on the order in which the
 * file is built.
 */
#include "pdf/src/content/color/color_space_components.h"

#include "pdf/src/content/color/pattern_color_space.h"
#include "pdf/tests/resolve/resolver_test_support.h"
#include "pdf/tests/support/dictionary_text.h"
#include "pdf/tests/support/mini_pdf.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zarn::pdf {
namespace color_space_components_test {

using testing::dictionary_from_text;
using testing::MiniPdf;
using testing::open_resolver;

// The value `text` spells, read as the entry of a dictionary.
PdfObject value_from_text(std::string_view text) {
    // The text is read as the entry /V, so a reference such as 9 0 R arrives unresolved, which the
    // cases on indirect values need.
    PdfDictionary dict = dictionary_from_text("<< /V " + std::string(text) + " >>");
    const PdfObject* value = dict.find("V");
    EXPECT_NE(value, nullptr) << text;
    // The object is copied because the pointer leads into the local dictionary. A missing entry
    // records a failure above and goes on with a default object, since a fatal assertion cannot
    // stand in a function that returns a value.
    return value ? *value : PdfObject{};
}

std::string stream_object(std::string_view dict_extra) {
    return "<< /Length 0 " + std::string(dict_extra) + " >>\nstream\n\nendstream";
}

// Objects: 2 ICC /N 3, 3 ICC /N 4, 4 /N 3.0, 5 /N 259, 6 a dictionary with
// /N 3, 7 a stream without /N, 8 /N as a reference, 9 [/Pattern /DeviceRGB],
// 10 /Pattern, 11 /DeviceGray.
std::string color_file() {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    // Numbers follow the order of the calls: the catalog is object 1, so these four become 2 to 5.
    // An object put in between would shift the references the cases use.
    for (const char* body : {"/N 3", "/N 4", "/N 3.0", "/N 259"})
        pdf.object(stream_object(body));
    pdf.object("<< /N 3 >>");
    pdf.object(stream_object(""));
    // Object 12 is the integer 3, a good count in itself, so the reference alone makes this /N
    // unusable.
    pdf.object(stream_object("/N 12 0 R"));
    pdf.object("[/Pattern /DeviceRGB]");
    pdf.object("/Pattern");
    pdf.object("/DeviceGray");
    pdf.object("3");
    pdf.xref_table();
    return pdf.bytes();
}

TEST(ColorSpaceComponents, KnownNamesOnly) {
    struct Case {
        std::string_view name;
        std::uint8_t count;
    };
    // A count of 0 means the name gives none. The near misses differ by case, a trailing space or
    // one letter, so a lookup that folded or trimmed names would fail here.
    const Case cases[] = {
        {"G", 1},       {"DeviceGray", 1}, {"CalGray", 1},     {"RGB", 3},      {"DeviceRGB", 3},
        {"CalRGB", 3},  {"Lab", 3},        {"CMYK", 4},        {"DeviceCMYK", 4},
        // Compared byte for byte; every other space has no count by name.
        {"devicergb", 0}, {"DeviceRGB ", 0}, {"", 0},          {"ICCBased", 0}, {"Indexed", 0},
        {"Pattern", 0}, {"Separation", 0}, {"DeviceN", 0},     {"I", 0},        {"DeviceGrey", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(color_space_components(c.name), c.count);
    }
}

TEST(ColorSpaceValueComponents, NamesArraysAndIccProfiles) {
    struct Case {
        std::string_view value;
        std::optional<std::uint8_t> count;
    };
    // Elements after those needed are ignored, as /Extra shows. [11 0 R] has no count although
    // object 11 is /DeviceGray: the family name must be written directly in the array.
    const Case cases[] = {
        {"/DeviceGray", 1},
        {"/CMYK", 4},
        {"/Foo", std::nullopt},
        {"[/CalRGB << /WhitePoint [0.95 1 1.09] >>]", 3},
        {"[/DeviceCMYK]", 4},
        {"[/ICCBased 2 0 R]", 3},
        {"[/ICCBased 3 0 R /Extra]", 4},
        {"[/ICCBased 5 0 R]", 3},  // the low eight bits of 259
        {"[/ICCBased 4 0 R]", std::nullopt},   // /N must be an integer
        {"[/ICCBased 6 0 R]", std::nullopt},   // not a stream
        {"[/ICCBased 7 0 R]", std::nullopt},   // no /N
        {"[/ICCBased 8 0 R]", std::nullopt},   // /N is not direct
        {"[/ICCBased 99 0 R]", std::nullopt},  // does not resolve
        {"[/ICCBased << /N 3 >>]", std::nullopt},
        {"[/ICCBased]", std::nullopt},
        {"[/Indexed /DeviceRGB 1 <000000FFFFFF>]", std::nullopt},
        {"[/Separation /All /DeviceCMYK 2 0 R]", std::nullopt},
        {"[/DeviceN [/Cyan] /DeviceCMYK 2 0 R]", std::nullopt},
        {"[/Pattern /DeviceRGB]", std::nullopt},
        {"[11 0 R]", std::nullopt},
        {"[]", std::nullopt},
        {"11 0 R", std::nullopt},  // a reference given as the value is not followed
        {"(DeviceRGB)", std::nullopt},
        {"3", std::nullopt},
    };
    auto [resolver, sink] = open_resolver(color_file());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(color_space_value_components(value_from_text(c.value), resolver), c.count);
    }
}

TEST(PatternColorSpaceKind, BareWithBaseOrNone) {
    struct Case {
        std::string_view value;
        PatternSpaceKind kind;
    };
    // Unlike the component count, this check follows a reference given as the whole value, so 9 0
    // R is WithBase. A reference inside the array is not followed: [10 0 R] is NotPattern although
    // object 10 is /Pattern.
    const Case cases[] = {
        {"/Pattern", PatternSpaceKind::Bare},
        {"[/Pattern]", PatternSpaceKind::Bare},
        {"[/Pattern /DeviceRGB]", PatternSpaceKind::WithBase},
        {"[/Pattern /DeviceRGB /Extra]", PatternSpaceKind::WithBase},
        {"9 0 R", PatternSpaceKind::WithBase},
        {"10 0 R", PatternSpaceKind::Bare},
        {"11 0 R", PatternSpaceKind::NotPattern},
        {"99 0 R", PatternSpaceKind::NotPattern},
        {"/DeviceRGB", PatternSpaceKind::NotPattern},
        {"/pattern", PatternSpaceKind::NotPattern},
        {"[]", PatternSpaceKind::NotPattern},
        {"[/DeviceRGB /Pattern]", PatternSpaceKind::NotPattern},
        {"[10 0 R]", PatternSpaceKind::NotPattern},
        {"(Pattern)", PatternSpaceKind::NotPattern},
        {"<< /Pattern 1 >>", PatternSpaceKind::NotPattern},
    };
    auto [resolver, sink] = open_resolver(color_file());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(pattern_color_space_kind(value_from_text(c.value), resolver), c.kind);
    }
}

TEST(LoadPatternColorSpaces, DirectPatternSpacesOnly) {
    struct Case {
        std::string_view resources;
        std::unordered_set<std::string> names;
    };
    // The name /P#FF holds the byte FF, which is not valid UTF-8, so it is expected back as
    // U+FFFD, the bytes EF BF BD. An unusable /ColorSpace gives an empty set.
    const Case cases[] = {
        // 9 and 10 are pattern spaces, but indirect entries are left to cs.
        {"<< /ColorSpace << /P0 /Pattern /P1 [/Pattern /DeviceRGB] /P2 9 0 R /P3 10 0 R /G /DeviceGray /E [] "
         "/P#FF [/Pattern] >> >>",
         {"P0", "P1", "P\xEF\xBF\xBD"}},
        {"<< /ColorSpace 12 0 R >>", {}},  // an integer
        {"<< /ColorSpace /Pattern >>", {}},
        {"<< /ColorSpace 99 0 R >>", {}},
        {"<< >>", {}},
    };
    auto [resolver, sink] = open_resolver(color_file());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resources);
        EXPECT_EQ(load_pattern_color_spaces(dictionary_from_text(c.resources), resolver), c.names);
    }
}

}  // namespace color_space_components_test
}  // namespace zarn::pdf
