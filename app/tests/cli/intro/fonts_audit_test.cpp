// The fonts audit on documents made in memory: which characters the probe
// asks the font cache for, how MissingGlyph warnings become the counted and
// ordered missing-glyph list, the summary, and the text and JSON forms.
#include "app/src/cli/intro/fonts_audit.h"

#include "app/tests/cli/intro/span_documents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::app {
namespace fonts_audit_test {

using span_documents::document_of;
using span_documents::exact;
using span_documents::span;
using span_documents::substituted;
using span_documents::synthetic;

// Gives a warning both the kind and the detail that make it count as a missing glyph. The counting
// test then spoils one of the two at a time. The font argument is the font key, which is the
// identifier where a span has one.
core::Warning missing_glyph(std::string font, std::uint32_t codepoint, std::uint32_t glyph_id) {
    core::Warning warning;
    warning.kind = core::WarningKind(core::WarningKindCode::MissingGlyph);
    warning.message = "font has no glyph";
    warning.missing_glyph = core::MissingGlyphDetail{std::move(font), codepoint, glyph_id};
    return warning;
}

struct ExpectedMissing {
    std::string font;
    std::uint32_t codepoint;
    std::uint32_t glyph_id;
    std::uint64_t count;
};

// Compares by position, so the order of the entries is checked as well. The size assertion returns
// from this helper before the loop could index past the shorter list; the calling test continues
// after it.
void expect_missing(const std::vector<MissingGlyphEntry>& entries, const std::vector<ExpectedMissing>& expected) {
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].font, expected[i].font);
        EXPECT_EQ(entries[i].codepoint, expected[i].codepoint);
        EXPECT_EQ(entries[i].glyph_id, expected[i].glyph_id);
        EXPECT_EQ(entries[i].count, expected[i].count);
    }
}

// No font programs in these documents, and no CJK faces: every character
// goes to the built-in faces, which have Latin, Greek and Arabic but no CJK.
TEST(FontsAudit, ProbeReportsOnlyPrintableCharactersNoFaceHas) {
    // Only U+65E5 and U+672C may be reported here, since the built-in faces have "A" and "b". The
    // space before "b" also ends the escape \xa5, which would otherwise take the "b" as another
    // hex digit.
    const core::Document document = document_of({
        // U+3000 (ideographic space), U+00A0, tab, U+0001 and U+0085 are
        // white space or control characters: never asked for.
        span("Helvetica", std::nullopt, 0, "A\xe3\x80\x80\xc2\xa0\t\x01\xc2\x85\xe6\x97\xa5 b"),
        span("Helvetica", "F1", 0, "\xe6\x97\xa5\xe6\x97\xa5"),
        span(std::nullopt, std::nullopt, 1, "\xe6\x9c\xac"),
    });
    const std::vector<core::Warning> warnings = probe_font_glyphs(document, nullptr);
    std::vector<MissingGlyphEntry> reported;
    for (const core::Warning& warning : warnings) {
        // Stops the test before an absent detail would be dereferenced below.
        ASSERT_TRUE(warning.missing_glyph) << warning.message;
        // Probe warnings carry no count, so 0 is filled in on both sides to reuse the comparison.
        reported.push_back({warning.missing_glyph->font, warning.missing_glyph->code_point,
                            warning.missing_glyph->glyph_id, 0});
    }
    // Once per (font key, character); the key is the identifier, else the
    // name, else empty.
    expect_missing(reported, {{"Helvetica", 0x65E5, 0, 0}, {"F1", 0x65E5, 0, 0}, {"", 0x672C, 0, 0}});

    // A new document has no text to probe and gives no warnings.
    EXPECT_TRUE(probe_font_glyphs(core::new_document(), nullptr).empty());
}

