/*
 * Builds small PDF files in memory, loads object 1 of each as a simple font, and compares the
 * resulting font and the messages sent with expected values. Most tests are a table of cases and
 * one loop that hands each case to load_simple. The loop also adds the objects the cases refer to,
 * numbered by their place in its list, so a reference such as 3 0 R in a table holds only while
 * that list keeps its order. Object 9 does not exist in these files and stands for a reference
 * that cannot be resolved.
 */
#include "pdf/src/font/loader/simple_font.h"

#include "font/src/font_glyph_names.h"
#include "pdf/src/font/loader/font_encoding.h"
#include "pdf/src/resolve/typed_lookups.h"
#include "pdf/tests/font/loader_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace simple_font_test {

using font::BuiltinEncoding;
using testing::info;
using testing::loader_messages;
using testing::LoaderMessage;
using testing::object;
using testing::resolver_with;
using testing::stream;
using testing::warning;

struct LoadedSimple {
    font::SimpleFont font;
    std::vector<LoaderMessage> messages;
    // The sink's records in full: LoaderMessage leaves out the offset, which the ToUnicode test
    // needs.
    std::vector<PdfWarning> records;
};

// Loads object 1 of the parts as a simple font of `kind`.
LoadedSimple load_simple(const std::vector<testing::Part>& parts,
                         font::SimpleFontKind kind = font::SimpleFontKind::Type1) {
    auto [resolver, sink] = resolver_with(parts);
    auto dict = resolve_dict(resolver, ObjRef{1, 0});
    EXPECT_TRUE(dict.ok());
    // Drops whatever opening the file and resolving the dictionary sent, so that tests can compare
    // the whole message list with what load_simple_font alone sends.
    sink->records.clear();
    auto loaded = load_simple_font(resolver, dict.value(), kind);
    EXPECT_TRUE(loaded.ok()) << loaded.error().text();
    // An EXPECT does not end the function, so a failed load returns a default font here instead of
    // taking the value of an error; the test is already marked as failed.
    return {loaded.ok() ? std::move(loaded).value() : font::SimpleFont{}, loader_messages(*sink), sink->records};
}

// The expected value for a font that keeps a built-in encoding, to be compared as a whole with the
// loaded one.
font::SimpleEncoding named(BuiltinEncoding kind) { return {font::NamedEncoding{kind}}; }

