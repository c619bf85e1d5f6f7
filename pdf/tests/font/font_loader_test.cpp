/*
 * Runs load_pdf_font on small object sets and checks the font, the resolution chosen for it and
 * the messages in their order. The resolution says whether the font's own program is used, a known
 * font replaces it, or a generic family has to do, and it carries the reason. Further tests check
 * which broken program is reported, that the decoded program is shared with the resolver's cache,
 * and how family names are guessed. The last two separate the kinds of failure: a font dictionary
 * that cannot be read is replaced by Helvetica, while a broken part inside a readable one makes
 * the load fail.
 */
#include "pdf/src/font/loader/font_loader.h"

#include "pdf/tests/font/loader_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace font_loader_test {

using testing::info;
using testing::loader_messages;
using testing::LoaderMessage;
using testing::object;
using testing::resolver_with;
using testing::stream;
using testing::warning;

constexpr auto Fallback = PdfWarningKind::FallbackFontSubstitution;

font::FontResolution substituted(std::string requested, std::string resolved, core::FallbackReason reason) {
    return {core::SubstitutedFont{std::move(requested), std::move(resolved), std::move(reason)}};
}
// The reason is fixed, because a generic family is chosen here only for fonts without any program.
// A program that is present but broken gives a substituted font instead.
font::FontResolution synthetic(std::string requested, std::string family) {
    return {core::SyntheticFallbackFont{std::move(requested), std::move(family), {core::NotEmbedded{}}}};
}
font::FontResolution exact() { return {core::ExactFont{}}; }