TEST(FontsAudit, MissingGlyphsAreCountedInTheirFontsTextAndOrdered) {
    // The counts come from this text, not from the number of warnings. For key A, "y" occurs 5
    // times; for C, "z" occurs twice on each of two pages, which makes 4. The two B fonts are kept
    // apart by their keys, so KeyB has 2 of "x" and the other five do not count for it.
    const core::Document document = document_of({
        span("A", std::nullopt, 0, "xyyyyy"),
        span("B", "KeyB", 0, "xx"),
        span("B", std::nullopt, 0, "xxxxx"),  // key "B": not KeyB's text
        span("C", std::nullopt, 0, "zz"),
        span("C", std::nullopt, 1, "zz"),
    });
    // A custom warning counts too if its kind has the name MissingGlyph and it carries a detail.
    core::Warning custom = core::new_custom_warning("MissingGlyph", "a reader's own miss");
    custom.missing_glyph = core::MissingGlyphDetail{"C", 'z', 9};
    // The next two are ignored for opposite reasons: this one has a detail but the wrong kind, the
    // one after has the right kind but no detail.
    core::Warning other_kind = missing_glyph("A", 'q', 1);
    other_kind.kind = core::WarningKind(core::WarningKindCode::MalformedXref);
    core::Warning no_detail = missing_glyph("A", 'r', 1);
    no_detail.missing_glyph.reset();
    const std::vector<core::Warning> warnings = {
        missing_glyph("A", 'y', 7), missing_glyph("A", 'y', 8),  // the first detail of a pair stays
        missing_glyph("A", 'x', 3),  missing_glyph("KeyB", 'x', 4), custom,
        missing_glyph("A", 'w', 5),  // never in the text: count 1
        other_kind,                  no_detail,
    };
    const FontReport report = collect_font_report(document, "m.pdf", warnings);
    // Higher counts come first. The last two both have count 1 and font A, so the code point
    // decides and "w" precedes "x", although its warning came later.
    expect_missing(report.missing_glyphs, {
                                              {"A", 'y', 7, 5},
                                              {"C", 'z', 9, 4},
                                              {"KeyB", 'x', 4, 2},
                                              {"A", 'w', 5, 1},
                                              {"A", 'x', 3, 1},
                                          });
    // Five distinct pairs remain, and the total is the sum of their counts: 5 + 4 + 2 + 1 + 1 =
    // 13.
    EXPECT_EQ(report.summary.missing_glyph_pairs, 5u);
    EXPECT_EQ(report.summary.missing_glyph_total, 13u);
}

TEST(FontsAudit, SummaryCountsFontsAndSpansThatNeededAFallback) {
    std::vector<core::RawSpan> spans;
    for (int i = 0; i < 6; ++i)
        spans.push_back(span("Exact", std::nullopt, 0, "e"));
    // Three spans of one font on three pages: it counts as one substituted font but as three spans
    // with a fallback. With the one synthetic span that makes 4 of 10.
    spans.push_back(span("Sub", std::nullopt, 0, "s", substituted));
    spans.push_back(span("Sub", std::nullopt, 1, "s", substituted));
    spans.push_back(span("Sub", std::nullopt, 2, "s", substituted));
    spans.push_back(span("Syn", std::nullopt, 0, "y", synthetic));
    const FontReport report = collect_font_report(document_of(std::move(spans)), "s.pdf");
    const AuditSummary& summary = report.summary;
    EXPECT_EQ(summary.total_fonts, 3u);
    EXPECT_EQ(summary.exact, 1u);
    EXPECT_EQ(summary.substituted, 1u);
    EXPECT_EQ(summary.synthetic_fallback, 1u);
    EXPECT_EQ(summary.spans_with_fallback, 4u);
    EXPECT_EQ(summary.spans_total, 10u);
    EXPECT_DOUBLE_EQ(summary.fallback_ratio, 0.4);
    EXPECT_NE(font_audit_text(report).find("Spans: 4/10 (40.0%) with fallback fonts\n"), std::string::npos);
}

