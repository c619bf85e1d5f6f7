// Resources written in place in a /Resources table, rather than referenced:
// fonts (and the font's own parts), graphics-state dictionaries and
// property lists are used by name; a Type 3 font's referenced /Encoding
// names its glyphs.
#include "pdf/src/content/new_content_interpreter.h"
#include "pdf/src/font/loader/font_loader.h"
#include "pdf/tests/document/document_test_support.h"
#include "pdf/tests/resolve/resolver_test_support.h"
#include "pdf/tests/support/dictionary_text.h"
#include "pdf/tests/support/page_run.h"
#include "pdf/tests/support/poppler_oracles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace direct_resources_test {

using testing::fixture_path;
using testing::read_file;

// Joins the texts with a bar so that span boundaries show in the comparison. No bar is written
// while the text is still empty, so empty spans at the start leave no trace.
std::string page_text(const std::vector<PdfTextSpan>& spans) {
    std::string text;
    for (const PdfTextSpan& span : spans) {
        if (!text.empty())
            text += '|';
        text += span.text;
    }
    return text;
}

// Runs both pages of one document in turn, because the font registry and the loaded-font cache
// belong to the document and the counts below cover the two pages together.
TEST(DirectResources, FixtureTextShowsInFontsWrittenInPlace) {
    testing::TestDocument opened = testing::open_test_document(read_file(fixture_path("text/res_direct.pdf")));
    ASSERT_TRUE(opened.document.ok());
    PdfDocument& document = opened.document.value();

    auto first = testing::run_page_spans(document, 0);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(page_text(first.value()),
              "Direct fonts are read by name.|Marked content with direct properties.|Hi!H");
    // The at(0) throws when there are no spans, before the unchecked [0] is reached; a span
    // without a font name compares as an empty string.
    EXPECT_EQ(first.value().at(0).font_name ? *first.value()[0].font_name : "", "Helvetica");
    auto second = testing::run_page_spans(document, 1);
    ASSERT_TRUE(second.ok());
    // The second text has 24 characters, so the width expected below is 24 * 0.6 * 12 = 172.8.
    EXPECT_EQ(page_text(second.value()), "The same dictionary on another page.|Bold with direct widths.");
    EXPECT_EQ(second.value().at(1).font_name ? *second.value()[1].font_name : "", "Helvetica-Bold");
    // /Widths written in place: 600 units a character at 12 pt.
    EXPECT_NEAR(second.value()[1].width, 24 * 600 * 12 / 1000.0, 0.01);

    // Both pages wrote the Helvetica dictionary: it was loaded once, under
    // one key, beside the bold font's.
    EXPECT_EQ(document.direct_fonts->value.dictionaries.size(), 2u);
    EXPECT_EQ(document.loaded_font_cache->value.size(), 3u);  // and the Type 3 font

    std::vector<std::string> messages;
    for (const PdfWarning& record : opened.sink->records)
        messages.push_back(record.message);
    // "is a direct" is part of the message for an entry that was skipped because of its type, as
    // the next test shows, so its absence means that no entry was passed over that way.
    for (const std::string& message : messages) {
        EXPECT_EQ(message.find("not found"), std::string::npos) << message;
        EXPECT_EQ(message.find("is a direct"), std::string::npos) << message;
    }
    // The Type 3 font's encoding is a reference; its glyph names still come
    // from its /Differences.
    EXPECT_NE(std::find(messages.begin(), messages.end(), "loaded Type3 /CharProcs (3 glyphs, 3 glyph names)"),
              messages.end());
}

