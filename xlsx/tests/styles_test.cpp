/*
 * Feeds small pieces of styles XML to xlsx_read_styles and checks the XlsxStyles it returns
 * together with the warnings it leaves in the collector. Tests that expect warnings pass their own
 * sink to read_ok and compare its contents through kinds_and_messages; the others use the
 * one-argument read_ok, which also fails on a warning. Inputs are held in memory and viewed in
 * place as bytes, so no file or ZIP is involved. The last test hands the parsed styles on to
 * xlsx_number_format_for_style to check how a cell style leads to a format code.
 */
#include "xlsx/src/styles.h"

#include "core/src/diagnostics.h"
#include "core/src/error.h"
#include "xlsx/src/limits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::xlsx {
namespace styles_test {

// The span borrows the characters, so the text has to outlive the read. A string joined inside a
// read_ok call qualifies, because the temporary lives until that whole expression ends.
std::span<const std::uint8_t> bytes_of(std::string_view xml) {
    return {reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()};
}

// A failed read is recorded without stopping the test, and default styles are returned, so callers
// assert list sizes before they index. ASSERT macros can't be used here because they return void.
XlsxStyles read_ok(std::string_view xml, core::DiagnosticsCollector& sink) {
    auto styles = xlsx_read_styles(bytes_of(xml), sink);
    EXPECT_TRUE(styles.ok()) << (styles.ok() ? "" : styles.error().text());
    return styles.ok() ? std::move(styles).value() : XlsxStyles{};
}

// For input that must be read silently: a warning fails the test even when the parsed values are
// right.
XlsxStyles read_ok(std::string_view xml) {
    core::DiagnosticsCollector sink;
    XlsxStyles styles = read_ok(xml, sink);
    EXPECT_TRUE(sink.take_warnings().empty());
    return styles;
}

// Defaulted equality lets a whole list of warnings be compared at once, so an extra, absent or
// reordered warning fails as well as a wrong text.
struct KindAndMessage {
    std::string kind;
    std::string message;
    bool operator==(const KindAndMessage&) const = default;
};

std::vector<KindAndMessage> kinds_and_messages(core::DiagnosticsCollector& sink) {
    std::vector<KindAndMessage> out;
    for (const core::Warning& warning : sink.take_warnings())
        out.push_back({warning.kind.custom_name, warning.message});
    return out;
}

// Takes no alpha. The XML writes it first, so rgb="FF1F2E3D" is expected as rgb(0x1F, 0x2E, 0x3D).
constexpr core::Color rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) { return {red, green, blue}; }

// Every container the reader takes in, with elements of the same names in
// the places it must leave alone (cell style formats, differential formats,
// table styles), some under a prefix.
constexpr std::string_view full_part = R"(<?xml version="1.0" encoding="UTF-8"?>
<x:styleSheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
  <x:numFmts count="2">
    <x:numFmt numFmtId="164" formatCode="yyyy-mm-dd"/>
    <x:numFmt numFmtId="165" formatCode="0.0%"/>
  </x:numFmts>
  <x:fonts count="2">
    <x:font><x:sz val="11"/><x:color theme="1"/><x:name val="Calibri"/><x:family val="2"/></x:font>
    <x:font><x:b/><x:i val="1"/><x:u val="double"/><x:strike val="0"/><x:sz val="12.5"/>
      <x:color rgb="FF1F2E3D"/><x:name val="Arial"/></x:font>
  </x:fonts>
  <x:fills count="3">
    <x:fill><x:patternFill patternType="none"/></x:fill>
    <x:fill><x:patternFill patternType="solid"><x:fgColor rgb="FFFFFF00"/><x:bgColor rgb="FF0000FF"/></x:patternFill></x:fill>
    <x:fill><x:patternFill patternType="solid"><x:fgColor theme="4" tint="0.5"/></x:patternFill></x:fill>
  </x:fills>
  <x:borders count="2"><x:border><x:left/></x:border><x:border/></x:borders>
  <x:cellStyleXfs count="1"><x:xf numFmtId="14" fontId="1" fillId="1"><x:alignment horizontal="right"/></x:xf></x:cellStyleXfs>
  <x:cellXfs count="3">
    <x:xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>
    <x:xf numFmtId="164" fontId="1" fillId="1" applyNumberFormat="1"><x:alignment horizontal="center" vertical="top"/></x:xf>
    <x:xf numFmtId="165" fontId="0" fillId="2"></x:xf>
  </x:cellXfs>
  <x:cellStyles count="1"><x:cellStyle name="Normal" xfId="0" builtinId="0"/></x:cellStyles>
  <x:dxfs count="1"><x:dxf><x:font><x:b/></x:font><x:numFmt numFmtId="200" formatCode="0.000"/>
    <x:fill><x:patternFill><x:fgColor rgb="FF00FF00"/></x:patternFill></x:fill><x:border/></x:dxf></x:dxfs>
  <x:tableStyles count="1"><x:tableStyle name="T"><x:tableStyleElement type="wholeTable" dxfId="0"/></x:tableStyle></x:tableStyles>
