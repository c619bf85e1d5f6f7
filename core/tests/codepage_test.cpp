/*
 * Checks the decoding of bytes in a given code page to UTF-8, together with the flag that tells
 * whether something had to be replaced. Tables of cases, grouped by the kind of page, go through
 * one helper that compares both the text and the flag. Expected text is spelled out as UTF-8
 * bytes, with U+FFFD wherever the input is broken or undefined. Further tests cover ASCII in the
 * pages that share it, long input, decoding on several threads, and the lookup of a page by its
 * Windows number.
 */
#include "core/src/codepage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zarn::core {
namespace codepage_test {

using namespace std::string_view_literals;

// Where `char` is signed, a byte such as 0xE9 is negative in the text; the conversion to `uint8_t`
// brings it back to 0xE9.
std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// The replacement character U+FFFD in UTF-8.
#define ZARN_TEST_FFFD "\xEF\xBF\xBD"

// Both texts are views, so a string they are made from must outlive the case. A literal with a
// zero byte inside needs the `sv` suffix, because a plain literal would end at the first zero.
struct DecodeCase {
    CodePage page;
    std::string_view bytes;
    std::string_view text;
    bool had_errors;
};

void expect_decodes(const DecodeCase& c) {
    DecodedText decoded = decode_code_page(bytes_of(c.bytes), c.page);
    EXPECT_EQ(decoded.text, c.text);
    EXPECT_EQ(decoded.had_errors, c.had_errors);
}

// The number of marks depends on how far the bytes could still have begun a valid character. 0xE2
// 0x82 is a valid beginning, so the pair gives one mark; 0xE0 cannot be followed by 0x80, so 0xE0
// 0x80 0xAF gives three.
TEST(DecodeCodePage, Utf8KeepsWellFormedTextAndReplacesEachMaximalSubpart) {
    const DecodeCase cases[] = {
        {CodePage::Utf8, "", "", false},
        {CodePage::Utf8, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
         false},
        // A byte-order mark is an ordinary character here.
        {CodePage::Utf8, "\xEF\xBB\xBF" "A", "\xEF\xBB\xBF" "A", false},
        {CodePage::Utf8, "a\xFFz", "a" ZARN_TEST_FFFD "z", true},
        {CodePage::Utf8, "\x80\xBF", ZARN_TEST_FFFD ZARN_TEST_FFFD, true},
        // Overlong forms.
        {CodePage::Utf8, "\xC0\xAF", ZARN_TEST_FFFD ZARN_TEST_FFFD, true},
        {CodePage::Utf8, "\xE0\x80\xAF", ZARN_TEST_FFFD ZARN_TEST_FFFD ZARN_TEST_FFFD, true},
        // A surrogate and a value above U+10FFFF.
        {CodePage::Utf8, "\xED\xA0\x80", ZARN_TEST_FFFD ZARN_TEST_FFFD ZARN_TEST_FFFD, true},
        {CodePage::Utf8, "\xF4\x90\x80\x80", ZARN_TEST_FFFD ZARN_TEST_FFFD ZARN_TEST_FFFD ZARN_TEST_FFFD, true},
        // A truncated character is one replacement, and what follows survives.
        {CodePage::Utf8, "\xE2\x82" "A", ZARN_TEST_FFFD "A", true},
        {CodePage::Utf8, "\xF0\x9F\x98" "\xC3\xA9", ZARN_TEST_FFFD "\xC3\xA9", true},
        {CodePage::Utf8, "ok\xE2\x82", "ok" ZARN_TEST_FFFD, true},
    };
    for (const auto& c : cases) {
        // Prints the input with its unprintable bytes escaped, so a failure names its case in
        // readable form.
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        expect_decodes(c);
    }
}

// A pair joins into one character: 0xD83D 0xDE00 is 0x10000 + (0x3D << 10) + 0x200 = U+1F600, four
// bytes in UTF-8. After a high surrogate with no low one, decoding resumes at the very next unit,
// so in 0xD83D 0xD83D 0xDE00 the first is replaced and the other two still pair up.
TEST(DecodeCodePage, Utf16PairsSurrogatesAndReplacesBrokenUnits) {
    const DecodeCase cases[] = {
        {CodePage::Utf16Le, "", "", false},
        {CodePage::Utf16Le, "A\0\xE9\0\xAC\x20"sv, "A\xC3\xA9\xE2\x82\xAC", false},
        {CodePage::Utf16Be, "\0A\0\xE9\x20\xAC"sv, "A\xC3\xA9\xE2\x82\xAC", false},
        {CodePage::Utf16Le, "\x3D\xD8\x00\xDE"sv, "\xF0\x9F\x98\x80", false},
        {CodePage::Utf16Be, "\xD8\x3D\xDE\x00"sv, "\xF0\x9F\x98\x80", false},
        // A mark is decoded as U+FEFF, not dropped.
        {CodePage::Utf16Le, "\xFF\xFE" "A\0"sv, "\xEF\xBB\xBF" "A", false},
        // Unpaired surrogates: high at the end, low alone, high before a non-low.
        {CodePage::Utf16Le, "\x3D\xD8", ZARN_TEST_FFFD, true},
        {CodePage::Utf16Le, "\x00\xDC" "A\0"sv, ZARN_TEST_FFFD "A", true},
        {CodePage::Utf16Be, "\xD8\x3D\0A"sv, ZARN_TEST_FFFD "A", true},
        {CodePage::Utf16Be, "\xD8\x3D\xD8\x3D\xDE\x00"sv, ZARN_TEST_FFFD "\xF0\x9F\x98\x80", true},
        // An odd last byte.
        {CodePage::Utf16Le, "A\0B"sv, "A" ZARN_TEST_FFFD, true},
        {CodePage::Utf16Be, "\x41", ZARN_TEST_FFFD, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        expect_decodes(c);
    }
}

// The same byte stands for different characters from page to page, so a mixed-up table shows: 0x80
// is the euro sign in Windows-1252 but U+00C4 in MacRoman. The MacRoman byte 0xF0 gives the
// private-use character U+F8FF, which counts as defined and raises no error.
TEST(DecodeCodePage, SingleBytePagesMapTheirHighHalf) {
    const DecodeCase cases[] = {
        {CodePage::Windows1252, "\x80 \x9F \xE9 \xA0", "\xE2\x82\xAC \xC5\xB8 \xC3\xA9 \xC2\xA0", false},
        {CodePage::Windows1252, "\x8A\x8C\x99", "\xC5\xA0\xC5\x92\xE2\x84\xA2", false},
        {CodePage::Windows874, "\xA1\x80", "\xE0\xB8\x81\xE2\x82\xAC", false},
        {CodePage::Windows1250, "\x8A\xB9", "\xC5\xA0\xC4\x85", false},
        {CodePage::Windows1251, "\xC0\xFF", "\xD0\x90\xD1\x8F", false},
        {CodePage::Windows1253, "\xC1\xF9", "\xCE\x91\xCF\x89", false},
        {CodePage::Windows1254, "\xD0\xFD", "\xC4\x9E\xC4\xB1", false},
        {CodePage::Windows1255, "\xE0\xFA", "\xD7\x90\xD7\xAA", false},
        {CodePage::Windows1256, "\xC7\x81", "\xD8\xA7\xD9\xBE", false},
        {CodePage::Windows1257, "\xC0\xE8", "\xC4\x84\xC4\x8D", false},
        {CodePage::Windows1258, "\xD2\xDE", "\xCC\x89\xCC\x83", false},
        {CodePage::MacRoman, "\x80\xA5\xF0", "\xC3\x84\xE2\x80\xA2\xEF\xA3\xBF", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        expect_decodes(c);
    }
}

// Some decoders pass such bytes on as control characters, 0x81 as U+0081. Here each one must
// become its own replacement and set the flag, while the defined bytes around it are kept.
TEST(DecodeCodePage, BytesAPageLeavesUndefinedBecomeReplacements) {
    const DecodeCase cases[] = {
        {CodePage::Windows1252, "\x81\x8D\x8F\x90\x9D",
         ZARN_TEST_FFFD ZARN_TEST_FFFD ZARN_TEST_FFFD ZARN_TEST_FFFD ZARN_TEST_FFFD, true},
        {CodePage::Windows1252, "a\x81z", "a" ZARN_TEST_FFFD "z", true},
        {CodePage::Windows874, "\xDB\xFF", ZARN_TEST_FFFD ZARN_TEST_FFFD, true},
        {CodePage::Windows1250, "\x81", ZARN_TEST_FFFD, true},
        {CodePage::Windows1251, "\x98", ZARN_TEST_FFFD, true},
        {CodePage::Windows1253, "\xD2", ZARN_TEST_FFFD, true},
        {CodePage::Windows1255, "\xFF", ZARN_TEST_FFFD, true},
        {CodePage::Windows1257, "\xA1", ZARN_TEST_FFFD, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        expect_decodes(c);
    }
}

// In GBK a lone 0x80 is a whole character, the euro sign, and no error, while 0x81 begins a
// two-byte character and is broken at the end of the input. In Shift-JIS a space cannot follow the
// lead byte 0x82, so only the lead is replaced and the space stays.
TEST(DecodeCodePage, MultiBytePagesDecodeCharactersAndReplaceBrokenOnes) {
    const DecodeCase cases[] = {
        {CodePage::ShiftJis, "\x93\xFA\x96\x7B\x82\xA0", "\xE6\x97\xA5\xE6\x9C\xAC\xE3\x81\x82", false},
        // Half-width katakana are single bytes.
        {CodePage::ShiftJis, "\xB1" "a", "\xEF\xBD\xB1" "a", false},
        {CodePage::Gbk, "\xC4\xE3\xBA\xC3\x80", "\xE4\xBD\xA0\xE5\xA5\xBD\xE2\x82\xAC", false},
        {CodePage::EucKr, "\xC7\xD1\xB1\xDB", "\xED\x95\x9C\xEA\xB8\x80", false},
        {CodePage::Big5, "\xA4\xA4\xA4\xE5", "\xE4\xB8\xAD\xE6\x96\x87", false},
        // A lead byte cut off by the end, and one followed by a byte that
        // cannot trail it: the second byte is kept.
        {CodePage::ShiftJis, "\x82\xA0\x82", "\xE3\x81\x82" ZARN_TEST_FFFD, true},
        {CodePage::ShiftJis, "\x82 ", ZARN_TEST_FFFD " ", true},
        {CodePage::Big5, "\xA4", ZARN_TEST_FFFD, true},
        {CodePage::Gbk, "\x81", ZARN_TEST_FFFD, true},
        // Single bytes the page leaves unassigned: ICU's own substitution
        // writes U+001A (a control character) for these; ours U+FFFD.
        {CodePage::ShiftJis, "\xA0" "a\xFD\xFF", ZARN_TEST_FFFD "a" ZARN_TEST_FFFD ZARN_TEST_FFFD, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        expect_decodes(c);
    }
}

TEST(DecodeCodePage, AsciiIsItselfInEveryPageButUtf16) {
    // Backslash and tilde are included because some Shift-JIS tables turn them into a yen sign and
    // an overline. The `sv` suffix keeps the zero byte and the "end" after it.
    const std::string_view ascii = "plain \\ ~ text\r\n\t\x1A\x1C\x7F\0end"sv;
    const CodePage pages[] = {
        CodePage::Utf8,        CodePage::Windows874,  CodePage::Windows1250, CodePage::Windows1251,
        CodePage::Windows1252, CodePage::Windows1253, CodePage::Windows1254, CodePage::Windows1255,
        CodePage::Windows1256, CodePage::Windows1257, CodePage::Windows1258, CodePage::ShiftJis,
        CodePage::Gbk,         CodePage::EucKr,       CodePage::Big5,        CodePage::MacRoman,
    };
    for (CodePage page : pages) {
        SCOPED_TRACE(int(page));
        expect_decodes({page, ascii, ascii, false});
        // The same controls next to a non-ASCII character take the slower path.
        std::string mixed = std::string(ascii) + "\xE9";
        // What 0xE9 means at the end depends on the page: a character in some, a cut-off sequence
        // in others such as UTF-8. So only the ASCII part in front is compared, and the flag is
        // left unchecked.
        DecodedText decoded = decode_code_page(bytes_of(mixed), page);
        EXPECT_EQ(decoded.text.substr(0, ascii.size()), ascii);
    }
}

// Both inputs are 10000 bytes long. The valid one grows from two bytes to three per character, to
// 15000; the broken one from two to four per pair, to 20000. Text lost or repeated where the
// output buffer grows would break the comparison.
TEST(DecodeCodePage, LongInputsGrowTheOutputAsNeeded) {
    std::string kana;
    std::string kana_text;
    std::string broken;
    std::string broken_text;
    for (int i = 0; i < 5000; ++i) {
        kana += "\x82\xA0";
        kana_text += "\xE3\x81\x82";
        // Each pair doubles in size, more than the first estimate allows.
        broken += "\x82 ";
        broken_text += ZARN_TEST_FFFD " ";
    }
    expect_decodes({CodePage::ShiftJis, kana, kana_text, false});
    expect_decodes({CodePage::ShiftJis, broken, broken_text, true});
}

TEST(DecodeCodePage, ThreadsDecodeAtTheSameTime) {
    // Ends in a lead byte with nothing after it, so each decoding goes through both valid
    // characters and a replacement.
    const std::vector<std::uint8_t> bytes = bytes_of("\xC4\xE3\xBA\xC3\x81");
    const std::string expected = "\xE4\xBD\xA0\xE5\xA5\xBD" ZARN_TEST_FFFD;
    std::vector<std::thread> threads;
    // One counter per thread, all made before the first thread starts, so no two threads write the
    // same element and the vector never moves. A `vector<bool>` would not do, as its elements
    // share bytes.
    std::vector<int> matches(4, 0);
    for (std::size_t t = 0; t < matches.size(); ++t) {
        // `t` is captured by value because the loop changes it while the threads run. The rest is
        // captured by reference and must live until the joins below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                DecodedText decoded = decode_code_page(bytes, CodePage::Gbk);
                // Adds 1 only when both the text and the flag are right.
                matches[t] += decoded.text == expected && decoded.had_errors;
            }
        });
    }
    // The counters may be read only after every thread has been joined.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(matches, std::vector<int>(4, 500));
}

TEST(CodePageFromWindowsNumber, MapsKnownNumbersOnly) {
    struct Case {
        std::uint32_t number;
        std::optional<CodePage> page;
    };
    // 1249 and 1259 lie just outside the run from 1250 to 1258, so a range check that is off by
    // one would show. 1200 and 1201 differ only in byte order.
    const Case cases[] = {
        {874, CodePage::Windows874},   {932, CodePage::ShiftJis},     {936, CodePage::Gbk},
        {949, CodePage::EucKr},        {950, CodePage::Big5},         {1200, CodePage::Utf16Le},
        {1201, CodePage::Utf16Be},     {1250, CodePage::Windows1250}, {1251, CodePage::Windows1251},
        {1252, CodePage::Windows1252}, {1253, CodePage::Windows1253}, {1254, CodePage::Windows1254},
        {1255, CodePage::Windows1255}, {1256, CodePage::Windows1256}, {1257, CodePage::Windows1257},
        {1258, CodePage::Windows1258}, {10000, CodePage::MacRoman},   {65001, CodePage::Utf8},
        {0, std::nullopt},             {437, std::nullopt},           {850, std::nullopt},
        {1249, std::nullopt},          {1259, std::nullopt},          {65000, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(code_page_from_windows_number(c.number), c.page);
    }
}

}  // namespace codepage_test
}  // namespace zarn::core
