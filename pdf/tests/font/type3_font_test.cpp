/*
 * Loads Type 3 font dictionaries from small PDF files built in memory and checks the matrix, glyph
 * procedures, glyph names, encoding and messages. Every test goes through load_type3, which takes
 * object 1 as the font; the other objects are numbered by their place in the list. The result has
 * two halves: the font itself, and the procedures with their resources, which are kept as
 * references.
 */
#include "pdf/src/font/loader/type3_font.h"
#include "pdf/src/limits.h"

#include "pdf/src/resolve/typed_lookups.h"
#include "pdf/tests/font/loader_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace type3_font_test {

using testing::info;
using testing::loader_messages;
using testing::LoaderMessage;
using testing::object;
using testing::resolver_with;
using testing::warning;

struct Loaded {
    LoadedType3Font font;
    std::vector<LoaderMessage> messages;
};

// The sink is not cleared before loading, so the messages include any sent while the file was
// opened and object 1 resolved; tests that compare the whole list rely on there being none.
Loaded load_type3(const std::vector<testing::Part>& parts) {
    auto [resolver, sink] = resolver_with(parts);
    auto dict = resolve_dict(resolver, ObjRef{1, 0});
    EXPECT_TRUE(dict.ok());
    auto loaded = load_type3_font(resolver, dict.value());
    EXPECT_TRUE(loaded.ok()) << loaded.error().text();
    return {loaded.ok() ? std::move(loaded).value() : LoadedType3Font{}, loader_messages(*sink)};
}