</x:styleSheet>)";

TEST(XlsxReadStyles, TakesInOnlyTheCellFormatContainers) {
    core::DiagnosticsCollector sink;
    XlsxStyles styles = read_ok(full_part, sink);

    // The xf under cellStyleXfs has number format 14, font 1 and fill 1. Were it taken in, these
    // lists would have four entries and this one would start with 14.
    EXPECT_EQ(styles.xf_num_fmt_ids, (std::vector<std::uint32_t>{0, 164, 165}));
    EXPECT_EQ(styles.xf_font_ids, (std::vector<std::uint32_t>{0, 1, 0}));
    EXPECT_EQ(styles.xf_fill_ids, (std::vector<std::uint32_t>{0, 1, 2}));
    // An xf without an alignment element still fills its slot with nullopt, which keeps index 1
    // pointing at the centred one.
    EXPECT_EQ(styles.xf_horizontal,
              (std::vector<std::optional<std::string>>{std::nullopt, "center", std::nullopt}));
    // The display kind follows from the id and its code: id 0 is General, 164 maps to "yyyy-mm-dd"
    // and is a Date, 165 maps to "0.0%" and is a Percent with one digit after the point.
    ASSERT_EQ(styles.xf_number_display.size(), 3u);
    EXPECT_EQ(styles.xf_number_display[0].kind, core::NumberKind::General);
    EXPECT_EQ(styles.xf_number_display[1].kind, core::NumberKind::Date);
    EXPECT_EQ(styles.xf_number_display[2].kind, core::NumberKind::Percent);
    EXPECT_EQ(styles.xf_number_display[2].percent_decimals, std::optional<std::uint32_t>(1));

    // The bold font inside dxfs would be a third entry if differential formats were read.
    ASSERT_EQ(styles.fonts.size(), 2u);
    const XlsxFont& plain = styles.fonts[0];
    EXPECT_FALSE(plain.bold || plain.italic || plain.underline || plain.strike);
    EXPECT_EQ(plain.size, 11.0);
    EXPECT_EQ(plain.name, "Calibri");
    // A theme colour is not resolved to RGB, so the font is left without a colour instead of
    // getting a made-up one.
    EXPECT_EQ(plain.color, std::nullopt);
    const XlsxFont& styled = styles.fonts[1];
    // An underline of "double" sets the same flag as a single one, while strike is present in the
    // XML but switched off by val="0".
    EXPECT_TRUE(styled.bold && styled.italic && styled.underline);
    EXPECT_FALSE(styled.strike);
    EXPECT_EQ(styled.size, 12.5);
    EXPECT_EQ(styled.name, "Arial");
    EXPECT_EQ(styled.color, rgb(0x1F, 0x2E, 0x3D));

    // The second fill takes its fgColor, yellow, and not its bgColor, blue. Fills without a direct
    // colour keep their place as nullopt, because fillId is an index: dropping the first would
    // make fillId 1 select the wrong fill.
    EXPECT_EQ(styles.fills,
              (std::vector<std::optional<core::Color>>{std::nullopt, rgb(0xFF, 0xFF, 0x00), std::nullopt}));
    // Borders are only counted. The empty second one counts too, and the one inside dxfs does not.
    EXPECT_EQ(styles.border_count, 2u);
    // Id 200 is defined only inside dxfs, so it must not show up among the custom formats.
    EXPECT_EQ(styles.num_fmts, (std::unordered_map<std::uint32_t, std::string>{{164, "yyyy-mm-dd"}, {165, "0.0%"}}));

    // One theme warning for the font and the fill together.
    EXPECT_EQ(kinds_and_messages(sink),
              (std::vector<KindAndMessage>{
                  {"XlsxThemeColor", "theme-based colors in styles are not resolved; direct RGB colors are extracted"}}));
}

