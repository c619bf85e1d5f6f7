// The fonts listing on documents made in memory from raw spans: how spans
// group into fonts, which resolution and sample a font keeps, the order of
// the entries, and the JSON and text forms with and without the trace.
#include "app/src/cli/intro/fonts.h"

#include "app/tests/cli/intro/span_documents.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zarn::app {
namespace fonts_test {

using span_documents::document_of;
using span_documents::exact;
using span_documents::span;
using span_documents::substituted;
using span_documents::synthetic;

// Feeds hand-written raw spans to the fonts listing and checks what comes out. document_of wraps
// the spans in a document, collect_font_report groups them into a report, list_fonts turns that
// into a listing with or without the trace, and font_listing_text or font_listing_json prints it.
// The grouping tests read the report's fields, the later ones mostly the printed forms. Pages
// given to span count from 0, those reported from 1.
struct Expected {
    std::string name;
    std::uint64_t spans;
    std::vector<std::uint64_t> pages;
    std::string sample;
};

TEST(FontsListing, SpansGroupByNameAndIdentifierInNameOrder) {
    const core::Document document = document_of({
        span("Times", "F2", 0, "one"),
        span(std::nullopt, std::nullopt, 1, "nameless"),
        span("", std::nullopt, 2, "annotation"),  // an empty name is no name
        span("Times", "F1", 1, "two"),
        span("Arial", std::nullopt, 0, "a"),
        span("Arial", std::nullopt, 0, "b"),
        span("Arial", std::nullopt, 2, "c"),
        // A span without identifier groups under its name, so it joins the
        // Times spans whose identifier is the name itself.
        span("Times", "Times", 2, "three"),
        span("Times", std::nullopt, 0, "four"),
    });
    const FontReport report = collect_font_report(document, "doc.pdf");
    EXPECT_EQ(report.file, "doc.pdf");
    EXPECT_EQ(report.pages, 3u);
    // Entries are ordered by name, then by identifier: the bracket of (unknown) sorts before
    // letters, and the Times groups come as F1, F2, Times although F2 is met first. Pages are
    // distinct and ascending: the last group has spans on pages 2 and then 0, giving {1, 3}, but
    // its sample is still that of the span met first.
    const std::vector<Expected> expected = {
        {"(unknown)", 2, {2, 3}, "nameless"},
        {"Arial", 3, {1, 3}, "a"},
        {"Times", 1, {2}, "two"},
        {"Times", 1, {1}, "one"},
        {"Times", 2, {1, 3}, "three"},
    };
    // Ends the test on a wrong count, since the loop indexes report.fonts by the size of expected.
    ASSERT_EQ(report.fonts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(report.fonts[i].name, expected[i].name);
        EXPECT_EQ(report.fonts[i].spans, expected[i].spans);
        EXPECT_EQ(report.fonts[i].pages, expected[i].pages);
        EXPECT_EQ(report.fonts[i].sample, expected[i].sample);
    }
}

TEST(FontsListing, FontKeepsTheFirstResolutionThatIsNotExact) {
    // Exact gives way to the first resolution that is not exact, which then stays: in the last
    // case synthetic replaces exact, and neither the substituted nor the exact span after it
    // changes that.
    const struct {
        const char* name;
        std::vector<core::FontResolution> spans;
        core::FontResolution kept;
    } cases[] = {
        {"all exact", {exact, exact}, exact},
        {"exact then substituted", {exact, substituted}, substituted},
        {"substituted then synthetic", {substituted, synthetic}, substituted},
        {"exact, synthetic, substituted, exact", {exact, synthetic, substituted, exact}, synthetic},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<core::RawSpan> spans;
        for (const core::FontResolution& resolution : c.spans)
            spans.push_back(span("F", std::nullopt, 0, "x", resolution));
        const FontReport report = collect_font_report(document_of(std::move(spans)), "f");
        ASSERT_EQ(report.fonts.size(), 1u);
        EXPECT_EQ(report.fonts[0].resolution, c.kept);
    }
}

TEST(FontsListing, SampleIsTheFirstTwentyCharactersOfTheFirstSpanWithText) {
    // The 25 letters a to y are cut after t, the twentieth. The Greek text has 22 letters of two
    // bytes each and keeps 20 of them, 40 bytes; a cut at 20 bytes would leave ten. A font without
    // text is still listed, with an empty sample.
    const struct {
        const char* name;
        std::vector<std::string> texts;
        std::string sample;
    } cases[] = {
        {"first span empty", {"", "later", "last"}, "later"},
        {"25 characters", {"abcdefghijklmnopqrstuvwxy"}, "abcdefghijklmnopqrst"},
        {"characters, not bytes", {"αβγδεζηθικλμνξοπρστυφχ"}, "αβγδεζηθικλμνξοπρστυ"},
        {"no text at all", {"", ""}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<core::RawSpan> spans;
        for (const std::string& text : c.texts)
            spans.push_back(span("F", std::nullopt, 0, text));
        const FontReport report = collect_font_report(document_of(std::move(spans)), "f");
        ASSERT_EQ(report.fonts.size(), 1u);
        EXPECT_EQ(report.fonts[0].sample, c.sample);
    }
}

TEST(FontsListing, NoSpansGiveAnEmptyListing) {
    core::Document without_layer = core::new_document();  // no presentation layer
    without_layer.metadata.page_count = 2;
    const core::Document empty_layer = document_of({}, 2);
    // The cast gives both pointers one type; a list mixing Document* and const Document* would
    // have no deducible element type.
    for (const core::Document* document : {static_cast<const core::Document*>(&without_layer), &empty_layer}) {
        const FontListing listing = list_fonts(collect_font_report(*document, "a.doc"), true);
        EXPECT_EQ(font_listing_text(listing), "File: a.doc (2 pages, 0 fonts)\n(no fonts referenced)\n");
        EXPECT_EQ(font_listing_json(listing), "{\n  \"file\": \"a.doc\",\n  \"pages\": 2,\n  \"fonts\": []\n}");
    }
}

TEST(FontsListing, ResolutionLabels) {
    // A label joins the kind of resolution and the kind of reason with a slash; exact has no
    // reason and so no slash. The detail of the synthetic reason, which the JSON form prints, is
    // left out.
    const struct {
        core::FontResolution resolution;
        std::string label;
    } cases[] = {
        {exact, "Exact"},
        {substituted, "Substituted/NotEmbedded"},
        {synthetic, "Synthetic/EmbeddedCorrupt"},
        {core::FontResolution{core::SubstitutedFont{"a", "b", core::FallbackReason{core::UnicodeRangeRouted{}}}},
         "Substituted/UnicodeRangeRouted"},
        {core::FontResolution{core::SyntheticFallbackFont{"a", "b", core::FallbackReason{core::UnknownReason{}}}},
         "Synthetic/Unknown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolution_label(c.resolution), c.label);
}

TEST(FontsListing, TextTableCutsLongNamesAndLabels) {
    // The font column has 30 places, so 29 characters are kept and an underscore marks the cut.
    const std::string long_name = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";  // 40 characters
    // The full label, Substituted/UnicodeRangeRouted, has 30 characters for a column of 28, so 27
    // and the underscore remain.
    const core::FontResolution range_routed{
        core::SubstitutedFont{"x", "y", core::FallbackReason{core::UnicodeRangeRouted{}}}};
    const core::Document document = document_of({
        span(long_name, std::nullopt, 0, "long", range_routed),
        span("Mid", std::nullopt, 0, "m"),
        span("Mid", std::nullopt, 0, ""),
        span("Mid", std::nullopt, 2, "m"),
    });
    const std::string text = font_listing_text(list_fonts(collect_font_report(document, "d.pdf"), false));
    // Mid has spans on pages 0, 0 and 2, so its row shows 3 spans but 2 pages, the number of
    // distinct ones. The span with empty text is counted too.
    EXPECT_EQ(text,
              "File: d.pdf (3 pages, 2 fonts)\n"
              "Font                            Resolution                     Spans   Pages  Sample\n"
              "ABCDEFGHIJKLMNOPQRSTUVWXYZabc_  Substituted/UnicodeRangeRou_       1       1  long\n"
              "Mid                             Exact                              3       2  m\n");
}

TEST(FontsListing, TraceFollowsEachFontOnlyWhenAskedFor) {
    // The first name has a subset prefix, six capitals and a plus sign, which is stripped before
    // the name is matched. The spans touch pages 0 and 1 alone, so the 3 pages printed below come
    // from the document's page count.
    const core::Document document = document_of({
        span("ABCDEF+Arial-BoldMT", std::nullopt, 0, "Hi", substituted),
        span("CMR10", std::nullopt, 1, "x", exact),
    });
    const FontReport report = collect_font_report(document, "t.pdf");

    // The final line gives the resolution stored with the span, while the match is worked out from
    // the name, so SansBold can stand beside Liberation Sans. An exact font gets its trace lines
    // as well.
    EXPECT_EQ(font_listing_text(list_fonts(report, true)),
              "File: t.pdf (3 pages, 2 fonts)\n"
              "Font                            Resolution                     Spans   Pages  Sample\n"
              "ABCDEF+Arial-BoldMT             Substituted/NotEmbedded            1       1  Hi\n"
              "    subset-prefix strip: \"ABCDEF+Arial-BoldMT\" -> \"Arial-BoldMT\"\n"
              "    tier1 name match:    Arial-BoldMT routed to SansBold\n"
              "    unicode sniff:       N/A (name-matched)\n"
              "    fallback chain:      NotEmbedded\n"
              "    final:               Liberation Sans (Substituted/NotEmbedded)\n"
              "CMR10                           Exact                              1       1  x\n"
              "    subset-prefix strip: no subset prefix\n"
              "    tier1 name match:    CMR10 routed to LmRoman\n"
              "    unicode sniff:       N/A (name-matched)\n"
              "    fallback chain:      N/A (Exact match)\n"
              "    final:               Exact\n");

    // One report serves both forms: the trace is chosen in list_fonts, not when the spans are
    // collected.
    const std::string traced = font_listing_json(list_fonts(report, true));
    const std::string plain = font_listing_json(list_fonts(report, false));
    EXPECT_EQ(plain.find("\"trace\""), std::string::npos) << plain;
    // The pattern runs from the sample to a brace without a comma, which pins the trace as the
    // last member of the font's entry. The sniff is null here where the text form prints N/A.
    EXPECT_NE(traced.find("      \"sample\": \"Hi\",\n"
                          "      \"trace\": {\n"
                          "        \"referenced\": \"ABCDEF+Arial-BoldMT\",\n"
                          "        \"subset_stripped\": \"Arial-BoldMT\",\n"
                          "        \"tier1_match\": \"SansBold\",\n"
                          "        \"unicode_sniff\": null,\n"
                          "        \"fallback_reason\": \"NotEmbedded\",\n"
                          "        \"final_resolution\": \"Liberation Sans (Substituted/NotEmbedded)\"\n"
                          "      }\n"),
              std::string::npos)
        << traced;
    EXPECT_NE(traced.find("        \"fallback_reason\": null,\n"
                          "        \"final_resolution\": \"Exact\"\n"),
              std::string::npos)
        << traced;
}

TEST(FontsListing, JsonResolutionForms) {
    const core::Document document = document_of({
        span("A", std::nullopt, 0, "a", exact),
        span("B", std::nullopt, 1, "b", substituted),
        span("C", std::nullopt, 2, "c", synthetic),
    });
    // Members depend on the status: Exact has no others, Substituted names the resolved font,
    // SyntheticFallback a generic family. The requested name comes from the resolution and not
    // from the span, so font B shows Arial. The whole string is compared, so a change of
    // indentation or an added final newline fails here.
    EXPECT_EQ(font_listing_json(list_fonts(collect_font_report(document, "r.pdf"), false)),
              R"({
  "file": "r.pdf",
  "pages": 3,
  "fonts": [
    {
      "name": "A",
      "resolution": {
        "status": "Exact"
      },
      "spans": 1,
      "pages": [
        1
      ],
      "sample": "a"
    },
    {
      "name": "B",
      "resolution": {
        "status": "Substituted",
        "requested": "Arial",
        "resolved": "Liberation Sans",
        "reason": {
          "kind": "NotEmbedded"
        }
      },
      "spans": 1,
      "pages": [
        2
      ],
      "sample": "b"
    },
    {
      "name": "C",
      "resolution": {
        "status": "SyntheticFallback",
        "requested": "Odd",
        "generic_family": "sans-serif",
        "reason": {
          "kind": "EmbeddedCorrupt",
          "detail": "bad glyf"
        }
      },
      "spans": 1,
      "pages": [
        3
      ],
      "sample": "c"
    }
  ]
})");
}

}  // namespace fonts_test
}  // namespace zarn::app
