/*
 * Feeds short PDF fragments to PdfObjectParser and checks the object that comes back, the byte
 * position where reading stopped and the warnings raised on the way. Most tests go through
 * parse(), which builds a new parser and sink for one input; many hand it a table through run(),
 * which holds all rows to one outcome, success or error. The split matters: damage that the parser
 * tolerates must still succeed, while an error must name the collections it happened in. A few
 * tests drive the parser, its lexer or the string decoders directly.
 */
#include "pdf/src/limits.h"
#include "pdf/src/parse/object_parser.h"

#include "pdf/tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace object_parser_test {

using namespace std::literals;
using testing::ExpectedWarning;
using testing::RecordingSink;
using Kind = PdfWarningKind;

// What one parse leaves behind, moved out so that a test can look at it after the parser and its
// sink are gone.
struct Parsed {
    core::Result<PdfObject, PdfError> result;
    std::uint64_t position;
    std::vector<PdfWarning> warnings;
};

// The limit is set on each call, so a test runs with limits::max_collection_members unless it
// passes its own, whatever limit the parser starts with.
Parsed parse(std::string_view input, std::uint64_t collection_limit = limits::max_collection_members) {
    auto sink = std::make_shared<RecordingSink>();
    PdfObjectParser parser(input, sink);
    parser.set_collection_limit(collection_limit);
    // Only one object is read. Whatever follows it in the input stays unread, which is what makes
    // the position worth checking.
    auto result = parser.parse_object();
    EXPECT_EQ(parser.depth(), 0u);  // every exit path closes what it opened
    return {std::move(result), parser.position(), std::move(sink->records)};
}

// One row of a table. Leaving out the warnings asserts that there are none, since run() compares
// the whole list.
struct Case {
    std::string input;
    std::string display;  // of the object, or the error text
    std::uint64_t position;
    std::vector<ExpectedWarning> warnings = {};
};

// Takes rows of one outcome only, because expect_ok decides whether display holds an object or an
// error text. A failed ASSERT leaves run(), so the rows after it are not tried; a failed EXPECT
// goes on to the next check.
void run(const std::vector<Case>& cases, bool expect_ok) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 80));
        Parsed parsed = parse(c.input);
        // The message is only built when the assertion fails. With expect_ok true that means the
        // result holds an error, so error() may be called there.
        ASSERT_EQ(parsed.result.ok(), expect_ok) << (expect_ok ? parsed.result.error().text() : "");
        // The assertion above has settled which of value() and error() exists, so it has to come
        // first.
        EXPECT_EQ(expect_ok ? display(parsed.result.value()) : parsed.result.error().text(), c.display);
        EXPECT_EQ(parsed.position, c.position);
        // Order and number count here: a warning that a lookahead repeats needs its own entry in
        // the row.
        EXPECT_EQ(parsed.warnings, testing::expected_records(c.warnings)) << testing::describe(parsed.warnings);
    }
}