// A part of zero bytes reads as empty styles, not as an error, just like a bare root or containers
// without elements.
TEST(XlsxReadStyles, EmptyPartGivesEmptyStyles) {
    for (std::string_view xml : {"<styleSheet/>", "", "<styleSheet><cellXfs/><fonts></fonts></styleSheet>"}) {
        XlsxStyles styles = read_ok(xml);
        EXPECT_TRUE(styles.xf_num_fmt_ids.empty() && styles.xf_number_display.empty() && styles.fonts.empty() &&
                    styles.fills.empty() && styles.num_fmts.empty())
            << xml;
        EXPECT_EQ(styles.border_count, 0u);
    }
}

TEST(XlsxReadStyles, FontFlagValues) {
    struct Case {
        std::string element;
        // A pointer to member lets each row name the flag it is about, so one loop serves all four
        // flags.
        bool XlsxFont::*flag;
        bool on;
    };
    // Off only for exactly "false" or "0"; underline off only for "none".
    const Case cases[] = {
        {"<b/>", &XlsxFont::bold, true},
        {"<b val=\"1\"/>", &XlsxFont::bold, true},
        {"<b val=\"true\"/>", &XlsxFont::bold, true},
        {"<b val=\"0\"/>", &XlsxFont::bold, false},
        {"<b val=\"false\"/>", &XlsxFont::bold, false},
        {"<b val=\"FALSE\"/>", &XlsxFont::bold, true},
        {"<b val=\"\"/>", &XlsxFont::bold, true},
        {"<i/>", &XlsxFont::italic, true},
        {"<i val=\"0\"/>", &XlsxFont::italic, false},
        {"<strike/>", &XlsxFont::strike, true},
        {"<strike val=\"false\"/>", &XlsxFont::strike, false},
        {"<u/>", &XlsxFont::underline, true},
        {"<u val=\"single\"/>", &XlsxFont::underline, true},
        {"<u val=\"0\"/>", &XlsxFont::underline, true},
        {"<u val=\"none\"/>", &XlsxFont::underline, false},
    };
    for (const Case& c : cases) {
        XlsxStyles styles = read_ok("<styleSheet><fonts><font>" + c.element + "</font></fonts></styleSheet>");
        ASSERT_EQ(styles.fonts.size(), 1u) << c.element;
        const XlsxFont& font = styles.fonts[0];
        EXPECT_EQ(font.*c.flag, c.on) << c.element;
        // No other flag moves.
        EXPECT_EQ(int(font.bold) + int(font.italic) + int(font.strike) + int(font.underline), int(c.on)) << c.element;
    }
}