TEST(SimpleFont, DefaultAndNamedEncodings) {
    struct Case {
        const char* name;
        std::string font;
        font::SimpleFontKind kind;
        font::SimpleEncoding encoding;
        std::string info;
    };
    using Kind = font::SimpleFontKind;
    // A missing, unknown or wrongly typed /Encoding falls back by font kind: WinAnsi for TrueType,
    // Standard for Type1 and MMType1. A known name is kept whatever the kind, as MacExpert is for
    // TrueType. The message drops the word Encoding from the name and says (unnamed) when there is
    // no /BaseFont.
    const Case cases[] = {
        {"TrueType without encoding", "<< /BaseFont /Arial >>", Kind::TrueType, named(BuiltinEncoding::WinAnsiEncoding),
         "applied WinAnsi encoding for Arial"},
        {"Type1 without encoding", "<< /BaseFont /Foo >>", Kind::Type1, named(BuiltinEncoding::StandardEncoding),
         "applied Standard encoding for Foo"},
        {"MMType1 with an unknown name", "<< /Encoding /Custom >>", Kind::MMType1,
         named(BuiltinEncoding::StandardEncoding), "applied Standard encoding for (unnamed)"},
        {"TrueType with an encoding of another type", "<< /Encoding 5 >>", Kind::TrueType,
         named(BuiltinEncoding::WinAnsiEncoding), "applied WinAnsi encoding for (unnamed)"},
        {"MacExpert stays", "<< /Encoding /MacExpertEncoding >>", Kind::TrueType,
         named(BuiltinEncoding::MacExpertEncoding), "applied MacExpert encoding for (unnamed)"},
        {"indirect name", "<< /Encoding 2 0 R >>", Kind::Type1, named(BuiltinEncoding::MacRomanEncoding),
         "applied MacRoman encoding for (unnamed)"},
        {"indirect stream is the program's own", "<< /Encoding 3 0 R >>", Kind::TrueType,
         named(BuiltinEncoding::WinAnsiEncoding), "applied WinAnsi encoding for (unnamed)"},
        {"encoding dictionary without differences", "<< /Encoding << /BaseEncoding /WinAnsiEncoding >> >>",
         Kind::Type1, named(BuiltinEncoding::WinAnsiEncoding), "applied WinAnsi encoding for (unnamed)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Object 2 serves the indirect name and object 3 the indirect stream; the other cases
        // carry them unused.
        auto loaded = load_simple({object(c.font), object("/MacRomanEncoding"), stream("x")}, c.kind);
        EXPECT_EQ(loaded.font.encoding, c.encoding);
        EXPECT_EQ(loaded.font.kind, c.kind);
        // Comparing the whole list also proves that the fallbacks send no warning of their own.
        EXPECT_EQ(loaded.messages, std::vector<LoaderMessage>{info(c.info)});
    }
}

TEST(SimpleFont, Differences) {
    struct Case {
        const char* name;
        std::string encoding;
        // Codes to look up and the character each must give; nullopt means that the code has none.
        std::vector<std::pair<std::uint8_t, std::optional<char32_t>>> codes;
        // The pairs as read, in array order. Repeated codes stay, and so do names that give no
        // character.
        std::vector<font::CodeGlyphName> differences;
        // Whether the encoding became a table. It stays a named encoding when no difference
        // supplied a character, as with /unknownglyphname.
        bool table;
    };
    // A number starts a run and each name takes the next code. In [254 /a /b /c 10 /d], a gets 254
    // and b 255; c would get 256 and is dropped, not wrapped round to 0, and the run starts again
    // at 10. In [300 /a 65.0 /b] neither number starts a usable run, so 65 keeps its A. Codes 0x27
    // and 0xA4 in the first case tell Standard from WinAnsi, which has an apostrophe and a
    // currency sign there.
    const Case cases[] = {
        {"laid over Standard", "<< /Differences [32 /space /exclam] >>",
         {{32, U' '}, {33, U'!'}, {0x27, U'\u2019'}, {0xA4, U'\u2044'}},
         {{32, "space"}, {33, "exclam"}},
         true},
        {"unknown glyph name keeps the base character", "<< /BaseEncoding /WinAnsiEncoding /Differences "
                                                        "[65 /unknownglyphname] >>",
         {{65, U'A'}},
         {{65, "unknownglyphname"}},
         false},
        {"run past 255", "<< /Differences [254 /a /b /c 10 /d] >>",
         {{254, U'a'}, {255, U'b'}, {10, U'd'}, {0, std::nullopt}},
         {{254, "a"}, {255, "b"}, {10, "d"}},
         true},
        {"out of range and real codes", "<< /Differences [300 /a 65.0 /b] >>", {{65, U'A'}}, {}, false},
        {"name before any code, then a later pair wins", "<< /Differences [/x 66 /C 66 /D] >>",
         {{66, U'D'}},
         {{66, "C"}, {66, "D"}},
         true},
        {"glyph name read after a plus sign", "<< /Differences [66 /x+C] >>", {{66, U'C'}}, {{66, "x+C"}}, true},
        {"base of the program's own encoding", "<< /BaseEncoding /Other /Differences [66 /C] >>",
         {{66, U'C'}, {65, std::nullopt}},
         {{66, "C"}},
         true},
        {"indirect encoding dictionary", "2 0 R", {{97, U'\u00E9'}}, {{97, "eacute"}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Object 2 is the dictionary that the last case reaches by reference.
        auto loaded = load_simple({object("<< /Encoding " + c.encoding + " >>"),
                                   object("<< /Differences [97 /eacute] >>")});
        for (const auto& [code, expected] : c.codes)
            EXPECT_EQ(font::simple_encoding_char(loaded.font.encoding, code), expected) << int(code);
        // Checked apart from the characters: /x+C must keep its full name here although its
        // character is read from the C alone.
        EXPECT_EQ(loaded.font.differences, c.differences);
        EXPECT_EQ(std::holds_alternative<font::EncodingTable>(loaded.font.encoding.value), c.table);
        if (c.table) {
            // Custom is what the message calls an encoding held as a table, whatever base lies
            // under it.
            EXPECT_EQ(loaded.messages.back().message, "applied Custom encoding for (unnamed)");
        }
    }
}

TEST(SimpleFont, Widths) {
    struct Case {
        const char* name;
        std::string entries;
        std::optional<font::SimpleWidths> widths;
    };
    // The array is not cut to /LastChar: five entries stay for codes 32 to 34. An entry that is
    // not a number becomes 0 instead of being removed, or the later widths would slide down a
    // code: (x) is at 34, so 500 stays at 35. The codes must be integers, not negative, in order
    // and not too many; otherwise there are no widths at all, rather than a repaired range.
    const Case cases[] = {
        {"all entries kept", "/FirstChar 32 /LastChar 34 /Widths [250 333.5 (x) 500 600]",
         font::SimpleWidths{32, {250, 333.5, 0, 500, 600}}},
        {"indirect array", "/FirstChar 0 /LastChar 0 /Widths 2 0 R", font::SimpleWidths{0, {278, 0}}},
        {"last below first", "/FirstChar 32 /LastChar 31 /Widths [1]", std::nullopt},
        {"too many codes", "/FirstChar 0 /LastChar 2000000 /Widths [1]", std::nullopt},
        {"negative first", "/FirstChar -1 /LastChar 3 /Widths [1]", std::nullopt},
        {"real first", "/FirstChar 1.0 /LastChar 3 /Widths [1]", std::nullopt},
        {"widths not an array", "/FirstChar 1 /LastChar 3 /Widths 3 0 R", std::nullopt},
        {"widths missing", "/FirstChar 1 /LastChar 3 /Widths 9 0 R", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Object 2 is the indirect array, whose name entry turns into 0. Object 3 resolves, but to
        // an integer, unlike object 9, which does not resolve.
        auto loaded = load_simple({object("<< " + c.entries + " >>"), object("[278 /x]"), object("7")});
        EXPECT_EQ(loaded.font.widths, c.widths);
    }
}

TEST(SimpleFont, BaseFontThroughReferences) {
    struct Case {
        const char* name;
        std::string entry;
        std::optional<std::string> base_font;
    };
    // Only a name counts, direct or by reference; a string is refused in both forms. In /Caf#E9
    // the escape stands for the single byte 0xE9, which is not valid UTF-8 by itself and so
    // becomes U+FFFD.
    const Case cases[] = {
        {"direct", "/BaseFont /Caf#E9", "Caf\uFFFD"},
        {"indirect name", "/BaseFont 2 0 R", "Indirect"},
        {"indirect string", "/BaseFont 3 0 R", std::nullopt},
        {"missing object", "/BaseFont 9 0 R", std::nullopt},
        {"string", "/BaseFont (Times)", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto loaded = load_simple({object("<< " + c.entry + " >>"), object("/Indirect"), object("(Times)")});
        EXPECT_EQ(loaded.font.base_font, c.base_font);
    }
}

TEST(SimpleFont, ToUnicode) {
    // Three codes are mapped but the message below counts 2 mappings, since the range from 61 to
    // 62 counts once.
    const std::string program = "1 beginbfchar <41> <0042> endbfchar 1 beginbfrange <61> <62> <0063> endbfrange";
    auto loaded = load_simple({object("<< /BaseFont /F /ToUnicode 2 0 R >>"), stream(program)});
    ASSERT_TRUE(loaded.font.to_unicode);
    // The lookup takes the bytes of the shown text: "a" is 0x61, the start of the range, and so
    // reads as U+0063.
    EXPECT_EQ(font::tounicode_lookup(*loaded.font.to_unicode, "a"), "c");
    // On success the map is reported after the encoding. A failure is reported before it, as the
    // cases below expect, so the order of the two messages depends on the outcome.
    EXPECT_EQ(loaded.messages, (std::vector<LoaderMessage>{info("applied Standard encoding for F"),
                                                          info("resolved ToUnicode CMap (2 mappings) for F")}));

    struct Case {
        const char* name;
        std::vector<testing::Part> parts;
        std::vector<LoaderMessage> messages;
    };
    // Only a reference that fails to give a stream causes a warning. A map without mappings and a
    // dictionary written in place are both passed over in silence, and the font ends up without a
    // map in each case.
    const Case cases[] = {
        {"missing object",
         {object("<< /ToUnicode 9 0 R >>")},
         {warning(PdfWarningKind::DecodeError, "failed to resolve /ToUnicode stream (obj 9 0 R): invalid structure: "
                                               "object 9 not found in xref table")}},
        {"not a stream",
         {object("<< /ToUnicode 2 0 R >>"), object("<< >>")},
         {warning(PdfWarningKind::DecodeError, "failed to resolve /ToUnicode stream (obj 2 0 R): invalid structure: "
                                               "expected stream, got dictionary\n  while resolving 2 0 R as stream")}},
        {"maps nothing", {object("<< /ToUnicode 2 0 R >>"), stream("begincmap endcmap")}, {}},
        {"direct stream dictionary is ignored", {object("<< /ToUnicode << /Length 0 >> >>")}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto failed = load_simple(c.parts);
        EXPECT_FALSE(failed.font.to_unicode);
        std::vector<LoaderMessage> expected = c.messages;
        // The font still loads and gets its default encoding, whose message comes after the
        // warning.
        expected.push_back(info("applied Standard encoding for (unnamed)"));
        EXPECT_EQ(failed.messages, expected);
    }

    // A stream whose data cannot be decoded: the warning points at the data.
    auto undecodable = load_simple({object("<< /ToUnicode 2 0 R >>"), stream("garbage", "/Filter /FlateDecode")});
    EXPECT_FALSE(undecodable.font.to_unicode);
    ASSERT_FALSE(undecodable.records.empty());
    // Searched for by its prefix, because the list may hold other records and the text after the
    // prefix is not fixed here.
    const PdfWarning* decode = nullptr;
    for (const auto& record : undecodable.records)
        if (record.message.starts_with("failed to decode /ToUnicode stream: "))
            decode = &record;
    // Ends the test when nothing matched, before the pointer is read.
    ASSERT_NE(decode, nullptr);
    EXPECT_EQ(decode->kind, PdfWarningKind::DecodeError);
    // Only the presence of an offset is checked, so changes to the layout of the test file do not
    // matter.
    EXPECT_TRUE(decode->offset);
}

// Subset fonts number their glyphs as they are used: the space is the code
// the ToUnicode map gives a lone space, when it does not give one to 32.
TEST(SimpleFont, SpaceCodeFromTheToUnicodeMap) {
    struct Case {
        const char* name;
        std::string map;
        std::uint8_t code;
    };
    // Code 32 is given up only when the map does not read it as a space and another code does.
    // With both 05 and 20 mapped to U+0020 the answer is 32, not the lower code 5. In the last
    // case 32 has no entry either, but no code replaces it, so 32 stays.
    const Case cases[] = {
        {"code 32 left out", "2 beginbfchar <07> <0020> <08> <0041> endbfchar", 7},
        {"code 32 is a letter", "2 beginbfchar <05> <0020> <20> <0061> endbfchar", 5},
        {"code 32 is the space", "2 beginbfchar <05> <0020> <20> <0020> endbfchar", 32},
        {"no code reads as a space", "1 beginbfchar <41> <0042> endbfchar", 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto loaded = load_simple({object("<< /BaseFont /F /ToUnicode 2 0 R >>"), stream(c.map)});
        EXPECT_EQ(loaded.font.space_code, c.code);
    }
    // Without a map there is nothing to search, and the space is 32.
    EXPECT_EQ(load_simple({object("<< /BaseFont /F >>")}).font.space_code, 32);
}

TEST(SimpleFont, MathEncodingUnderTheEncoding) {
    const std::string differences = "<< /Differences [11 /B] >>";
    // The subset prefix before the plus sign must not hide the math font's name from the loader,
    // though the messages repeat the name with its prefix.
    auto cmmi = load_simple({object("<< /BaseFont /ABCDEF+CMMI10 /Encoding " + differences + " >>")});
    ASSERT_TRUE(std::holds_alternative<font::EncodingTable>(cmmi.font.encoding.value));
    // This lookup and the next two each reach a different layer: first the differences, then the
    // math table, then the base encoding.
    EXPECT_EQ(font::simple_encoding_char(cmmi.font.encoding, 11), U'B');       // the table wins
    EXPECT_EQ(font::simple_encoding_char(cmmi.font.encoding, 12), U'\u03B2');  // beta from the math table
    EXPECT_EQ(font::simple_encoding_char(cmmi.font.encoding, 200), U'\u00A8');  // Standard, under Differences
    EXPECT_EQ(cmmi.messages, (std::vector<LoaderMessage>{info("applied CM math encoding table for ABCDEF+CMMI10"),
                                                        info("applied Custom encoding for ABCDEF+CMMI10")}));

    // A named encoding gives the codes from 128 up (a math font re-encoded
    // under WinAnsiEncoding keeps its multiplication sign at 215), the table
    // the codes below; a ToUnicode map turns the table off.
    auto named_base = load_simple({object("<< /BaseFont /CMSY10 /Encoding /WinAnsiEncoding >>")});
    EXPECT_EQ(font::simple_encoding_char(named_base.font.encoding, 0xD7), U'\u00D7');
    EXPECT_EQ(font::simple_encoding_char(named_base.font.encoding, 0x81), std::nullopt);  // none in WinAnsi either
    EXPECT_EQ(font::simple_encoding_char(named_base.font.encoding, 0x38), U'\u2200');  // not the digit 8
    auto with_map = load_simple(
        {object("<< /BaseFont /CMMI10 /ToUnicode 2 0 R >>"), stream("1 beginbfchar <41> <0042> endbfchar")});
    // The map covers only code 0x41, yet its presence alone is enough: the whole encoding is plain
    // Standard, with no math characters for the other codes.
    EXPECT_EQ(with_map.font.encoding, named(BuiltinEncoding::StandardEncoding));
}

// A Type 1 program's own encoding array gives the characters of a font
// without /Encoding (TeX's text fonts), under a ToUnicode map for the codes
// the map leaves out; an /Encoding, a math table or a program of another
// kind leaves it aside.
// The glyph names the renderer draws by still come from the program
// whenever its encoding underlies the codes, ToUnicode map or not.
TEST(SimpleFont, TheProgramsOwnEncoding) {
    // The array is first filled with /.notdef, then three codes are named. The text ends at eexec,
    // so the encoding has to be read from the clear part of the program, without any glyph data.
    const std::string program = "/FontName /CMR10 def /Encoding 256 array 0 1 255 {1 index exch /.notdef put} for "
                                "dup 92 /quotedblleft put dup 123 /endash put dup 12 /fi put readonly def "
                                "currentfile eexec";
    struct Case {
        const char* name;
        std::string font;
        std::string descriptor;
        // Code 92 tells the sources apart: a backslash in Standard and WinAnsi, a left double
        // quotation mark in the program, and an intersection sign in the math table.
        char32_t at_92;
        // Whether the message about the program's own encoding is sent, which is not the same as
        // whether that encoding is used: the ToUnicode case uses it without the message.
        bool applied;
        // The glyph name to draw code 92 by. In the math case it differs from the character: the
        // text is U+2229 from the table, while the name is still the program's quotedblleft.
        std::string glyph_92;
    };
    const Case cases[] = {
        {"no /Encoding", "<< /BaseFont /CMR10 /FontDescriptor 2 0 R >>", "<< /FontFile 3 0 R >>", U'\u201C', true,
         "quotedblleft"},
        {"an unknown encoding name", "<< /BaseFont /CMR10 /Encoding /TeXText /FontDescriptor 2 0 R >>",
         "<< /FontFile 3 0 R >>", U'\u201C', true, "quotedblleft"},
        {"a standard /Encoding", "<< /BaseFont /CMR10 /Encoding /WinAnsiEncoding /FontDescriptor 2 0 R >>",
         "<< /FontFile 3 0 R >>", U'\\', false, "backslash"},
        // The map comes first; the program's encoding serves the codes it
        // leaves out, without the message.
        {"a ToUnicode map", "<< /BaseFont /CMR10 /ToUnicode 4 0 R /FontDescriptor 2 0 R >>", "<< /FontFile 3 0 R >>",
         U'\u201C', false, "quotedblleft"},
        {"a math font", "<< /BaseFont /CMSY10 /FontDescriptor 2 0 R >>", "<< /FontFile 3 0 R >>", U'\u2229',
         false, "quotedblleft"},
        {"a compact font program", "<< /BaseFont /CMR10 /FontDescriptor 2 0 R >>", "<< /FontFile3 3 0 R >>",
         U'\\', false, "backslash"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets the same program bytes as object 3, so the descriptor's key alone decides
        // whether its encoding is read: under /FontFile3 it is not. Object 4 is the map, which
        // leaves code 92 out.
        auto loaded = load_simple({object(c.font), object(c.descriptor), stream(program),
                                   stream("1 beginbfchar <41> <0042> endbfchar")});
        EXPECT_EQ(font::simple_encoding_char(loaded.font.encoding, 92), c.at_92);
        if (c.applied) {
            // Codes 123 and 12 show that the whole array was taken over, not just code 92.
            EXPECT_EQ(font::simple_encoding_char(loaded.font.encoding, 123), U'\u2013');
            EXPECT_EQ(font::simple_encoding_char(loaded.font.encoding, 12), U'\uFB01');
            EXPECT_EQ(font::simple_encoding_char(loaded.font.encoding, 65), U'A');  // unnamed: StandardEncoding
        }
        const LoaderMessage applied = info("applied the font program's own encoding for CMR10");
        // The list is searched, not compared, because the other messages differ from case to case.
        EXPECT_EQ(std::find(loaded.messages.begin(), loaded.messages.end(), applied) != loaded.messages.end(),
                  c.applied);
        std::optional<std::string> glyph_92;
        // A font without a name list gives an empty one here, so glyph_92 stays unset and the
        // comparison fails. If several pairs carry code 92, the last one counts.
        for (const auto& pair : font::simple_font_glyph_names(font::PdfFont{loaded.font}).value_or(
                 std::vector<font::CodeGlyphName>{}))
            if (pair.code == 92)
                glyph_92 = pair.name;
        EXPECT_EQ(glyph_92, c.glyph_92);
    }
}

// Old TeX re-encodings move a math font's codes 0 to 32 up to 128 and
// beyond, which the math table leaves empty: the program's own encoding
// fills those, and the table keeps the codes it has.
TEST(SimpleFont, MathFontCodesPastTheTableFromTheProgram) {
    // Code 0 is named /bullet on purpose, to clash with the minus that the math table has there.
    // Codes 128 and 143 have no entry in the table, so only the program can supply them.
    const std::string program = "/FontName /CMSY10 def /Encoding 256 array 0 1 255 {1 index exch /.notdef put} for "
                                "dup 128 /minus put dup 143 /bullet put dup 0 /bullet put readonly def "
                                "currentfile eexec";
    auto loaded = load_simple({object("<< /BaseFont /JEFYPA+CMSY10 /FontDescriptor 2 0 R >>"),
                               object("<< /FontFile 3 0 R >>"), stream(program)});
    EXPECT_EQ(font::simple_encoding_char(loaded.font.encoding, 128), U'\u2212');
    EXPECT_EQ(font::simple_encoding_char(loaded.font.encoding, 143), U'\u2022');
    EXPECT_EQ(font::simple_encoding_char(loaded.font.encoding, 0), U'\u2212');  // the table's minus stays
    // Neither the table nor the program names 200, and Standard does not step in; with
    // /Differences and no program, the same code gave U+00A8 in the test of the math encoding
    // above.
    EXPECT_EQ(font::simple_encoding_char(loaded.font.encoding, 200), std::nullopt);
}

TEST(SimpleFont, EmbeddedProgram) {
    struct Case {
        const char* name;
        std::string descriptor;
        std::optional<std::string> program;
        font::ProgramKind kind;
        bool no_program_info;
    };
    // /FontFile2 is tried first, wherever it stands in the dictionary. An empty stream does not
    // end the search: the first case goes on to /FontFile and must report that kind. In the last
    // case object 9 is missing and 2 0 R is the descriptor itself, a dictionary and not a stream,
    // so no program is left.
    const Case cases[] = {
        {"empty FontFile2, good FontFile", "<< /FontFile2 3 0 R /FontFile 4 0 R >>", "type1", font::ProgramKind::FontFile,
         false},
        {"FontFile2 first", "<< /FontFile 4 0 R /FontFile3 5 0 R /FontFile2 6 0 R >>", "ttf",
         font::ProgramKind::FontFile2, false},
        {"direct stream entries are not followed", "<< /FontFile3 (cff) >>", std::nullopt, font::ProgramKind::None,
         true},
        {"unresolvable entries", "<< /FontFile2 9 0 R /FontFile3 2 0 R >>", std::nullopt, font::ProgramKind::None,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Objects 3 to 6 hold different text, so that the bytes found tell which entry was
        // followed.
        auto loaded = load_simple({object("<< /FontDescriptor 2 0 R >>"), object(c.descriptor), stream(""),
                                   stream("type1"), stream("cff"), stream("ttf")});
        std::optional<std::string> program;
        if (loaded.font.program)
            program = std::string(loaded.font.program->begin(), loaded.font.program->end());
        EXPECT_EQ(program, c.program);
        EXPECT_EQ(loaded.font.program_kind, c.kind);
        const LoaderMessage no_program =
            info("font descriptor present but no embedded font program (FontFile/FontFile2/FontFile3)");
        // The note about a missing program comes after the encoding message, so looking at the
        // last message is enough.
        EXPECT_EQ(loaded.messages.back() == no_program, c.no_program_info);
    }
    // No descriptor, or one that does not resolve: no program and no message.
    for (const std::string descriptor : {"", "/FontDescriptor 9 0 R", "/FontDescriptor 7"}) {
        // The one message is that of the default encoding. The number 7 resolves but is no
        // dictionary, and is treated like a missing descriptor.
        auto loaded = load_simple({object("<< " + descriptor + " >>")});
        EXPECT_FALSE(loaded.font.program);
        EXPECT_EQ(loaded.messages.size(), 1u);
    }
}

TEST(ParseDifferences, RunsOfNames) {
    // Here b would fall on 256 and is dropped, and -1 leaves c without a code. The string after 0
    // is skipped without using up a code, so d still gets 0.
    std::vector<PdfObject> items{PdfInteger{255}, PdfName{"a"}, PdfName{"b"}, PdfInteger{-1}, PdfName{"c"},
                                 PdfInteger{0},   PdfString{"s"}, PdfName{"d"}};
    EXPECT_EQ(parse_differences(items), (std::vector<font::CodeGlyphName>{{255, "a"}, {0, "d"}}));
}

}  // namespace simple_font_test
}  // namespace zarn::pdf
