/*
 * Checks type1_program_encoding on Type 1 programs held in memory, from a TeX header to an empty
 * input. encoding_of hands the bytes of a string to the parser, and a table of cases compares the
 * result with the expected pairs of code and name. Pairs keep the order of their puts, and a
 * program without a usable array must give nullopt, not an empty list.
 */
#include "font/src/type1_encoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::font {
namespace type1_encoding_test {

std::optional<std::vector<CodeGlyphName>> encoding_of(const std::string& program) {
    return type1_program_encoding({reinterpret_cast<const std::uint8_t*>(program.data()), program.size()});
}

const std::string tex_header =
    "%!PS-AdobeFont-1.0: CMR10 003.002\n"
    "%%Notice: Copyright \xA9 1997 American Mathematical Society\n"  // Latin-1, not UTF-8
    "/FontName /CMR10 def\n"
    "/Encoding 256 array\n"
    "0 1 255 {1 index exch /.notdef put} for\n"
    "dup 12 /fi put\n"
    "dup 92 /quotedblleft put\n"
    "dup 123 /endash put\n"
    "readonly def\n"
    "currentdict end\n"
    "currentfile eexec\n";

TEST(Type1ProgramEncoding, ReadsTheArrayOfTheClearText) {
    struct Case {
        const char* name;
        std::string program;
        std::optional<std::vector<CodeGlyphName>> expected;
    };
    // The .notdef fill loop in the header adds no pairs; the three dup lines do.
    const std::vector<CodeGlyphName> tex_pairs = {{12, "fi"}, {92, "quotedblleft"}, {123, "endash"}};
    // A PFB's first segment: marker, type 1, little-endian length.
    std::string pfb = std::string("\x80\x01", 2);
    const std::uint32_t length = std::uint32_t(tex_header.size());
    // Four bytes, lowest first: a size of 300 (0x12C) would be written as 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        pfb += char((length >> shift) & 0xFF);
    // The length is passed because the literal holds zero bytes: a 6-byte segment header and 12
    // bytes of text make 18.
    pfb += tex_header + std::string("\x80\x02\x04\x00\x00\x00" "dup 1 /A put", 18);

    // Code 300 is dropped, not wrapped to 44, and both puts for code 7 are kept.
    const Case cases[] = {
        {"TeX's array after a notice in Latin-1", tex_header + "\xE9\x11 dup 65 /Z put", tex_pairs},
        {"a PFB's first segment only", pfb, tex_pairs},
        {"StandardEncoding", "/FontName /X def /Encoding StandardEncoding def currentfile eexec", std::nullopt},
        {"no encoding", "/FontName /X def currentfile eexec dup 1 /A put", std::nullopt},
        {"an array of no puts", "/Encoding 256 array 0 1 255 {1 index exch /.notdef put} for readonly def",
         std::nullopt},
        {"a longer name is no /Encoding", "/EncodingVector [/a] def /Encoding 256 array dup 66 /B put def",
         std::vector<CodeGlyphName>{{66, "B"}}},
        {"comments, codes out of range and a later put",
         "/Encoding 256 array % dup 1 /one put\n dup 300 /big put dup 7 /seven put dup 7 /eight put def",
         std::vector<CodeGlyphName>{{7, "seven"}, {7, "eight"}}},
        {"nothing", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encoding_of(c.program), c.expected);
    }
}

}  // namespace type1_encoding_test
}  // namespace zarn::font