TEST(FontsAudit, FallbackPercentageHasOneDecimalWithTiesToEven) {
    // Sixteenths are exact in binary, so 6.25 and 18.75 are true ties and go to the even digit,
    // 6.2 and 18.8. Rounding halves up would print 6.3 for the first.
    const struct {
        std::uint64_t with_fallback;
        std::uint64_t total;
        const char* line;
    } cases[] = {
        {0, 0, "Spans: 0/0 (0.0%)"},      {1, 16, "Spans: 1/16 (6.2%)"},  // 6.25 is a tie
        {3, 16, "Spans: 3/16 (18.8%)"},  // 18.75 too
        {1, 3, "Spans: 1/3 (33.3%)"},     {2, 3, "Spans: 2/3 (66.7%)"},    {5, 5, "Spans: 5/5 (100.0%)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The summary is filled by hand, so only the formatting is under test and no document is
        // needed.
        FontReport report;
        report.summary.spans_with_fallback = c.with_fallback;
        report.summary.spans_total = c.total;
        // A total of 0 gets the ratio 0.0 directly, as 0/0 in floating point would give NaN.
        report.summary.fallback_ratio = c.total ? double(c.with_fallback) / double(c.total) : 0.0;
        EXPECT_NE(font_audit_text(report).find(std::string(c.line) + " with fallback fonts\n"), std::string::npos);
    }
}

TEST(FontsAudit, PageRangesAndCodepoints) {
    // Consecutive pages fold into a range, two being enough, and at most three groups are printed.
    // The pages 1, 2, 3, 5, 7, 8, 9, 12 form the groups 1-3, 5, 7-9 and 12; the fourth is replaced
    // by a plus sign.
    const struct {
        std::vector<std::uint64_t> pages;
        std::string text;
    } ranges[] = {
        {{}, ""},
        {{4}, "4"},
        {{2, 3}, "2-3"},
        {{1, 3, 5}, "1,3,5"},
        {{1, 3, 5, 7}, "1,3,5+"},
        {{1, 2, 3, 5, 7, 8, 9, 12}, "1-3,5,7-9+"},
        {{10, 11, 12, 13}, "10-13"},
    };
    for (const auto& c : ranges)
        EXPECT_EQ(page_ranges(c.pages), c.text) << c.text;

    // Capital hex digits, padded to at least four: 0xE9 gains two zeros, while 0x1D400 keeps its
    // five digits.
    EXPECT_EQ(codepoint_hex(0xE9), "U+00E9");
    EXPECT_EQ(codepoint_hex(0x1D400), "U+1D400");
    EXPECT_EQ(codepoint_hex(0xABCD), "U+ABCD");
}

TEST(FontsAudit, ReportWithoutFonts) {
    core::Document without_layer = core::new_document();
    // The page count in the header comes from the metadata; there are no spans here from which it
    // could be derived.
    without_layer.metadata.page_count = 1;
    const FontReport report = collect_font_report(without_layer, "w.docx");
    // With no fonts, a single note takes the place of the table and the missing-glyph section is
    // left out. The JSON keeps every key, with empty arrays and a ratio written as 0.0, so its
    // shape stays the same for a reader.
    EXPECT_EQ(font_audit_text(report),
              "File: w.docx (1 pages)\n"
              "Fonts: 0 total (0 exact, 0 substituted, 0 synthetic fallback)\n"
              "Spans: 0/0 (0.0%) with fallback fonts\n"
              "\n"
              "(no fonts with spans)\n");
    EXPECT_EQ(font_audit_json(report), R"({
  "file": "w.docx",
  "pages": 1,
  "fonts": [],
  "missing_glyphs": [],
  "summary": {
    "total_fonts": 0,
    "exact": 0,
    "substituted": 0,
    "synthetic_fallback": 0,
    "spans_with_fallback": 0,
    "spans_total": 0,
    "fallback_ratio": 0.0,
    "missing_glyph_pairs": 0,
    "missing_glyph_total": 0
  }
})");
}