TEST(Type3Font, FontMatrix) {
    // The matrix for a missing or unusable entry, and the source of single values that are not
    // numbers.
    const core::Transform fallback{0.001, 0, 0, 0.001, 0, 0};
    struct Case {
        const char* entry;
        core::Transform matrix;
    };
    // Fewer than six entries give the whole fallback, and entries after the sixth are ignored. A
    // wrong entry is replaced by the fallback's value at the same place: (x) comes first and
    // becomes 0.001, /y comes last and becomes 0. A reference is not followed, even to a valid
    // array.
    const Case cases[] = {
        {"", fallback},
        {"/FontMatrix [1 0 0 1]", fallback},
        {"/FontMatrix [0.01 0 0 0.01 0 0 99]", {0.01, 0, 0, 0.01, 0, 0}},
        {"/FontMatrix [(x) 0 0 0.5 0 0]", {0.001, 0, 0, 0.5, 0, 0}},
        {"/FontMatrix [1 2 3 4 5 /y]", {1, 2, 3, 4, 5, 0}},
        {"/FontMatrix 2 0 R", fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        auto loaded = load_type3({object(std::string("<< ") + c.entry + " >>"), object("[1 0 0 1 0 0]")});
        EXPECT_EQ(loaded.font.font.font_matrix, c.matrix);
    }
}

TEST(Type3Font, CharProcsAndGlyphNames) {
    auto loaded = load_type3({object("<< /BaseFont /T3 /CharProcs << /A 2 0 R /B 3 0 R /C << >> >> /Encoding << "
                                     "/Differences [65 /A 66 /B] >> /Resources 4 0 R /FirstChar 65 /LastChar 66 "
                                     "/Widths [1000 500] >>"),
                              object("<< >>"), object("<< >>"), object("<< >>")});
    const LoadedType3Font& font = loaded.font;
    // The procedures stay references: objects 2 and 3 are plain dictionaries, not streams, and are
    // accepted all the same.
    EXPECT_EQ(font.procedures.char_procs, (std::map<std::string, ObjRef>{{"A", {2, 0}}, {"B", {3, 0}}}));
    EXPECT_EQ(font.procedures.resources, (ObjRef{4, 0}));
    EXPECT_EQ(font.font.glyph_names, (std::map<std::uint8_t, std::string>{{65, "A"}, {66, "B"}}));
    EXPECT_EQ(font.font.base_font, "T3");
    EXPECT_EQ(font.font.widths, (font::SimpleWidths{65, {1000, 500}}));
    // The encoding is used as it stands: no default for the program's own.
    EXPECT_TRUE(std::holds_alternative<font::EncodingTable>(font.font.encoding.value));
    // Entry C is left out of the count, and no message about an applied encoding is sent, unlike
    // for simple fonts.
    EXPECT_EQ(loaded.messages,
              (std::vector<LoaderMessage>{
                  warning(PdfWarningKind::FontError, "/CharProcs entry 'C' is not an indirect reference, skipping"),
                  info("loaded Type3 /CharProcs (2 glyphs, 2 glyph names)")}));

    auto plain = load_type3({object("<< /Encoding 2 0 R /Resources << >> >>"),
                             object("<< /Differences [65 /A] >>")});
    // A referenced encoding names the glyphs as one written in place does.
    EXPECT_EQ(plain.font.font.glyph_names, (std::map<std::uint8_t, std::string>{{65, "A"}}));
    EXPECT_TRUE(std::holds_alternative<font::EncodingTable>(plain.font.font.encoding.value));
    // Resources written in place are not kept, since this field holds only a reference.
    EXPECT_FALSE(plain.font.procedures.resources);
    // Without /CharProcs there is not even a loaded message.
    EXPECT_TRUE(plain.messages.empty());

    auto builtin = load_type3({object("<< >>")});
    EXPECT_EQ(builtin.font.font.encoding,
              (font::SimpleEncoding{font::NamedEncoding{font::BuiltinEncoding::UnknownEncoding}}));
}

TEST(Type3Font, CharProcsOfTheWrongShape) {
    struct Case {
        const char* entry;
        std::vector<LoaderMessage> messages;
    };
    // A value of the wrong type or a missing object gives one warning, and no loaded message
    // follows. In the last case /a points back to the dictionary that holds it, which does no harm
    // because the loader does not open the procedures.
    const Case cases[] = {
        {"/CharProcs [2 0 R]",
         {warning(PdfWarningKind::FontError, "unexpected type for /CharProcs (expected dictionary)")}},
        {"/CharProcs 9 0 R",
         {warning(PdfWarningKind::FontError,
                  "failed to resolve /CharProcs: invalid structure: object 9 not found in xref table")}},
        {"/CharProcs 2 0 R", {info("loaded Type3 /CharProcs (1 glyphs, 0 glyph names)")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        auto loaded = load_type3({object(std::string("<< ") + c.entry + " >>"), object("<< /a 2 0 R >>")});
        EXPECT_EQ(loaded.messages, c.messages);
    }
}

TEST(Type3Font, AThousandGlyphProceduresAtMost) {
    // 1,005 names: 1,000 "g000".."g999", and five that sort before them.
    std::string procs;
    for (int i = 0; i < 1000; ++i) {
        // Pads to three digits, 7 giving 1007 and then "007", so that the names sort in number
        // order.
        std::string digits = std::to_string(1000 + i).substr(1);
        procs += "/g" + digits + " 2 0 R ";
    }
    // These five sort before g000 and so push out the last five of the 1,005 names, g995 to g999.
    procs += "/Z 2 0 R /a 2 0 R /g 2 0 R /g00 2 0 R /A 2 0 R ";
    auto loaded = load_type3({object("<< /CharProcs << " + procs + ">> >>"), object("<< >>")});
    const auto& kept = loaded.font.procedures.char_procs;
    ASSERT_EQ(kept.size(), limits::max_char_procs);
    // Upper case before lower case, a name before the longer names it begins.
    for (const char* name : {"A", "Z", "a", "g", "g00", "g000", "g994"})
        EXPECT_TRUE(kept.contains(name)) << name;
    for (const char* name : {"g995", "g999"})
        EXPECT_FALSE(kept.contains(name)) << name;
    // The first message gives the count before the cut, the second the count after it.
    EXPECT_EQ(loaded.messages,
              (std::vector<LoaderMessage>{
                  warning(PdfWarningKind::FontError, "/CharProcs dictionary has 1005 entries, truncating to 1000"),
                  info("loaded Type3 /CharProcs (1000 glyphs, 0 glyph names)")}));
}

}  // namespace type3_font_test
}  // namespace zarn::pdf