TEST(DirectResources, TablesTakeDictionariesWrittenInPlace) {
    // No objects are added after the catalog, so references such as 4 0 R have nothing to lead to
    // and are expected in the tables just as written.
    auto [resolver, ignored] = testing::open_resolver(testing::file_after_bare_catalog({}));
    testing::RecordingSink sink;
    DirectFontRegistry registry;
    const PdfDictionary resources = testing::dictionary_from_text(
        "<< /Font << /A << /Subtype /Type1 /BaseFont /Courier >> /B 0 1 R /C << /Subtype /Type1 /BaseFont /Courier >>"
        "            /D << /Subtype /Type1 /BaseFont /Symbol >> /E 4 0 R /F 7 >>"
        "   /ExtGState << /G << /LW 2 >> /H 5 0 R /G 6 0 R >>"
        "   /Properties << /P 8 0 R /P << /MCID 3 >> /Q (x) >> >>");
    // A dictionary in place gets a made-up reference to object 0, with the generation as a counter
    // from 1: /A and /C are equal and share {0, 1}, /D gets {0, 2}. /B is written as 0 1 R, which
    // would look like the key of /A, so it comes out as {0, 0}, a value that is no key.
    NamedResourceRefs named = load_named_resource_refs(resources, resolver, sink, registry);
    // Equal dictionaries share a key; object 0 never takes one.
    EXPECT_EQ(named.fonts, (ResourceRefs{{"A", ObjRef{0, 1}},
                                         {"B", ObjRef{0, 0}},
                                         {"C", ObjRef{0, 1}},
                                         {"D", ObjRef{0, 2}},
                                         {"E", ObjRef{4, 0}}}));
    ASSERT_NE(direct_font_dictionary(registry, ObjRef{0, 2}), nullptr);
    EXPECT_EQ(*direct_font_dictionary(registry, ObjRef{0, 2}),
              testing::dictionary_from_text("<< /Subtype /Type1 /BaseFont /Symbol >>"));
    // The look-up gives null for the reserved {0, 0}, for a key not yet given out and for an
    // ordinary object reference.
    EXPECT_EQ(direct_font_dictionary(registry, ObjRef{0, 0}), nullptr);
    EXPECT_EQ(direct_font_dictionary(registry, ObjRef{0, 3}), nullptr);
    EXPECT_EQ(direct_font_dictionary(registry, ObjRef{4, 0}), nullptr);
    // A name written twice keeps its last value, of either kind.
    EXPECT_EQ(named.ext_gstates, (ResourceRefs{{"H", ObjRef{5, 0}}, {"G", ObjRef{6, 0}}}));
    // /G was a dictionary first and a reference last, so its dictionary has to go; /P went the
    // other way and must leave no reference behind.
    EXPECT_TRUE(named.direct_ext_gstates.empty());
    EXPECT_TRUE(named.properties.empty());
    EXPECT_EQ(named.direct_properties,
              (ResourceDictionaries{{"P", testing::dictionary_from_text("<< /MCID 3 >>")}}));
    std::vector<std::string> messages;
    for (const PdfWarning& record : sink.records)
        messages.push_back(record.message);
    // The repeated names and the reference to object 0 pass without a message. Just the two values
    // that are neither a reference nor a dictionary are reported.
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "/Resources /Font /F is a direct integer (expected indirect reference), skipping",
                            "/Resources /Properties /Q is a direct string (expected indirect reference), skipping",
                        }));
}

TEST(DirectResources, FontDictionaryInHandLoadsLikeAReferencedOne) {
    // The catalog is object 1, so the listed objects are numbered from 2: the encoding, the
    // /CharProcs dictionary and one empty glyph stream that both glyphs share.
    auto [resolver, ignored] = testing::open_resolver(testing::file_after_bare_catalog(
        {"<< /Type /Encoding /Differences [65 /H /i] >>", "<< /H 4 0 R /i 4 0 R >>",
         "<< /Length 0 >>\nstream\n\nendstream"}));
    // The font dictionary is not an object of the file; it is handed to the loader directly, while
    // its parts are still resolved through the file.
    const PdfDictionary type3 = testing::dictionary_from_text(
        "<< /Subtype /Type3 /CharProcs 3 0 R /Encoding 2 0 R /FirstChar 65 /LastChar 66 /Widths [500 500] >>");
    auto loaded = load_pdf_font(resolver, type3);
    ASSERT_TRUE(loaded.ok()) << loaded.error().text();
    const auto& font = std::get<font::Type3Font>(loaded.value().font.value);
    // In /Differences a number sets the code and each name after it takes the next one, so [65 /H
    // /i] gives 65 to H and 66 to i.
    EXPECT_EQ(font.glyph_names, (std::map<std::uint8_t, std::string>{{65, "H"}, {66, "i"}}));
}

}  // namespace direct_resources_test
}  // namespace zarn::pdf