TEST(FontsAudit, TextAndJsonForms) {
    // Longer than the 30-character font column: the text form cuts it to 29 characters and an
    // underscore, while the JSON keeps all 40.
    const std::string long_name = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";  // 40 characters
    // Span pages count from 0 but are reported from 1, so MS-Mincho on 0, 2, 4, 6 and 8 becomes 1,
    // 3, 5, 7 and 9, shown as "1,3,5+". The closing 9 is the page count in the header.
    const core::Document document = document_of(
        {
            span("MS-Mincho", std::nullopt, 0, "\xe6\x97\xa5\xe6\x97\xa5", substituted),
            span(long_name, std::nullopt, 1, "\xf0\x9d\x90\x80"),
            span("MS-Mincho", std::nullopt, 2, "\xe6\x9c\xac"),
            span("MS-Mincho", std::nullopt, 4, "x"),
            span("MS-Mincho", std::nullopt, 6, "x"),
            span("MS-Mincho", std::nullopt, 8, "x"),
        },
        9);
    const std::vector<core::Warning> warnings = {missing_glyph("MS-Mincho", 0x65E5, 0),
                                                 missing_glyph(long_name, 0x1D400, 12)};
    const FontReport report = collect_font_report(document, "k.pdf", warnings);
    // The two tables are ordered differently: the long name leads the fonts although it comes
    // second in the document and has fewer spans, but MS-Mincho leads the missing glyphs with 2
    // against 1. Its sample holds the text of its first span only.
    EXPECT_EQ(font_audit_text(report),
              "File: k.pdf (9 pages)\n"
              "Fonts: 2 total (1 exact, 1 substituted, 0 synthetic fallback)\n"
              "Spans: 5/6 (83.3%) with fallback fonts\n"
              "\n"
              "Font                            Resolution                     Spans  Pages         Sample\n"
              "ABCDEFGHIJKLMNOPQRSTUVWXYZabc_  Exact                              1  2             \xf0\x9d\x90\x80\n"
              "MS-Mincho                       Substituted/NotEmbedded            5  1,3,5+        \xe6\x97\xa5\xe6\x97\xa5\n"
              "\n"
              "Missing glyphs: 2 distinct pairs (3 total chars)\n"
              "Font                            Codepoint      GID   Count\n"
              "MS-Mincho                       U+65E5           0       2\n"
              "ABCDEFGHIJKLMNOPQRSTUVWXYZabc_  U+1D400         12       1\n");
    const std::string json = font_audit_json(report);
    // The JSON writes the sample as the character itself, not as an escape. The literal must stay
    // UTF-8 to equal the bytes f0 9d 90 80 in the span above.
    EXPECT_NE(json.find(R"(  "fonts": [
    {
      "referenced_name": "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn",
      "resolution": {
        "status": "Exact"
      },
      "spans": 1,
      "pages": [
        2
      ],
      "sample_chars": "𝐀"
    },)"),
              std::string::npos)
        << json;
    // The code point is given twice, as a decimal number and in hex: 26085 is 0x65E5. The ratio
    // keeps full precision, 5/6 as 0.8333333333333334, where the text rounds it to 83.3%.
    EXPECT_NE(json.find(R"(  "missing_glyphs": [
    {
      "font": "MS-Mincho",
      "codepoint": 26085,
      "codepoint_hex": "U+65E5",
      "glyph_id": 0,
      "count": 2
    },
    {
      "font": "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn",
      "codepoint": 119808,
      "codepoint_hex": "U+1D400",
      "glyph_id": 12,
      "count": 1
    }
  ],
  "summary": {
    "total_fonts": 2,
    "exact": 1,
    "substituted": 1,
    "synthetic_fallback": 0,
    "spans_with_fallback": 5,
    "spans_total": 6,
    "fallback_ratio": 0.8333333333333334,
    "missing_glyph_pairs": 2,
    "missing_glyph_total": 3
  }
})"),
              std::string::npos)
        << json;
}

TEST(FontsAudit, TextShowsTwentyMissingGlyphsAndPointsToTheJsonForTheRest) {
    std::vector<core::Warning> warnings;
    // The code points run from U+4E00 to U+4E18. None occurs in the font's text "a", so each has
    // count 1 and the code point alone settles the order.
    for (std::uint32_t c = 0; c < 25; ++c)
        warnings.push_back(missing_glyph("F", 0x4E00 + c, c));
    const FontReport report = collect_font_report(document_of({span("F", std::nullopt, 0, "a")}), "r.pdf", warnings);
    const std::string text = font_audit_text(report);
    EXPECT_NE(text.find("Missing glyphs: 25 distinct pairs (25 total chars)\n"), std::string::npos);
    // Row 20 is 0x4E00 + 19 = U+4E13; U+4E14 would be row 21 and must be missing from the text.
    // The JSON has no such limit and reaches the last one, U+4E18.
    EXPECT_NE(text.find("U+4E13"), std::string::npos);  // the 20th
    EXPECT_EQ(text.find("U+4E14"), std::string::npos);
    EXPECT_TRUE(text.ends_with("... (5 more, see JSON output)\n")) << text;
    EXPECT_NE(font_audit_json(report).find("\"codepoint_hex\": \"U+4E18\""), std::string::npos);
}