std::string repeat(std::string_view unit, std::size_t count) {
    std::string out;
    // Some callers ask for a million copies, so the space is taken once up front.
    out.reserve(unit.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out += unit;
    return out;
}

// An integer may be the start of "n g R", so the parser looks further and has to go back when no R
// follows: "12 0 obj" gives 12 and stops at 2. The largest reference accepted is 4294967295 65535
// R. One outside that range is still read whole but yields null, so "-1 0 R" ends at 6. In hex
// strings white space is passed over and an odd last digit is padded with 0: "<41 4>" is 41 40, or
// "A@".
TEST(ParseObject, ScalarsAndReferences) {
    // Warning offsets are where reading began, before any white space: the one for " 1 70000 R" is
    // 0, not 1.
    run({
            {"12 0 R", "12 0 R", 6},
            {"4294967295 65535 R", "4294967295 65535 R", 18},
            {"12 0 obj", "12", 2},
            {"12 0", "12", 2},
            {"12 /X", "12", 2},
            {"-1 0 R", "null", 6, {{0, Kind::UnexpectedToken, "reference -1 0 R has out-of-range values, treating as null"}}},
            {" 1 70000 R", "null", 10,
             {{0, Kind::UnexpectedToken, "reference 1 70000 R has out-of-range values, treating as null"}}},
            {"4294967296 0 R", "null", 14,
             {{0, Kind::UnexpectedToken, "reference 4294967296 0 R has out-of-range values, treating as null"}}},
            {"2.5", "2.5", 3},
            {"true", "true", 4},
            {"null", "null", 4},
            {"/A#42", "/AB", 5},
            {"/A#4", "/A#234", 4},  // no escape: the "#" stays and displays escaped
            {"/A#4g", "/A#234g", 5},
            {"(hi)", "(hi)", 4},
            {"<41 4>", "(A@)", 6},
            {"<6 869>", "(hi)", 7},
        },
        true);
}

// Octal escapes take up to three digits and keep the low eight bits: \777 is 511, stored as 0xFF,
// and \1234 is \123, an S, followed by a plain 4. A backslash before a line end removes both, for
// \n, \r\n and \r alike, while a bare line end stays as it is. Before a character that forms no
// escape, as in \q or \8, only the backslash goes.
TEST(ParseObject, LiteralStringEscapes) {
    // The s suffix on the row with \0 is needed: without it the expected string would end at the
    // zero byte.
    const struct {
        std::string raw;
        std::string bytes;
    } cases[] = {
        {"a\\\\b\\101", "a\\bA"},
        {"\\n\\r\\t\\b\\f", "\n\r\t\b\f"},
        {"\\(\\)", "()"},
        {"\\777\\0\\12x", "\xFF\0\nx"s},
        {"\\1234", "S4"},
        {"a\\\nb\\\r\nc\\\rd", "abcd"},
        {"raw\r\nline", "raw\r\nline"},
        {"\\q\\8", "q8"},
        {"end\\", "end\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(decode_literal_string(c.raw), c.bytes);
        // After a final backslash a ")" would be read as escaped, so that row is left unclosed.
        // The parser has to accept a string that ends with the input and keep the backslash.
        Parsed parsed = parse("(" + c.raw + (c.raw.ends_with('\\') ? "" : ")"));
        ASSERT_TRUE(parsed.result.ok());
        EXPECT_EQ(parsed.result.value(), PdfObject(PdfString{c.bytes}));
    }
}

// A repeated key takes the new value but keeps its first place: "<</A 1 /B 2 /A 3>>" becomes /A 3
// /B 2. Garbage bytes and keys that are not names are skipped, and a collection cut off by the end
// of the input is returned with what it has, with a warning at the end offset.
TEST(ParseObject, Collections) {
    run({
            {"[1 2 3]", "[1 2 3]", 7},
            {"[1 2 3", "[1 2 3]", 6, {{6, Kind::UnterminatedCollection, "unterminated array, returning partial result"}}},
            {"[1 0 R 2 [/a]]", "[1 0 R 2 [/a]]", 14},
            {"[1 ~ 2]", "[1 2]", 7,
             // Lookaheads repeat the lexer's warnings: once after 1 (is it
             // "1 g R"?), once for the element lookahead, once for the read.
             {{3, Kind::GarbageBytes, "skipped 1 garbage byte(s), resynchronizing"},
              {3, Kind::GarbageBytes, "skipped 1 garbage byte(s), resynchronizing"},
              {3, Kind::GarbageBytes, "skipped 1 garbage byte(s), resynchronizing"}}},
            {"<</A 1/A 2>>", "<< /A 2 >>", 12},
            {"<</A 1 /B 2 /A 3>>", "<< /A 3 /B 2 >>", 18},
            // A nested collection's members are its own: its keys replace
            // none of the outer dictionary's, nor the other way round.
            {"<</A 1 /B <</A 2 /B 3>> /C [4 [5] <</A 6>>]>>", "<< /A 1 /B << /A 2 /B 3 >> /C [4 [5] << /A 6 >>] >>",
             45},
            {"[[1 2] 3 [[4] 5] []]", "[[1 2] 3 [[4] 5] []]", 20},
            {"<< 5 /B 6 >>", "<< /B 6 >>", 12,
             {{2, Kind::UnexpectedToken, "expected name key in dictionary, got integer 5, skipping"}}},
            {"<</A#20B 1>>", "<< /A B 1 >>", 12},
            {"<</Type /Page", "<< /Type /Page >>", 13,
             {{13, Kind::UnterminatedCollection, "unterminated dictionary, returning partial result"}}},
            // Both "1 2 >" and "2 > 3" are looked at as possible references.
            {"[1 2 > 3]", "[1 2 3]", 9,
             {{5, Kind::GarbageBytes, "unexpected '>' outside of hex string"},
              {5, Kind::GarbageBytes, "unexpected '>' outside of hex string"},
              {5, Kind::GarbageBytes, "unexpected '>' outside of hex string"},
              {5, Kind::GarbageBytes, "unexpected '>' outside of hex string"}}},
        },
        true);
}

// The offset is where the parser began to read the missing object, before white space: in "[1
// endobj]" it is 2, though the keyword starts at 3, and the position is 9, after the keyword.
// Collections still open add their lines from the innermost outwards. "<</A" fails because the key
// has no value, while "<</Type /Page" in the table above is cut between entries and gives a
// partial dictionary.
TEST(ParseObject, Errors) {
    run({
            {"endobj", "parse error at offset 0: expected object, found keyword 'endobj'", 6},
            {"  ]", "parse error at offset 0: expected object, found ']'", 3},
            {"foo", "parse error at offset 0: expected object, found unexpected keyword: foo", 3,
             {{0, Kind::UnknownKeyword, "unknown keyword 'foo' in object context"}}},
            {"", "parse error at offset 0: expected object, found end of input", 0},
            {"-", "parse error at offset 0: expected object, found lexer error: malformed number", 1,
             {{0, Kind::MalformedToken, "malformed number token"},
              {0, Kind::MalformedToken, "lexer error while parsing object: malformed number"}}},
            {"[1 endobj]",
             "parse error at offset 2: expected object, found keyword 'endobj'\n"
             "  while parsing array element\n  while parsing array",
             9},
            {"<</A [/B R]>>",
             "parse error at offset 8: expected object, found keyword 'R'\n"
             "  while parsing array element\n  while parsing array\n  while parsing dictionary value\n"
             "  while parsing dictionary",
             10},
            {"<< /K [1 2 >>",
             "parse error at offset 10: expected object, found '>>'\n"
             "  while parsing array element\n  while parsing array\n  while parsing dictionary value\n"
             "  while parsing dictionary",
             13},
            {"<</A", "parse error at offset 4: expected object, found end of input\n"
                     "  while parsing dictionary value\n  while parsing dictionary",
             4},
        },
        false);
}

// Arrays and dictionaries share one count of levels. The value past level 256 becomes null, but
// its bytes are still read to the matching end, so the members after it are found where they
// should be.
TEST(ParseObject, NestingPastTheLimitDropsOnlyTheDeepValue) {
    // 256 nested arrays parse whole.
    Parsed fine = parse(repeat("[", 256) + repeat("]", 256));
    ASSERT_TRUE(fine.result.ok());
    EXPECT_TRUE(fine.warnings.empty());

    const std::string drop_warning = "nesting deeper than 256 levels, dropping the nested value";
    struct Case {
        const char* name;
        std::string input;
        std::uint64_t position;  // where reading stopped
    };
    // A page dictionary whose /Annots value nests too deep keeps its other
    // entries, the ones after the deep value included.
    const std::string deep_value = repeat("[", 300) + repeat("]", 300);
    // The dictionary takes level 1, which leaves 255 levels for arrays, so the array at the 256th
    // bracket is the one dropped.
    const std::string page = "<< /Type /Page /Annots " + deep_value + " /Contents 4 0 R >>";
    // The second row opens 129 dictionaries with an array in each, 258 levels, and its position is
    // 774 + 1 + 516 = 1291, the whole input. The last row closes nothing, yet must come back with
    // a result.
    const Case cases[] = {
        {"257 arrays", repeat("[", 257) + repeat("]", 257), 514},
        {"dictionaries count too", repeat("<</K [", 129) + "1" + repeat("] >>", 129), 129 * 6 + 1 + 129 * 4},
        {"a hostile opening run is read once to its end", repeat("[", 1'000'000), 1'000'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed parsed = parse(c.input);
        ASSERT_TRUE(parsed.result.ok()) << parsed.result.error().text();
        ASSERT_FALSE(parsed.warnings.empty());
        // Only the first warning is checked, since arrays left open at the end of the input may
        // add their own.
        EXPECT_EQ(parsed.warnings.front().message, drop_warning);
        EXPECT_EQ(parsed.position, c.position);
    }

    Parsed kept = parse(page);
    ASSERT_TRUE(kept.result.ok()) << kept.result.error().text();
    EXPECT_EQ(display(kept.result.value()), "<< /Type /Page /Annots " + repeat("[", 255) + "null" +
                                                   repeat("]", 255) + " /Contents 4 0 R >>");
    EXPECT_EQ(kept.position, page.size());
    // One dropped value gives one warning, although 44 more arrays lie inside it.
    ASSERT_EQ(kept.warnings.size(), 1u);
    EXPECT_EQ(kept.warnings[0].message, drop_warning);
}

// The limit is the number of members allowed, so three elements pass at a limit of 3 and the
// fourth fails. Unlike an unterminated collection, this is an error and gives no partial result.
// The closing bracket has to be noticed before the limit is checked, otherwise a collection that
// is exactly full would be refused.
TEST(ParseObject, CollectionSizeLimit) {
    const struct {
        std::string input;
        std::uint64_t limit;
        bool ok;
        std::string text;
    } cases[] = {
        {"[1 2 3]", 3, true, "[1 2 3]"},
        {"[1 2 3 4]", 3, false, "collection size limit (3 elements) exceeded\n  while parsing array"},
        {"<</A 1 /B 2>>", 2, true, "<< /A 1 /B 2 >>"},
        {"<</A 1 /B 2 /C 3>>", 2, false, "collection size limit (2 elements) exceeded\n  while parsing dictionary"},
        // The cap is checked before the key is read, so a repeated key at
        // the cap is refused even though it would only replace.
        {"<</A 1 /A 2>>", 1, false, "collection size limit (1 elements) exceeded\n  while parsing dictionary"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        Parsed parsed = parse(c.input, c.limit);
        ASSERT_EQ(parsed.result.ok(), c.ok);
        EXPECT_EQ(c.ok ? display(parsed.result.value()) : parsed.result.error().text(), c.text);
    }
}

TEST(ParseObject, DefaultCollectionLimitIsOneMillion) {
    // One element more than allowed. The limit comes from the default argument of parse(), and the
    // error text pins the number itself.
    Parsed parsed = parse("[" + repeat("0 ", 1'000'001) + "]");
    ASSERT_FALSE(parsed.result.ok());
    EXPECT_EQ(parsed.result.error().text(),
              "collection size limit (1000000 elements) exceeded\n  while parsing array");
}

TEST(ParseObject, LongDictionaryKeepsInsertionRule) {
    // Past the length where the parser indexes keys, repeats still replace
    // in place and the order is still that of first occurrence.
    std::string input = "<<";
    for (int i = 0; i < 100; ++i)
        input += "/K" + std::to_string(i) + " " + std::to_string(i) + " ";
    // The repeats hit an entry near the front, the last one and the first one, so an index that is
    // off at either end would show.
    input += "/K5 500 /K99 990 /K0 -1>>";
    Parsed parsed = parse(input);
    ASSERT_TRUE(parsed.result.ok());
    const auto* dict = std::get_if<PdfDictionary>(&parsed.result.value().value);
    ASSERT_NE(dict, nullptr);
    // 103 pairs were written, but three of them only replace.
    ASSERT_EQ(dict->entries.size(), 100u);
    EXPECT_EQ(dict->entries[0], (PdfDictionaryEntry{"K0", PdfInteger{-1}}));
    EXPECT_EQ(dict->entries[5], (PdfDictionaryEntry{"K5", PdfInteger{500}}));
    EXPECT_EQ(dict->entries[99], (PdfDictionaryEntry{"K99", PdfInteger{990}}));
}

TEST(ParseObject, LongNestedDictionaryIndexesOnlyItsOwnKeys) {
    // The inner dictionary passes the length where keys are indexed; the
    // outer one's /K0 and /K1 are not among its keys, nor its among theirs.
    std::string inner = "<<";
    for (int i = 0; i < 40; ++i)
        inner += "/K" + std::to_string(i) + " " + std::to_string(i) + " ";
    // The inner dictionary repeats its own /K1, so entry 1 becomes 100 and the count stays at 40.
    inner += "/K1 100>>";
    // The outer /K1 comes after the inner dictionary has closed. If it were looked up among the
    // inner keys, it would replace a value there and the outer dictionary would end with two
    // entries instead of three.
    Parsed parsed = parse("<</K0 -1 /In " + inner + " /K1 -2>>");
    ASSERT_TRUE(parsed.result.ok()) << parsed.result.error().text();
    // These pointers reach into parsed.result, so parsed must stay alive and unchanged while they
    // are used.
    const auto* dict = std::get_if<PdfDictionary>(&parsed.result.value().value);
    ASSERT_NE(dict, nullptr);
    ASSERT_EQ(dict->entries.size(), 3u);
    EXPECT_EQ(dict->entries[0], (PdfDictionaryEntry{"K0", PdfInteger{-1}}));
    EXPECT_EQ(dict->entries[2], (PdfDictionaryEntry{"K1", PdfInteger{-2}}));
    const auto* in = std::get_if<PdfDictionary>(&dict->entries[1].value.value);
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(in->entries.size(), 40u);
    EXPECT_EQ(in->entries[0], (PdfDictionaryEntry{"K0", PdfInteger{0}}));
    EXPECT_EQ(in->entries[1], (PdfDictionaryEntry{"K1", PdfInteger{100}}));
}

// Collections gather their members in storage the parsers of one thread
// share; an object that fails, or stops at a limit, halfway through nested
// collections must leave nothing there for the objects read after it.
TEST(ParseObject, AnObjectThatFailsLeavesNothingForTheNext) {
    // The first row fails with four collections open: dictionary, array, dictionary, array. In the
    // third, only the innermost array, with four elements, breaks the limit of 3, so the outer
    // ones already hold members by then.
    const struct {
        const char* name;
        std::string bad;
        std::uint64_t limit;
    } cases[] = {
        {"error inside an array inside a dictionary", "<</A 1 /B [2 <</C 3 /D [4 endobj", limits::max_collection_members},
        {"error inside a dictionary inside an array", "[1 [2 <</E 5 /F ]", limits::max_collection_members},
        {"limit inside nested arrays", "[1 [2 [3 4 5 6]]]", 3},
        {"limit inside nested dictionaries", "<</A <</B 1 /C 2 /D 3>>>>", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed bad = parse(c.bad, c.limit);
        ASSERT_FALSE(bad.result.ok());
        // Each call makes its own parser, so members left behind by the bad object would come
        // through the shared storage and show up as extra entries here.
        Parsed array = parse("[7 [8] <</G 9>>]");
        ASSERT_TRUE(array.result.ok()) << array.result.error().text();
        EXPECT_EQ(display(array.result.value()), "[7 [8] << /G 9 >>]");
        Parsed dict = parse("<</H 10 /I [11]>>");
        ASSERT_TRUE(dict.result.ok()) << dict.result.error().text();
        EXPECT_EQ(display(dict.result.value()), "<< /H 10 /I [11] >>");
    }
}

// The display reads stream[start+length]. In the first row the dictionary takes 13 bytes, "stream"
// 6 and the line end 1, so the data starts at 20; 5 bytes of data, a line end and "endstream"
// bring the position to 35. /Length is believed when "endstream" follows the data, with or without
// a line end between. Otherwise a later or earlier "endstream" found by scanning decides, with a
// warning, and the line end before it is not counted: /Length 3 for "hello" is corrected to 5.
TEST(ParseObject, Streams) {
    const std::string incorrect = "stream /Length 100 is incorrect, actual length is 5 (found endstream by scanning)";
    const std::string indirect = "indirect reference (cannot resolve at parse time)";
    // In "stream hello" no line end follows the keyword, so the space is already data: it starts
    // at 19 and takes 6 bytes.
    run({
            {"<</Length 5>>stream\nhello\nendstream", "<< /Length 5 >> stream[20+5]", 35},
            {"<</Length 5>>stream\r\nhello\r\nendstream", "<< /Length 5 >> stream[21+5]", 37},
            {"<</Length 5>>stream\rhello\rendstream", "<< /Length 5 >> stream[20+5]", 35},
            {"<</Length 6>>stream hello\nendstream", "<< /Length 6 >> stream[19+6]", 35},
            {"<</Length 0>>stream\nendstream", "<< /Length 0 >> stream[20+0]", 29},
            {"<</Length 100>>stream\nhello\nendstream", "<< /Length 100 >> stream[22+5]", 37,
             {{22, Kind::StreamLengthMismatch, incorrect}}},
            {"<</Length 3>>stream\nhello\nendstream", "<< /Length 3 >> stream[20+5]", 35,
             {{20, Kind::StreamLengthMismatch,
               "stream /Length 3 is incorrect, actual length is 5 (found endstream by scanning)"}}},
            {"<</Length 8 0 R>>stream\nhello\nendstream", "<< /Length 8 0 R >> stream[24+5]", 39,
             {{24, Kind::StreamLengthMismatch,
               "stream /Length is " + indirect + ", determined length 5 by scanning for endstream"}}},
            {"<</Length -1>>stream\nhi\nendstream", "<< /Length -1 >> stream[21+2]", 33,
             {{21, Kind::StreamLengthMismatch,
               "stream /Length is " + indirect + ", determined length 2 by scanning for endstream"}}},
            {"<<>>stream\nhi\nendstream", "<< >> stream[11+2]", 23,
             {{11, Kind::StreamLengthMismatch, "stream /Length is missing, determined length 2 by scanning for endstream"}}},
            // A file cut inside the stream: the data runs to the end.
            {"<<>>stream\nno end here", "<< >> stream[11+11]", 22,
             {{11, Kind::StreamLengthMismatch,
               "stream /Length is missing and endstream not found, reading to the end of the input (length 11)"}}},
            // A length that runs past the end is kept when nothing better is
            // found; the position stops at the end of the input.
            {"<</Length 50>>stream\nhello", "<< /Length 50 >> stream[21+50]", 26},
            {"<</Length 9223372036854775807>>stream\nhello",
             "<< /Length 9223372036854775807 >> stream[38+9223372036854775807]", 43},
            {"<</Length 9223372036854775807>>stream\nhi\nendstream",
             "<< /Length 9223372036854775807 >> stream[38+2]", 50,
             {{38, Kind::StreamLengthMismatch,
               "stream /Length 9223372036854775807 is incorrect, actual length is 2 (found endstream by scanning)"}}},
            // A wrong length with endstream missing leaves the position after the data.
            {"<</Length 2>>stream\nhiXX 1", "<< /Length 2 >> stream[20+2]", 22},
            // The length check compares nine bytes only; "endstreamx" then
            // fails to lex as EndStream and the position stays after the data.
            {"<</Length 5>>stream\nhello\nendstreamx endstream", "<< /Length 5 >> stream[20+5]", 25},
        },
        true);
}

TEST(ParseObject, StreamWithoutEndstreamEndsWithItsObject) {
    // Without these rules the data would run on to the next object's
    // "endstream", taking that object's bytes for its own.
    const std::string next = "\n2 0 obj <</Length 3>>stream\nabc\nendstream endobj";
    const std::string indirect = "indirect reference (cannot resolve at parse time)";
    // The length is text because it may be a number, "missing" or the wording for an indirect one.
    // The end argument is the length of the data found, not an offset.
    auto missing = [](std::string length, std::uint64_t end) {
        return "stream /Length is " + length + " and endstream missing, data ends at the end of its object (length " +
               std::to_string(end) + ")";
    };
    // Where "endstream" is missing, the position stays at the end of the data, 21 + 5 = 26 in the
    // first row, and "endobj" is left for the caller. Where it is found, the position is after it:
    // 11 + 7, a line end and 9 bytes make 28.
    run({
            {"<</Length 99>>stream\nhello\nendobj" + next, "<< /Length 99 >> stream[21+5]", 26,
             {{21, Kind::StreamLengthMismatch, missing("99", 5)}}},
            {"<</Length 8 0 R>>stream\nhello\r\nendobj" + next, "<< /Length 8 0 R >> stream[24+5]", 29,
             {{24, Kind::StreamLengthMismatch, missing(indirect, 5)}}},
            {"<<>>stream\nhello\nendobj" + next, "<< >> stream[11+5]", 16,
             {{11, Kind::StreamLengthMismatch, missing("missing", 5)}}},
            // No "endstream" anywhere after it: a header or "endobj" still ends it.
            {"<</Length 99>>stream\nhello\n12 0 obj (x) endobj", "<< /Length 99 >> stream[21+5]", 26,
             {{21, Kind::StreamLengthMismatch, missing("99", 5)}}},
            // Only an end-of-line marker before it is left out of the data.
            {"<<>>stream\nhello endobj", "<< >> stream[11+6]", 17, {{11, Kind::StreamLengthMismatch, missing("missing", 6)}}},
            // Header-like bytes before an "endstream" are data.
            {"<<>>stream\n9 0 obj\nendstream", "<< >> stream[11+7]", 28,
             {{11, Kind::StreamLengthMismatch, "stream /Length is missing, determined length 7 by scanning for endstream"}}},
            // "obj" inside the data that is neither does not end it.
            {"<<>>stream\nsee obj 5 and 1 obj\nendstream", "<< >> stream[11+19]", 40,
             {{11, Kind::StreamLengthMismatch, "stream /Length is missing, determined length 19 by scanning for endstream"}}},
        },
        true);
}

TEST(ParseObject, StreamAtEndOfInput) {
    // "stream" as the last bytes: no data, no end-of-line, nothing to scan.
    Parsed parsed = parse("<</Length 4>>stream");
    // /Length 4 is kept as it stands, so the data claims to reach 23 while the input ends at 19.
    // Code that uses a stream's range cannot assume that it lies within the input.
    ASSERT_TRUE(parsed.result.ok());
    EXPECT_EQ(display(parsed.result.value()), "<< /Length 4 >> stream[19+4]");
    EXPECT_EQ(parsed.position, 19u);
}

// No sink is passed here, so the missing "]" goes unreported, but the partial array must come back
// just as it does with one.
TEST(ParseObject, NewObjectParserDropsWarnings) {
    const std::string_view input = "[1 2";
    PdfObjectParser parser = new_object_parser(
        std::span(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()));
    auto result = parser.parse_object();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(display(result.value()), "[1 2]");
}

TEST(ParseObject, ConsecutiveObjectsAndHeaders) {
    // The resolver reads "n g obj" with the lexer, then the body, then endobj.
    const std::string_view input = "7 0 obj\n<</A [1 2]>>\nendobj 8 0 obj 3.5 endobj";
    auto sink = std::make_shared<RecordingSink>();
    PdfObjectParser parser(input, sink);
    std::vector<std::string> seen;
    for (int object = 0; object < 2; ++object) {
        // lexer() and parse_object() work on one position, so their calls can alternate. That
        // needs parse_object() to stop right after the object: if a lookahead kept a token, the
        // EndObj check below would fail.
        EXPECT_TRUE(parser.lexer().next_token().is<token::Integer>());
        EXPECT_TRUE(parser.lexer().next_token().is<token::Integer>());
        EXPECT_TRUE(parser.lexer().next_token().is<token::Obj>());
        auto body = parser.parse_object();
        ASSERT_TRUE(body.ok());
        seen.push_back(display(body.value()));
        EXPECT_TRUE(parser.lexer().next_token().is<token::EndObj>());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"<< /A [1 2] >>", "3.5"}));
    EXPECT_TRUE(sink->records.empty());
}

// Digits are paired across whatever lies between them, so " 4 1\n6a " is 41 6a, or "Aj". An odd
// last digit is the high half of its byte: "414" is 41 40.
TEST(DecodeHexString, IgnoresStrayBytesAndPadsOddDigit) {
    const struct {
        std::string raw;
        std::string bytes;
    } cases[] = {{"", ""}, {"414", "A@"}, {" 4 1\n6a ", "Aj"}, {"zz41", "A"}, {"fF", "\xFF"}};
    for (const auto& c : cases)
        EXPECT_EQ(decode_hex_string(c.raw), c.bytes) << c.raw;
}

}  // namespace object_parser_test
}  // namespace zarn::pdf