TEST(LoadPdfFont, ResolutionAndItsMessages) {
    struct Case {
        const char* name;
        std::vector<testing::Part> parts;  // object 1 is the font
        font::FontResolution resolution;
        std::vector<LoaderMessage> messages;
    };
    // Object 9 is in none of the cases. The text is expected twice, as the detail of the
    // resolution and again inside the warning.
    const std::string unresolvable = "FontFile2 stream unresolvable: invalid structure: object 9 not found in xref "
                                     "table";
    // A usable program makes a simple font exact. A broken one gives EmbeddedCorrupt, resolved to
    // a standard-14 font if the name is one and to "encoding-only" otherwise. Without any program
    // a standard name is NameRouted, and other names get a family. A composite font with a good
    // program but no ToUnicode map gives CidNoToUnicode, yet a broken program takes precedence
    // over that. Type 3 is exact even with a broken descriptor, which is not reported either.
    const Case cases[] = {
        {"no subtype: a Type1 simple font without a name",
         {object("<< /Type /Font >>")},
         synthetic("unknown", "serif"),
         {info("applied Standard encoding for (unnamed)"), info("loaded font unknown ()"),
          warning(Fallback, "synthetic fallback: /unknown -> serif (reason: NotEmbedded)")}},
        {"subset-tagged standard font without a program",
         {object("<< /Subtype /Type1 /BaseFont /ABCDEF+Helvetica /Encoding /WinAnsiEncoding >>")},
         substituted("Helvetica", "standard-14 Helvetica", {core::NameRouted{}}),
         {info("applied WinAnsi encoding for ABCDEF+Helvetica"), info("loaded font Helvetica (Type1)"),
          warning(Fallback, "fallback font substitution: /Helvetica -> standard-14 Helvetica (reason: NameRouted)")}},
        {"empty FontFile2, good FontFile3",
         {object("<< /Subtype /Type1 /BaseFont /Foo /FontDescriptor 2 0 R >>"),
          object("<< /FontFile2 3 0 R /FontFile3 4 0 R >>"), stream(""), stream("CFF!")},
         exact(),
         {info("applied Standard encoding for Foo"), info("loaded font Foo (Type1)")}},
        {"only program unresolvable, standard name",
         {object("<< /Subtype /Type1 /BaseFont /Times-Roman /FontDescriptor 2 0 R >>"),
          object("<< /FontFile2 9 0 R >>")},
         substituted("Times-Roman", "standard-14 Times-Roman", {core::EmbeddedCorrupt{unresolvable}}),
         {info("applied Standard encoding for Times-Roman"),
          info("font descriptor present but no embedded font program (FontFile/FontFile2/FontFile3)"),
          info("loaded font Times-Roman (Type1)"),
          warning(Fallback, "fallback font substitution: /Times-Roman -> standard-14 Times-Roman (reason: "
                            "EmbeddedCorrupt (" + unresolvable + "))")}},
        {"only program empty, other name",
         {object("<< /Subtype /TrueType /BaseFont /XYZABC+Frutiger /FontDescriptor 2 0 R >>"),
          object("<< /FontFile 3 0 R >>"), stream("")},
         substituted("Frutiger", "encoding-only Frutiger",
                     {core::EmbeddedCorrupt{"FontFile stream decoded to empty bytes"}}),
         {info("applied WinAnsi encoding for XYZABC+Frutiger"),
          info("font descriptor present but no embedded font program (FontFile/FontFile2/FontFile3)"),
          info("loaded font Frutiger (TrueType)"),
          warning(Fallback, "fallback font substitution: /Frutiger -> encoding-only Frutiger (reason: "
                            "EmbeddedCorrupt (FontFile stream decoded to empty bytes))")}},
        {"direct descriptor is probed like a referenced one",
         {object("<< /Subtype /Type1 /BaseFont /Frutiger /FontDescriptor << /FontFile 9 0 R >> >>")},
         substituted("Frutiger", "encoding-only Frutiger",
                     {core::EmbeddedCorrupt{"FontFile stream unresolvable: invalid structure: object 9 not found in "
                                            "xref table"}}),
         {info("applied Standard encoding for Frutiger"),
          info("font descriptor present but no embedded font program (FontFile/FontFile2/FontFile3)"),
          info("loaded font Frutiger (Type1)"),
          warning(Fallback, "fallback font substitution: /Frutiger -> encoding-only Frutiger (reason: EmbeddedCorrupt "
                            "(FontFile stream unresolvable: invalid structure: object 9 not found in xref table))")}},
        {"direct descendant and descriptor are probed",
         {object("<< /Subtype /Type0 /BaseFont /Courier /DescendantFonts [<< /Subtype /CIDFontType0 "
                 "/FontDescriptor << /FontFile3 2 0 R >> >>] >>"),
          stream("")},
         substituted("Courier", "standard-14 Courier",
                     {core::EmbeddedCorrupt{"FontFile3 stream decoded to empty bytes"}}),
         {info("font descriptor present but no embedded font program (FontFile/FontFile2/FontFile3)"),
          info("loaded font Courier (Type0)"),
          warning(Fallback, "fallback font substitution: /Courier -> standard-14 Courier (reason: EmbeddedCorrupt "
                            "(FontFile3 stream decoded to empty bytes))")}},
        {"composite with a program and no ToUnicode",
         {object("<< /Subtype /Type0 /BaseFont /Kozuka /Encoding /Identity-H /DescendantFonts [2 0 R] >>"),
          object("<< /Subtype /CIDFontType2 /BaseFont /Kozuka /FontDescriptor 3 0 R >>"),
          object("<< /FontFile2 4 0 R >>"), stream("glyf")},
         substituted("Kozuka", "identity CMap", {core::CidNoToUnicode{}}),
         {info("loaded font Kozuka (Type0)"),
          warning(Fallback, "fallback font substitution: /Kozuka -> identity CMap (reason: CidNoToUnicode)")}},
        {"composite whose descendant's program is broken",
         {object("<< /Subtype /Type0 /BaseFont /Courier /DescendantFonts [2 0 R] >>"),
          object("<< /Subtype /CIDFontType0 /FontDescriptor 3 0 R >>"), object("<< /FontFile3 4 0 R >>"),
          stream("")},
         substituted("Courier", "standard-14 Courier",
                     {core::EmbeddedCorrupt{"FontFile3 stream decoded to empty bytes"}}),
         {info("font descriptor present but no embedded font program (FontFile/FontFile2/FontFile3)"),
          info("loaded font Courier (Type0)"),
          warning(Fallback, "fallback font substitution: /Courier -> standard-14 Courier (reason: EmbeddedCorrupt "
                            "(FontFile3 stream decoded to empty bytes))")}},
        {"Type 3 with a broken descriptor",
         {object("<< /Subtype /Type3 /BaseFont /Glyphs /FontDescriptor 2 0 R >>"), object("<< /FontFile 9 0 R >>")},
         exact(),
         {info("loaded font Glyphs (Type3)")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [resolver, sink] = resolver_with(c.parts);
        auto loaded = load_pdf_font(resolver, ObjRef{1, 0});
        ASSERT_TRUE(loaded.ok()) << loaded.error().text();
        EXPECT_EQ(loaded.value().resolution, c.resolution);
        // Messages follow the steps of the load: encoding, descriptor without a program, font
        // loaded, then the fallback warning, which an exact font does not have. The encoding
        // message shows the name with its subset tag, the later ones without it.
        EXPECT_EQ(loader_messages(*sink), c.messages);
        // The loader is given no page, so its records name none. They carry no offset either,
        // unlike the warning for an encoding CMap that fails to decode.
        for (const auto& record : sink->records) {
            EXPECT_FALSE(record.page_index);
            EXPECT_FALSE(record.offset);
        }
        // The glyph procedures are returned exactly when the font is a Type 3 font.
        EXPECT_EQ(loaded.value().type3_procedures.has_value(),
                  std::holds_alternative<font::Type3Font>(loaded.value().font.value));
    }
}

TEST(LoadPdfFont, DecodeFailureIsTheProbeFinding) {
    // Both programs are unusable in different ways: /FontFile fails to decode and /FontFile2
    // decodes to nothing. This makes it visible which finding is kept.
    auto [resolver, sink] = resolver_with({object("<< /Subtype /Type1 /BaseFont /Symbol /FontDescriptor 2 0 R >>"),
                                           object("<< /FontFile 3 0 R /FontFile2 4 0 R >>"),
                                           stream("not zlib", "/Filter /FlateDecode"), stream("")});
    auto loaded = load_pdf_font(resolver, ObjRef{1, 0});
    ASSERT_TRUE(loaded.ok());
    const auto* resolution = std::get_if<core::SubstitutedFont>(&loaded.value().resolution->value);
    ASSERT_NE(resolution, nullptr);
    EXPECT_EQ(resolution->resolved, "standard-14 Symbol");
    const auto* corrupt = std::get_if<core::EmbeddedCorrupt>(&resolution->reason.value);
    ASSERT_NE(corrupt, nullptr);
    // FontFile2 is probed first; the first finding counts.
    EXPECT_EQ(corrupt->detail, "FontFile2 stream decoded to empty bytes");

    // The same font with only the undecodable program, so that the decode failure itself becomes
    // the finding.
    auto [other, other_sink] = resolver_with({object("<< /Subtype /Type1 /BaseFont /Symbol /FontDescriptor 2 0 R >>"),
                                              object("<< /FontFile 3 0 R >>"),
                                              stream("not zlib", "/Filter /FlateDecode")});
    auto broken = load_pdf_font(other, ObjRef{1, 0});
    ASSERT_TRUE(broken.ok());
    // std::get throws if the variant holds another type, which ends the test as a failure, so no
    // separate null checks are needed here.
    const auto& reason = std::get<core::SubstitutedFont>(broken.value().resolution->value).reason;
    // Only the prefix is fixed, since the rest of the text is the decoder's own.
    EXPECT_TRUE(std::get<core::EmbeddedCorrupt>(reason.value).detail.starts_with("FontFile decode failed: "));
}

// The probe and the loader read one decoding of the program: the font holds
// the very bytes the decoded-stream cache keeps, for simple fonts and for a
// composite font's descendant alike, not a second decoding or a copy.
TEST(LoadPdfFont, ProgramIsDecodedOnceAndShared) {
    struct Case {
        const char* name;
        std::vector<testing::Part> parts;  // object 1 the font; the program is object 3
    };
    // The program is object 3 in both cases, so a single cache lookup below serves the two. The
    // composite font reaches it through its descendant, object 4, and the descriptor, object 2.
    const Case cases[] = {
        {"simple", {object("<< /Subtype /TrueType /BaseFont /F /FontDescriptor 2 0 R >>"),
                    object("<< /FontFile2 3 0 R >>"), stream("ttf-program")}},
        {"composite", {object("<< /Subtype /Type0 /BaseFont /F /Encoding /Identity-H /DescendantFonts [4 0 R] >>"),
                       object("<< /FontFile2 3 0 R >>"), stream("ttf-program"),
                       object("<< /Subtype /CIDFontType2 /BaseFont /F /FontDescriptor 2 0 R >>")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [resolver, sink] = resolver_with(c.parts);
        auto loaded = load_pdf_font(resolver, ObjRef{1, 0});
        ASSERT_TRUE(loaded.ok());
        const font::PdfFont& font = loaded.value().font;
        // Points into the loaded font, so it may be used only while that is alive. It stays null
        // if the font is neither simple nor composite.
        const font::ProgramBytes* program = nullptr;
        if (const auto* simple = std::get_if<font::SimpleFont>(&font.value))
            program = &simple->program;
        else if (const auto* composite = std::get_if<font::CompositeFont>(&font.value))
            program = &composite->cid_font.program;
        // First checks that a font of a known kind was found, then that it actually holds a
        // program; the lines below dereference both.
        ASSERT_TRUE(program && *program);
        EXPECT_EQ(std::string((*program)->begin(), (*program)->end()), "ttf-program");
        auto cached = resolver.decoded_cache.find(cache_key(ObjRef{3, 0}));
        ASSERT_NE(cached, resolver.decoded_cache.end());
        // Equal text would also hold for a copy. This compares what the font holds with the cache
        // entry itself.
        EXPECT_EQ(program->bytes, cached->second);
    }
}

TEST(LoadPdfFont, GenericFamilyByName) {
    struct Case {
        const char* base_font;
        font::FontResolution resolution;
    };
    // Names are matched without regard to case, as HELVETICANeue shows, and a monospace match goes
    // before a sans one: DejaVuSansMono is monospace. A name with no match, such as LucidaConsole,
    // is serif. CourierNewPSMT gets a family, not the standard Courier. A subset tag needs capital
    // letters, so "abcdef+" stays part of the name, which then is not the standard Times-Roman and
    // falls to serif.
    const Case cases[] = {
        {"ABCDEF+Arial-BoldMT", synthetic("Arial-BoldMT", "sans-serif")},
        {"CMSS10", synthetic("CMSS10", "sans-serif")},
        {"CourierNewPSMT", synthetic("CourierNewPSMT", "monospace")},
        {"LucidaConsole", synthetic("LucidaConsole", "serif")},
        {"DejaVuSansMono", synthetic("DejaVuSansMono", "monospace")},
        {"HELVETICANeue", synthetic("HELVETICANeue", "sans-serif")},
        {"abcdef+Times-Roman", synthetic("abcdef+Times-Roman", "serif")},
        // Two subset tags: the second goes before the standard-14 lookup.
        {"ABCDEF+GHIJKL+Courier", substituted("GHIJKL+Courier", "standard-14 Courier", {core::NameRouted{}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base_font);
        // There is no descriptor, so no program can be found or be broken, and the name alone
        // decides.
        auto [resolver, sink] =
            resolver_with({object(std::string("<< /Subtype /TrueType /BaseFont /") + c.base_font + " >>")});
        auto loaded = load_pdf_font(resolver, ObjRef{1, 0});
        ASSERT_TRUE(loaded.ok());
        EXPECT_EQ(loaded.value().resolution, c.resolution);
    }
}

TEST(LoadPdfFont, UnreadableDictionaryStandsInAsHelvetica) {
    struct Case {
        const char* name;
        std::vector<testing::Part> parts;
        ObjRef font;
        // The text expected after the fixed prefix, including the indented context lines; empty
        // where only the prefix is checked.
        std::string error;
    };
    const Case cases[] = {
        {"null", {object("null")}, {1, 0},
         "invalid structure: expected dictionary, got null\n  while resolving 1 0 R as dictionary"},
        {"not a dictionary", {object("[/Type /Font]")}, {1, 0},
         "invalid structure: expected dictionary, got array\n  while resolving 1 0 R as dictionary"},
        {"no such object", {object("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>")}, {7, 0},
         "invalid structure: object 7 not found in xref table"},
        {"unparsable", {object(">> /Subtype /Type1")}, {1, 0}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [resolver, sink] = resolver_with(c.parts);
        auto loaded = load_pdf_font(resolver, c.font);
        ASSERT_TRUE(loaded.ok()) << loaded.error().text();
        const auto* simple = std::get_if<font::SimpleFont>(&loaded.value().font.value);
        ASSERT_NE(simple, nullptr);
        EXPECT_EQ(simple->base_font, "Helvetica");
        EXPECT_EQ(loaded.value().resolution, substituted("Helvetica", "standard-14 Helvetica", {core::NameRouted{}}));
        std::vector<LoaderMessage> messages = loader_messages(*sink);
        // Stops here if nothing was reported, because the checks below read the first message.
        ASSERT_FALSE(messages.empty());
        const std::string prefix = "font dictionary " + reference_text(c.font) +
                                   " cannot be read, using Helvetica with WinAnsiEncoding: ";
        EXPECT_EQ(messages[0].kind, PdfWarningKind::FontError);
        EXPECT_TRUE(messages[0].message.starts_with(prefix)) << messages[0].message;
        if (!c.error.empty()) {
            EXPECT_EQ(messages[0].message, prefix + c.error);
        }
        EXPECT_NE(std::find(messages.begin(), messages.end(), info("applied WinAnsi encoding for Helvetica")),
                  messages.end());
    }
}

TEST(LoadPdfFont, StructuralFailures) {
    struct Case {
        const char* name;
        std::vector<testing::Part> parts;
        std::string text;
    };
    const Case cases[] = {
        {"simple font's encoding missing", {object("<< /Subtype /Type1 /Encoding 9 0 R >>")},
         "invalid structure: object 9 not found in xref table\n  while resolving /Encoding"
         "\n  while loading encoding for simple font"},
        {"Type 3 font's encoding missing", {object("<< /Subtype /Type3 /Encoding 9 0 R >>")},
         "invalid structure: object 9 not found in xref table\n  while resolving /Encoding"
         "\n  while loading encoding for Type3 font"},
        {"descendants not an array", {object("<< /Subtype /Type0 /DescendantFonts << >> >>")},
         "invalid structure: expected array for key /DescendantFonts, got dictionary"
         "\n  while resolving DescendantFonts"},
        {"descendant missing", {object("<< /Subtype /Type0 /DescendantFonts [9 0 R] >>")},
         "invalid structure: object 9 not found in xref table\n  while resolving CIDFont dictionary"
         "\n  while loading CID descendant font"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [resolver, sink] = resolver_with(c.parts);
        auto loaded = load_pdf_font(resolver, ObjRef{1, 0});
        ASSERT_FALSE(loaded.ok());
        // The whole text is compared, so the order of context counts: the original error first,
        // then one line for each step outwards.
        EXPECT_EQ(loaded.error().text(), c.text);
        // The returned error is the only report; a failed load leaves no warnings or info messages
        // behind.
        EXPECT_TRUE(sink->records.empty()) << testing::describe(sink->records);
    }
}

}  // namespace font_loader_test
}  // namespace zarn::pdf