// Fonts drawn with an installed CJK face are reported as substituted by it:
// a CJK family name whatever its text, another name when its text begins
// with CJK, a CID font read without a Unicode map unless it is embedded.
// The rest, and every font when the face is not installed, stay.
TEST(FontsAudit, FontsDrawnWithTheCjkFacesNameThem) {
    // Two fonts below share this resolution, already substituted but without a Unicode map. What
    // separates them is that one is embedded.
    const core::FontResolution identity{
        core::SubstitutedFont{"CID", "identity CMap", core::FallbackReason{core::CidNoToUnicode{}}}};
    const core::Document document = document_of({
        span("HeiseiKakuGo-W5", std::nullopt, 0, "\xe6\x97\xa5", identity),
        span("MS-PGothic", std::nullopt, 0, "\xe6\x97\xa5", identity),
        span("Ryumin-Light", std::nullopt, 0, "abc", synthetic),
        span("Helvetica", std::nullopt, 0, "\xe6\x97\xa5\xe6\x9c\xac", synthetic),
        span("Arial", std::nullopt, 0, "abc", synthetic),
        span("MS-Gothic", std::nullopt, 0, "\xe6\x97\xa5", exact),
    });
    // Stands in for the search on the machine: each choice gets a made-up path built from its
    // family name, so the result does not depend on installed fonts.
    const auto found = std::make_shared<const render::CjkFaceSet>([](render::CjkFaceChoice choice) {
        const std::string family = render::cjk_family_name(choice);
        return render::FontFileMatch{"/f/" + family + ".ttc", 1, family};
    });
    // Finds nothing for any choice. The optional type is spelled out so that the lambda returns an
    // empty optional.
    const auto none = std::make_shared<const render::CjkFaceSet>(
        [](render::CjkFaceChoice) { return std::optional<render::FontFileMatch>(); });

    core::FontAsset embedded;
    // Carries a subset tag while the span says plain MS-PGothic; the font must still be recognised
    // as embedded.
    embedded.name = "ABCDEF+MS-PGothic";

    FontReport report = collect_font_report(document, "c.pdf", {});
    ASSERT_EQ(report.summary.synthetic_fallback, 3u);
    // name_cjk_faces changes the report in place, so the set without faces has to go first, while
    // the three synthetic fonts are still there to show that nothing changed.
    name_cjk_faces(report, *none, {&embedded, 1});
    EXPECT_EQ(report.summary.synthetic_fallback, 3u);
    name_cjk_faces(report, *found, {&embedded, 1});
    // Gives the face that a substituted font resolved to. A font with another resolution, or a
    // name that is not in the report, gives the fixed text. Both returns are std::string because
    // the lambda's return type is deduced from them.
    const auto resolved = [&](std::string_view name) {
        for (const FontEntry& entry : report.fonts)
            if (entry.name == name)
                if (const auto* substituted = std::get_if<core::SubstitutedFont>(&entry.resolution.value))
                    return substituted->resolved;
        return std::string("not substituted");
    };
    // The family follows the font's name: Ryumin-Light gets the serif face even though its text is
    // Latin, and HeiseiKakuGo-W5 the sans one. Helvetica qualifies through its text and gets sans;
    // Arial has neither a CJK name nor CJK text.
    EXPECT_EQ(resolved("Ryumin-Light"), "Noto Serif CJK JP (/f/Noto Serif CJK JP.ttc, face 1)");
    EXPECT_EQ(resolved("Helvetica"), "Noto Sans CJK JP (/f/Noto Sans CJK JP.ttc, face 1)");
    EXPECT_EQ(resolved("Arial"), "not substituted");
    EXPECT_EQ(resolved("MS-Gothic"), "not substituted");  // its own font
    EXPECT_EQ(resolved("HeiseiKakuGo-W5"), "Noto Sans CJK JP (/f/Noto Sans CJK JP.ttc, face 1)");
    EXPECT_EQ(resolved("MS-PGothic"), "identity CMap");  // embedded
    // The summary must be brought up to date with the entries. Two fonts were substituted from the
    // start, and Ryumin-Light and Helvetica move over from synthetic, which makes 4 and leaves
    // Arial as the one synthetic font.
    EXPECT_EQ(report.summary.substituted, 4u);
    EXPECT_EQ(report.summary.synthetic_fallback, 1u);
    // The reason stays the one the document gave.
    EXPECT_NE(font_audit_text(report).find("Ryumin-Light                    Substituted/EmbeddedCorrupt"),
              std::string::npos)
        << font_audit_text(report);
}

}  // namespace fonts_audit_test
}  // namespace zarn::app
