// The routing account of one font: the subset tag, the name table's order
// and style rules, the Unicode sniff of the sample, and the resolution in
// words, in its JSON-bound fields and its five text lines.
#include "app/src/cli/intro/font_trace.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zarn::app {
namespace font_trace_test {

// Shared by the name and text tests: an exact resolution has no fallback reason, so what varies
// between their rows comes from the name and the sample alone.
const core::FontResolution exact{core::ExactFont{}};

TEST(FontTrace, NameTableAndUnicodeSniff) {
    // An absent value means that the stage found nothing. The sniff is a second resort, used only
    // when the name gives no match. In "ABCDEF+Arial-BoldMT" the tag goes first, and Arial with
    // Bold then gives SansBold. Among the unknown names the first character with a known block
    // decides: "x" is passed over, so the sum sign before alpha gives LmMath, and alpha before the
    // sum sign gives SansRegular.
    const struct {
        const char* name;
        const char* sample;
        std::optional<std::string> tier1;
        std::optional<std::string> sniff;
    } cases[] = {
        {"ABCDEF+Arial-BoldMT", "", "SansBold", std::nullopt},
        {"Helvetica-Oblique", "", "SansItalic", std::nullopt},
        {"Helvetica-BoldOblique", "", "SansBoldItalic", std::nullopt},
        {"Lucida Sans", "", "SansRegular", std::nullopt},
        {"TimesNewRomanPS-ItalicMT", "", "SerifItalic", std::nullopt},
        {"Times-BoldIt", "", "SerifBoldItalic", std::nullopt},
        {"MinionPro-It", "", "SerifItalic", std::nullopt},
        {"Times-Roman", "", "SerifRegular", std::nullopt},
        {"Georgia-Bold", "", "SerifBold", std::nullopt},
        // The math group is tried before TeX roman, which also takes "cmb".
        {"CMBSY10", "", "LmMath", std::nullopt},
        {"CMSL10", "", "LmRomanItalic", std::nullopt},
        {"CMBX12", "", "LmRoman", std::nullopt},
        {"CMTT10", "", "Mono", std::nullopt},
        {"CMSS10", "", "SansRegular", std::nullopt},
        {"LMRoman10-Italic", "", "LmRomanItalic", std::nullopt},
        {"LMRoman10-Regular", "", "LmRoman", std::nullopt},
        {"Cambria Math", "", "LmMath", std::nullopt},
        {"STIXGeneral", "", "LmMath", std::nullopt},
        // A name match leaves the sample unread.
        {"Courier", "\u2211", "Mono", std::nullopt},
        // A tag in lower case stays, and hides the family.
        {"abcdef+Arial", "", std::nullopt, std::nullopt},
        // Too short for the word it would start with.
        {"Aria", "", std::nullopt, std::nullopt},
        {"(unknown)", "x\u2211\u03b1", std::nullopt, "LmMath"},
        {"(unknown)", "x\u03b1\u2211", std::nullopt, "SansRegular"},
        {"(unknown)", "\U0001D400", std::nullopt, "LmMath"},
        {"(unknown)", "Latin only", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // The sample is part of the trace because several rows share the name "(unknown)".
        SCOPED_TRACE(std::string(c.name) + " / " + c.sample);
        const FontTrace trace = classify_font_name(c.name, exact, c.sample);
        EXPECT_EQ(trace.tier1_match, c.tier1);
        EXPECT_EQ(trace.unicode_sniff, c.sniff);
    }
}

TEST(FontTrace, ResolutionInWords) {
    // The final text names the font that is used, not the one asked for: Arial resolved to
    // Liberation Sans prints the latter, followed by the status and the reason. A reason appears
    // by its kind only, so the "x" held by EmbeddedCorrupt is not printed.
    const struct {
        core::FontResolution resolution;
        std::optional<std::string> reason;
        std::string final_resolution;
    } cases[] = {
        {exact, std::nullopt, "Exact"},
        {core::FontResolution{
             core::SubstitutedFont{"Arial", "Liberation Sans", core::FallbackReason{core::NotEmbedded{}}}},
         "NotEmbedded", "Liberation Sans (Substituted/NotEmbedded)"},
        {core::FontResolution{core::SyntheticFallbackFont{"Odd", "serif",
                                                          core::FallbackReason{core::EmbeddedCorrupt{"x"}}}},
         "EmbeddedCorrupt", "serif (Synthetic/EmbeddedCorrupt)"},
    };
    for (const auto& c : cases) {
        // A name without a match and an empty sample keep the other two stages out of the result.
        const FontTrace trace = classify_font_name("Odd", c.resolution, "");
        EXPECT_EQ(trace.fallback_reason, c.reason);
        EXPECT_EQ(trace.final_resolution, c.final_resolution);
    }
}

TEST(FontTrace, TextLines) {
    // The labels are padded so that the values line up. In the second row the sniff picks LmMath
    // for the arrow, yet the last line stays Exact: the final line reports the resolution passed
    // in, and the sniff does not change it.
    const struct {
        const char* name;
        const char* sample;
        std::string lines;
    } cases[] = {
        {"(unknown)", "plain",
         "    subset-prefix strip: no subset prefix\n"
         "    tier1 name match:    N/A (no name match)\n"
         "    unicode sniff:       N/A (no block match)\n"
         "    fallback chain:      N/A (Exact match)\n"
         "    final:               Exact\n"},
        {"XYZABC+Odd", "\u2192",
         "    subset-prefix strip: \"XYZABC+Odd\" -> \"Odd\"\n"
         "    tier1 name match:    N/A (no name match)\n"
         "    unicode sniff:       LmMath (via Unicode block)\n"
         "    fallback chain:      N/A (Exact match)\n"
         "    final:               Exact\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(font_trace_text(classify_font_name(c.name, exact, c.sample)), c.lines) << c.name;
}

}  // namespace font_trace_test
}  // namespace zarn::app