// Sizes must parse to a finite number: "1e1" gives 10, while "inf" and "big" give none. A colour
// needs eight hex digits of either case, so "00aabbcc" gives AA BB CC with its alpha ignored, and
// the six digits of "aabbcc" give none. Going through the one-argument read_ok shows that bad
// values raise no warning.
TEST(XlsxReadStyles, FontSizesAndColors) {
    struct Case {
        std::string children;
        std::optional<double> size;
        std::optional<core::Color> color;
    };
    const Case cases[] = {
        {"<sz val=\"9\"/>", 9.0, std::nullopt},
        {"<sz val=\"1e1\"/>", 10.0, std::nullopt},
        {"<sz val=\"big\"/>", std::nullopt, std::nullopt},
        {"<sz val=\"inf\"/>", std::nullopt, std::nullopt},
        {"<sz/>", std::nullopt, std::nullopt},
        {"<color rgb=\"00aabbcc\"/>", std::nullopt, rgb(0xAA, 0xBB, 0xCC)},
        {"<color rgb=\"aabbcc\"/>", std::nullopt, std::nullopt},
        {"<color rgb=\"FFGG0000\"/>", std::nullopt, std::nullopt},
        {"<color indexed=\"8\"/>", std::nullopt, std::nullopt},
        {"<color auto=\"1\"/>", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        XlsxStyles styles = read_ok("<styleSheet><fonts><font>" + c.children + "</font></fonts></styleSheet>");
        ASSERT_EQ(styles.fonts.size(), 1u) << c.children;
        // Both sides are optional, so an absent size is told apart from a size of 0.
        EXPECT_EQ(styles.fonts[0].size, c.size) << c.children;
        EXPECT_EQ(styles.fonts[0].color, c.color) << c.children;
    }
}

// Ids are unsigned 32-bit numbers with an optional leading plus. Other text reads as 0: "-1" does
// not wrap round to 4294967295, and the space in " 2" is not trimmed.
TEST(XlsxReadStyles, InvalidIdsReadAsZero) {
    XlsxStyles styles = read_ok(R"(<styleSheet><cellXfs>
        <xf numFmtId="+14" fontId="4294967295" fillId="4294967296"/>
        <xf numFmtId="abc" fontId="-1" fillId=" 2"/>
        <xf/>
        </cellXfs></styleSheet>)");
    EXPECT_EQ(styles.xf_num_fmt_ids, (std::vector<std::uint32_t>{14, 0, 0}));
    EXPECT_EQ(styles.xf_font_ids, (std::vector<std::uint32_t>{4294967295u, 0, 0}));
    EXPECT_EQ(styles.xf_fill_ids, (std::vector<std::uint32_t>{0, 0, 0}));
    // The bare xf has no attributes at all but still adds an entry to each list, as later xf
    // elements are addressed by position.
    EXPECT_EQ(styles.xf_horizontal.size(), 3u);
    EXPECT_EQ(styles.xf_number_display.size(), 3u);
}

// A format needs both a readable id and a formatCode attribute. Unlike in an xf, the id "abc"
// drops the element instead of counting as 0, since that would redefine id 0. An empty code is
// still a code, and a numFmt outside numFmts is ignored.
TEST(XlsxReadStyles, CustomNumberFormats) {
    XlsxStyles styles = read_ok(R"(<styleSheet><numFmts>
        <numFmt numFmtId="abc" formatCode="yyyy"/>
        <numFmt numFmtId="164" formatCode="0.0"/>
        <numFmt numFmtId="164" formatCode="dd/mm"/>
        <numFmt numFmtId="165"/>
        <numFmt formatCode="0%"/>
        <numFmt numFmtId="+166" formatCode=""/>
        </numFmts>
        <numFmt numFmtId="167" formatCode="outside"/>
        </styleSheet>)");
    // Id 164 is given twice and the later "dd/mm" replaces "0.0".
    EXPECT_EQ(styles.num_fmts, (std::unordered_map<std::uint32_t, std::string>{{164, "dd/mm"}, {166, ""}}));
}

// Input that stops between tags is accepted even with elements still open. The unfinished second
// xf must then be added to all five lists, or their lengths would differ.
TEST(XlsxReadStyles, PartEndingInsideAnXfKeepsTheListsParallel) {
    XlsxStyles styles = read_ok(R"(<styleSheet><cellXfs><xf numFmtId="9"/><xf numFmtId="14"><alignment horizontal="left"/>)");
    EXPECT_EQ(styles.xf_num_fmt_ids, (std::vector<std::uint32_t>{9, 14}));
    EXPECT_EQ(styles.xf_font_ids.size(), 2u);
    EXPECT_EQ(styles.xf_fill_ids.size(), 2u);
    // The alignment was read before the input ended, so it is kept with its unfinished xf.
    EXPECT_EQ(styles.xf_horizontal, (std::vector<std::optional<std::string>>{std::nullopt, "left"}));
    ASSERT_EQ(styles.xf_number_display.size(), 2u);
    // No numFmts are given here, so the Date kind comes from the built-in meaning of id 14.
    EXPECT_EQ(styles.xf_number_display[1].kind, core::NumberKind::Date);
}

// Unlike input ending between tags, input that ends inside a closing tag or an open attribute
// value is an error. The first row fails earlier, when the reader is created, because its leading
// bytes FF FE are not valid UTF-8.
TEST(XlsxReadStyles, UnreadablePartIsAnError) {
    struct Case {
        std::string xml;
        // Only the start of the text is compared, which names the step that failed; the parser's
        // own detail comes after it.
        std::string error;
    };
    const Case cases[] = {
        {"\xff\xfe<styleSheet/>", "creating XML reader for styles: "},
        {"<styleSheet><fonts></styleSheet", "reading styles XML: "},
        {"<styleSheet><cellXfs><xf numFmtId=\"1/></cellXfs></styleSheet>", "reading styles XML: "},
    };
    for (const Case& c : cases) {
        core::DiagnosticsCollector sink;
        auto styles = xlsx_read_styles(bytes_of(c.xml), sink);
        // Has to stop the test, because the next line asks for an error that a successful result
        // does not hold.
        ASSERT_FALSE(styles.ok()) << c.xml;
        EXPECT_TRUE(styles.error().text().starts_with(c.error)) << styles.error().text();
    }
}

// Each capped list: one element past the cap keeps the cap and warns once.
TEST(XlsxReadStyles, LimitsWarnOnceAndDropTheRest) {
    struct Case {
        const char* container;
        const char* element;
        // Taken from the reader's limits, while the messages below have their numbers written out,
        // so a changed limit does not carry over to the expected text.
        std::size_t limit;
        const char* kind;
        const char* message;
        std::function<std::size_t(const XlsxStyles&)> count;
    };
    const Case cases[] = {
        {"numFmts", "<numFmt numFmtId=\"{}\" formatCode=\"0\"/>", limits::max_number_formats, "XlsxNumFmtLimit",
         "more than 10000 custom number formats, truncating",
         [](const XlsxStyles& s) { return s.num_fmts.size(); }},
        {"cellXfs", "<xf numFmtId=\"14\"><alignment horizontal=\"left\"/></xf>", limits::max_style_entries,
         "XlsxStyleLimit", "more than 100000 cell styles, truncating",
         [](const XlsxStyles& s) {
             // Entry i of each of the five lists describes the same xf, so the limit has to cut
             // them all at one length.
             EXPECT_EQ(s.xf_font_ids.size(), s.xf_num_fmt_ids.size());
             EXPECT_EQ(s.xf_fill_ids.size(), s.xf_num_fmt_ids.size());
             EXPECT_EQ(s.xf_horizontal.size(), s.xf_num_fmt_ids.size());
             EXPECT_EQ(s.xf_number_display.size(), s.xf_num_fmt_ids.size());
             return s.xf_num_fmt_ids.size();
         }},
        {"fonts", "<font><b/></font>", limits::max_style_entries, "XlsxFontLimit",
         "more than 100000 font entries, truncating", [](const XlsxStyles& s) { return s.fonts.size(); }},
        {"fills", "<fill><patternFill><fgColor rgb=\"FF000000\"/></patternFill></fill>", limits::max_style_entries,
         "XlsxFillLimit", "more than 100000 fill entries, truncating",
         [](const XlsxStyles& s) { return s.fills.size(); }},
        {"borders", "<border/>", limits::max_style_entries, "XlsxBorderLimit",
         "more than 100000 border entries, truncating",
         [](const XlsxStyles& s) { return std::size_t(s.border_count); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.container);
        std::string element = c.element;
        // Only the numFmts element has this placeholder. Its formats go into a map by id, so
        // repeating one id would leave a single entry and never reach the limit.
        std::size_t hole = element.find("{}");
        std::string xml = std::string("<styleSheet><") + c.container + ">";
        // Runs two past the limit, for example 100002 fonts for a limit of 100000, so that warning
        // once per dropped element would not match the single expected warning.
        for (std::size_t i = 0; i < c.limit + 2; ++i) {
            if (hole == std::string::npos)
                xml += element;
            else
                xml += element.substr(0, hole) + std::to_string(i) + element.substr(hole + 2);
        }
        xml += std::string("</") + c.container + "></styleSheet>";
        core::DiagnosticsCollector sink;
        XlsxStyles styles = read_ok(xml, sink);
        EXPECT_EQ(c.count(styles), c.limit);
        EXPECT_EQ(kinds_and_messages(sink), (std::vector<KindAndMessage>{{c.kind, c.message}}));
    }
}

TEST(XlsxNumberFormatForStyle, CustomBeforeBuiltIn) {
    XlsxStyles styles = read_ok(R"(<styleSheet>
        <numFmts><numFmt numFmtId="0" formatCode="yyyy"/><numFmt numFmtId="14" formatCode="0.00"/>
          <numFmt numFmtId="164" formatCode="#,##0 &quot;kg&quot;"/></numFmts>
        <cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="10"/><xf numFmtId="164"/><xf numFmtId="163"/>
          <xf numFmtId="30"/></cellXfs></styleSheet>)");
    struct Case {
        // An index into cellXfs, not a number format id: style 1 is the xf with id 14, whose
        // custom "0.00" wins over the built-in date format, and style 2 has id 10, which falls
        // back to the built-in "0.00%".
        std::uint32_t style;
        std::optional<std::string_view> code;
    };
    // Ids 163 and 30, at styles 4 and 5, have no custom code and yield none. There are six xf
    // entries, so style 6 is the first index out of range, and it gives nullopt instead of
    // failing.
    const Case cases[] = {
        {0, std::nullopt},  // the general format, whatever a workbook maps id 0 to
        {1, "0.00"},
        {2, "0.00%"},
        {3, "#,##0 \"kg\""},
        {4, std::nullopt},
        {5, std::nullopt},
        {6, std::nullopt},
        {4'294'967'295u, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xlsx_number_format_for_style(styles, c.style), c.code) << c.style;
    // Id 14 is a date whatever its code.
    EXPECT_EQ(styles.xf_number_display[1].kind, core::NumberKind::Date);
    // The custom code "yyyy" for id 0 does not turn the general format into a date.
    EXPECT_EQ(styles.xf_number_display[0].kind, core::NumberKind::General);
}

}  // namespace styles_test
}  // namespace zarn::xlsx
