/*
 * Checks how bytes are split into tokens, which warnings come with them, and how the end of a
 * stream is found. The table tests go through run, which lexes an input to its end with lex_all
 * and compares the tokens, in debug form, and the warnings with the expected ones. Reals are
 * checked bit for bit against from_chars. The endstream search is checked against a plain loop for
 * its answers and against a byte count for its cost.
 */
#include "pdf/src/parse/lexer.h"

#include "pdf/src/parse/object_parser.h"
#include "pdf/tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace lexer_test {

using namespace std::literals;
using testing::ExpectedWarning;
using testing::RecordingSink;
using Kind = PdfWarningKind;

struct Lexed {
    std::string tokens;  // debug forms joined by " ", Eof left out
    std::vector<PdfWarning> warnings;
};

// Lexes the whole input and checks two rules on the way: a token other than Eof moves the position
// forward, and Eof comes only when the position is at the end.
Lexed lex_all(std::string_view input) {
    auto sink = std::make_shared<RecordingSink>();
    PdfLexer lexer(input, sink);
    Lexed out;
    // Each call consumes a byte or returns Eof; the bound catches a lexer
    // that stops making progress.
    for (std::size_t calls = 0; calls <= input.size() + 1; ++calls) {
        std::uint64_t before = lexer.position();
        Token token = lexer.next_token();
        if (token.is<token::Eof>()) {
            EXPECT_EQ(lexer.position(), input.size());
            break;
        }
        EXPECT_GT(lexer.position(), before) << token_debug(token);
        if (!out.tokens.empty())
            out.tokens += ' ';
        out.tokens += token_debug(token);
    }
    out.warnings = std::move(sink->records);
    return out;
}

// Leaving warnings out means that none may be reported. input is a std::string, so a literal with
// the s suffix can carry NUL bytes.
struct Case {
    std::string input;
    std::string tokens;
    std::vector<ExpectedWarning> warnings = {};
};

void run(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        Lexed lexed = lex_all(c.input);
        EXPECT_EQ(lexed.tokens, c.tokens);
        EXPECT_EQ(lexed.warnings, testing::expected_records(c.warnings)) << testing::describe(lexed.warnings);
    }
}

// Keywords are matched by case, so TRUE is a plain keyword holding its bytes. A digit ends a
// keyword, which splits d0 in two, while a star directly after a single letter such as T belongs
// to it.
TEST(PdfLexer, DelimitersAndKeywords) {
    run({
        {"<<", "DictStart"},
        {">>", "DictEnd"},
        {"[ ] << >>", "ArrayStart ArrayEnd DictStart DictEnd"},
        {"obj endobj stream endstream R xref trailer startxref",
         "Obj EndObj Stream EndStream R XRef Trailer StartXRef"},
        {"true false null", "True False Null"},
        {"TRUE Obj", "Keyword([84, 82, 85, 69]) Keyword([79, 98, 106])"},
        {"T* B* W* b* f*", "Keyword([84, 42]) Keyword([66, 42]) Keyword([87, 42]) Keyword([98, 42]) "
                           "Keyword([102, 42])"},
        {"d0", "Keyword([100]) Integer(0)"},
        {"\"'", "Keyword([34]) Keyword([39])"},
        {"BT/F1 12 Tf", "Keyword([66, 84]) Name([70, 49]) Integer(12) Keyword([84, 102])"},
    });
}

// The first input needs its s suffix: without it the literal would end at the leading NUL and be
// empty. A comment ends at CR or LF and leaves no token.
TEST(PdfLexer, WhiteSpaceAndComments) {
    run({
        {"\x00\t\n\f\r 1"s, "Integer(1)"},
        {"% note\r\n5", "Integer(5)"},
        {"% note\r5", "Integer(5)"},
        {"%a\n%b\n7 %tail", "Integer(7)"},
        {"% runs to the end", ""},
        // Vertical tab is not white space: it is a garbage byte.
        {"\v1", "Error(GarbageBytes { offset: 0, length: 1 }) Integer(1)",
         {{0, Kind::GarbageBytes, "skipped 1 garbage byte(s), resynchronizing"}}},
    });
}

// Comments and white space runs of every length around the sixteen-byte
// blocks they are scanned in: the line end or the first byte that is not
// white space must be found wherever it falls.
TEST(PdfLexer, LongCommentsAndWhiteSpaceRuns) {
    const std::string white = " \t\n\f\r\0"s;
    // Going up to 40 covers more than two whole blocks of sixteen plus a remainder, so a line end
    // falls on both sides of the block borders.
    for (std::size_t length = 0; length <= 40; ++length) {
        SCOPED_TRACE(length);
        const std::string text = std::string(length, 'c') + "%";
        std::string run_of_white;
        for (std::size_t i = 0; i < length; ++i)
            run_of_white += white[i % white.size()];
        // One leading space plus the run come before the bad byte. For length 15 it stands at
        // offset 16, where a second block of sixteen would begin.
        const std::string offset = std::to_string(length + 1);
        run({
            {"%" + text + "\n7 8", "Integer(7) Integer(8)"},
            {"%" + text + "\r7", "Integer(7)"},
            {"%" + text + "\r\n7", "Integer(7)"},
            {"%" + text + "\x85\v\r\n7", "Integer(7)"},
            {"%" + text, ""},
            {"1" + run_of_white + " 7", "Integer(1) Integer(7)"},
            {" " + run_of_white + "\v1", "Error(GarbageBytes { offset: " + offset + ", length: 1 }) Integer(1)",
             {{length + 1, Kind::GarbageBytes, "skipped 1 garbage byte(s), resynchronizing"}}},
            {" " + run_of_white + "\x80", "Error(GarbageBytes { offset: " + offset + ", length: 1 })",
             {{length + 1, Kind::GarbageBytes, "skipped 1 garbage byte(s), resynchronizing"}}},
        });
    }
}

// Integers cover the full signed 64-bit range; one past the top becomes a real, with a warning. A
// second point starts a new number, so 1.2.3 gives 1.2 and 0.3. A 1 with 400 zeros is too large
// even for a double and gives an error token, not infinity.
TEST(PdfLexer, Numbers) {
    run({
        {"0 +17 -98 34.5 -3.62 +123.6 4. -.002 .5", "Integer(0) Integer(17) Integer(-98) Real(34.5) Real(-3.62) "
                                                     "Real(123.6) Real(4.0) Real(-0.002) Real(0.5)"},
        {"9223372036854775807", "Integer(9223372036854775807)"},
        {"-9223372036854775808", "Integer(-9223372036854775808)"},
        {"000000000000000000000042", "Integer(42)"},
        {"9223372036854775808", "Real(9.223372036854776e18)",
         {{0, Kind::MalformedToken, "integer overflow, treating as real: 9223372036854775808"}}},
        {"1.2.3", "Real(1.2) Real(0.3)"},
        {"-", "Error(MalformedNumber)", {{0, Kind::MalformedToken, "malformed number token"}}},
        {"--5", "Error(MalformedNumber) Integer(-5)", {{0, Kind::MalformedToken, "malformed number token"}}},
        {"+. x", "Error(MalformedNumber) Keyword([120])", {{0, Kind::MalformedToken, "malformed number token"}}},
        {"1" + std::string(400, '0') + ".5", "Error(MalformedNumber)",
         {{0, Kind::MalformedToken, "unparseable real number: 1" + std::string(400, '0') + ".5"}}},
        {"1" + std::string(400, '0'), "Error(MalformedNumber)",
         {{0, Kind::MalformedToken, "unparseable number: 1" + std::string(400, '0')}}},
    });
}

// Names keep their raw bytes: #20 stays as the three bytes 35, 50, 48 and is not decoded here. A
// slash alone is a valid, empty name.
TEST(PdfLexer, Names) {
    run({
        {"/Type/Page", "Name([84, 121, 112, 101]) Name([80, 97, 103, 101])"},
        {"/ 1", "Name([]) Integer(1)"},
        {"/A#20B", "Name([65, 35, 50, 48, 66])"},
        {"/a(b", "Name([97]) LiteralString([98])", {{2, Kind::MalformedString, "unterminated literal string"}}},
        {"/", "Name([])"},
    });
}

// Content is raw too: inner parentheses and backslashes stay in the token, and an escaped
// parenthesis does not count towards nesting. Warnings point at the opening parenthesis.
TEST(PdfLexer, LiteralStrings) {
    run({
        {"(a(b)c)", "LiteralString([97, 40, 98, 41, 99])"},
        {"(a\\)b)", "LiteralString([97, 92, 41, 98])"},
        {"()", "LiteralString([])"},
        {"(ab", "LiteralString([97, 98])", {{0, Kind::MalformedString, "unterminated literal string"}}},
        {"x (ab\\", "Keyword([120]) LiteralString([97, 98, 92])",
         {{2, Kind::MalformedString, "unterminated literal string (EOF after backslash)"}}},
    });
}

TEST(PdfLexer, LiteralStringNestingIsCutAt256) {
    // The first parenthesis opens the string and the other 256 become content. The last of them
    // brings the depth to 257, so the string is cut right after it and the 1 is lexed as a token
    // of its own.
    std::string input = std::string(257, '(') + "1";
    Lexed lexed = lex_all(input);
    std::string content = "LiteralString([40";
    for (int i = 1; i < 256; ++i)
        content += ", 40";
    EXPECT_EQ(lexed.tokens, content + "]) Integer(1)");
    EXPECT_EQ(lexed.warnings, testing::expected_records({{0, Kind::MalformedString,
                                                          "literal string nesting depth exceeded 256 (truncated)"}}));

    // 256 levels are still fine.
    std::string deepest = std::string(256, '(') + std::string(256, ')');
    Lexed fine = lex_all(deepest);
    EXPECT_TRUE(fine.warnings.empty());
    EXPECT_EQ(fine.tokens.rfind("LiteralString(", 0), 0u);
}

// The token holds the bytes between the angle brackets as they stand, spaces and the bad Z
// included. An unterminated string is reported at offset 1, just after the bracket, whereas a
// literal string is reported at its opening.
TEST(PdfLexer, HexStrings) {
    run({
        {"<>", "HexString([])"},
        {"<4E 6f>", "HexString([52, 69, 32, 54, 102])"},
        {"<", "HexString([])", {{1, Kind::MalformedString, "unterminated hex string"}}},
        {"<4Z1>", "HexString([52, 90, 49])",
         {{2, Kind::MalformedString, "non-hex character 0x5A in hex string, skipping"}}},
        {"<12", "HexString([49, 50])", {{1, Kind::MalformedString, "unterminated hex string"}}},
    });
}

// Neighbouring garbage bytes form one token and one warning; white space ends the run, so ") }"
// gives two. A quote is a keyword by itself but is swallowed inside a run. A lone > gets its own
// error, though its warning has the kind GarbageBytes.
TEST(PdfLexer, GarbageResynchronises) {
    run({
        {"~~~ 1", "Error(GarbageBytes { offset: 0, length: 3 }) Integer(1)",
         {{0, Kind::GarbageBytes, "skipped 3 garbage byte(s), resynchronizing"}}},
        {"Tj*", "Keyword([84, 106]) Error(GarbageBytes { offset: 2, length: 1 })",
         {{2, Kind::GarbageBytes, "skipped 1 garbage byte(s), resynchronizing"}}},
        {"\x80\"\x81x", "Error(GarbageBytes { offset: 0, length: 3 }) Keyword([120])",
         {{0, Kind::GarbageBytes, "skipped 3 garbage byte(s), resynchronizing"}}},
        {") }", "Error(GarbageBytes { offset: 0, length: 1 }) Error(GarbageBytes { offset: 2, length: 1 })",
         {{0, Kind::GarbageBytes, "skipped 1 garbage byte(s), resynchronizing"},
          {2, Kind::GarbageBytes, "skipped 1 garbage byte(s), resynchronizing"}}},
        {"1 > 2", "Integer(1) Error(UnexpectedByte(62)) Integer(2)",
         {{2, Kind::GarbageBytes, "unexpected '>' outside of hex string"}}},
    });
}

// Reals with few digits take a shortcut past from_chars; their values must
// be the same bits as from_chars gives, for every length of either part,
// signs, leading and trailing zeros and the longest digit runs on both
// sides of the shortcut's bounds.
TEST(PdfLexer, RealsAreTheCorrectlyRoundedValue) {
    std::vector<std::string> texts = {"0.1", "-0.0", ".3", "-.7", "5.", "0.30000000000000004",
                                      "123456789012345.", "1234567890123456.", "0.1234567890123456789012",
                                      "0.00000000000000000000001", "0.000000000000000000000001", "999999999999999.9",
                                      "+2.5", "-123.456e", "00000000000000000000.5"};
    // The state must not be zero, since xorshift would then give zeros for ever. A fixed start
    // makes a failure repeatable.
    std::uint64_t state = 88172645463325252u;  // xorshift, a fixed sequence
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 20000; ++i) {
        const int whole = int(next() % 10);
        const int fraction = int(next() % 24);
        std::string text = next() % 2 ? "-" : "";
        for (int d = 0; d < whole; ++d)
            text += char('0' + next() % 10);
        text += '.';
        for (int d = 0; d < fraction; ++d)
            text += char('0' + next() % 10);
        // With no digits on either side the text would be a bare point or "-.", which is not a
        // number.
        if (whole + fraction > 0)
            texts.push_back(text);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        PdfLexer lexer(text, nullptr);
        const Token token = lexer.next_token();
        const auto* real = std::get_if<token::Real>(&token.value);
        ASSERT_NE(real, nullptr);
        const std::size_t length = lexer.position();
        // from_chars does not accept a leading plus sign, so it is skipped. The end is where the
        // lexer stopped, which leaves out the e in -123.456e.
        const char* first = text[0] == '+' ? text.data() + 1 : text.data();
        double expected = 0;
        ASSERT_EQ(std::from_chars(first, text.data() + length, expected).ec, std::errc());
        // Comparing bits tells -0.0 from 0.0, which == on doubles would not.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(real->value), std::bit_cast<std::uint64_t>(expected));
    }
}

TEST(PdfLexer, EofRepeatsAndPositionIsClamped) {
    PdfLexer lexer("1"sv, nullptr);
    EXPECT_EQ(lexer.next_token(), Token{token::Integer{1}});
    EXPECT_TRUE(lexer.next_token().is<token::Eof>());
    EXPECT_TRUE(lexer.next_token().is<token::Eof>());
    lexer.set_position(UINT64_MAX);
    EXPECT_EQ(lexer.position(), 1u);
}

TEST(PdfLexer, TokenEquality) {
    EXPECT_EQ(Token{token::Real{0.0}}, Token{token::Real{-0.0}});
    EXPECT_NE(Token{token::Real{std::nan("")}}, Token{token::Real{std::nan("")}});
    EXPECT_NE(Token{token::Integer{1}}, Token{token::Real{1.0}});
    EXPECT_EQ(Token{token::Name{"ab"}}, Token{token::Name{std::string("ab")}});
    // The extra parentheses keep the commas inside the braces from being read as separators
    // between macro arguments.
    EXPECT_NE((Token{token::Error{{lex::GarbageBytes{1, 2}}}}), (Token{token::Error{{lex::GarbageBytes{1, 3}}}}));
}

TEST(LexError, DisplayText) {
    const struct {
        LexError error;
        std::string text;
    } cases[] = {
        {{lex::UnexpectedEof{}}, "unexpected end of input"},
        {{lex::UnexpectedByte{0x3E}}, "unexpected byte 0x3E"},
        {{lex::InvalidEscape{'q'}}, "invalid escape sequence \\q"},
        {{lex::MalformedHexString{}}, "malformed hex string"},
        {{lex::MalformedNumber{}}, "malformed number"},
        {{lex::MalformedName{}}, "malformed name"},
        {{lex::GarbageBytes{5, 2}}, "garbage bytes at offset 5 (length 2)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lex_error_text(c.error), c.text);
}

// Messages show tokens in a form a person reads, never as byte lists.
TEST(DescribeToken, ReadableForms) {
    // Names are cut after 32 characters and end in an ellipsis. Control bytes in strings appear in
    // octal, so a newline is written \012.
    const struct {
        std::string input;
        std::string text;
    } cases[] = {
        {"5", "integer 5"},
        {"-1.5", "real -1.5"},
        {"/Us", "name /Us"},
        {"/A#20B", "name /A#20B"},
        {"/" + std::string(40, 'N'), "name /" + std::string(32, 'N') + "\u2026"},
        {"(a b\n)", "string (a b\\012)"},
        {"<4142>", "hex string <4142>"},
        {"true", "true"},
        {"null", "null"},
        {"endobj", "keyword 'endobj'"},
        {"R", "keyword 'R'"},
        {"xyz", "keyword 'xyz'"},
        {"<<", "'<<'"},
        {"]", "']'"},
        {"", "end of input"},
        {"\v1", "garbage bytes at offset 0 (length 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        PdfLexer lexer(c.input, nullptr);
        EXPECT_EQ(describe_token(lexer.next_token()), c.text);
    }
}

// The length leaves out one line end before the keyword (CRLF, LF or CR), but a space counts as
// data. The keyword needs a delimiter, white space or the end after it, and nothing special before
// it. So "abcendstreamx endstream/" gives 14: thirteen bytes up to the x, then the space. The
// search must not move the position.
TEST(PdfLexer, FindEndstream) {
    const struct {
        std::string input;
        std::uint64_t position;
        std::optional<std::uint64_t> length;
    } cases[] = {
        {"abc\r\nendstream", 0, 3},
        {"abc\nendstream", 0, 3},
        {"abc\rendstream", 0, 3},
        {"abc endstream", 0, 4},
        {"abcendstreamx", 0, std::nullopt},
        {"abcendstreamx endstream/", 0, 14},
        {"endstream", 0, 0},
        {"\nendstream", 0, 0},
        {"\r\nendstream", 0, 0},
        {"endstrea", 0, std::nullopt},
        {"xx abc\nendstream", 3, 3},  // measured from the position
        {"abc\nendstream", 5, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        PdfLexer lexer(c.input, nullptr);
        lexer.set_position(c.position);
        EXPECT_EQ(lexer.find_endstream(), c.length);
        EXPECT_EQ(lexer.position(), c.position);
    }
}

// The first valid keyword at or after `from`, found the slow, obvious way.
std::optional<std::uint64_t> first_endstream(std::string_view data, std::uint64_t from) {
    for (std::uint64_t at = from; at + 9 <= data.size(); ++at) {
        if (data.substr(at, 9) != "endstream")
            continue;
        // The end test comes first so that data[at + 9] is read only when it exists. The set
        // starts with NUL, which needs the sv suffix to be kept.
        if (at + 9 == data.size() || "\0\t\n\f\r %()/<>[]{}"sv.find(data[at + 9]) != std::string_view::npos)
            return at;
    }
    return std::nullopt;
}

TEST(EndstreamIndex, AnswersLikeAPlainSearchInAnyOrder) {
    // Valid keywords stand at 14 and 36. The one at 3 is followed by x, the one at 27 by another
    // endstream, and the last is cut short. A search from 15 must therefore give 36, and one from
    // 37 nothing.
    const std::string data = "ab endstreamx endstream\n12 endstreamendstream( zz endstrea";
    std::vector<std::uint64_t> ascending;
    for (std::uint64_t at = 0; at <= data.size(); ++at)
        ascending.push_back(at);
    std::vector<std::uint64_t> descending(ascending.rbegin(), ascending.rend());
    std::vector<std::uint64_t> alternating;
    // Asks from both ends inwards, so the index can't rely on its queries rising or falling
    // steadily.
    for (std::uint64_t low = 0, high = data.size(); low <= high; ++low, --high) {
        alternating.push_back(high);
        alternating.push_back(low);
    }
    for (const auto& order : {ascending, descending, alternating}) {
        EndstreamIndex index;
        for (std::uint64_t from : order)
            EXPECT_EQ(index.find(data, from), first_endstream(data, from)) << "from " << from;
    }
    // Another buffer makes it forget the first one.
    EndstreamIndex index;
    EXPECT_EQ(index.find("xx endstream", 0), 3u);
    const std::string other = "endstream endstream";
    // An answer remembered from the first buffer would be 3 here.
    EXPECT_EQ(index.find(other, 1), 10u);
}

TEST(EndstreamIndex, SearchesEachByteOnceForManyStreams) {
    // Streams without "endstream": each used to cost a scan to the end.
    const std::uint64_t streams = 2000;
    std::string input;
    for (std::uint64_t i = 0; i < streams; ++i)
        input += "<< >>\nstream\n";
    // Allows one pass over the input plus nine bytes, the keyword's length, for each stream. That
    // is 26,000 + 18,000 = 44,000 bytes, where a scan to the end for each stream would read about
    // 26 million.
    const std::uint64_t bound = input.size() + 9 * streams;

    PdfObjectParser parser(input, nullptr);
    while (parser.position() < input.size())
        ASSERT_TRUE(parser.parse_object().ok()) << "at " << parser.position();
    ASSERT_NE(parser.lexer().endstream_index(), nullptr);
    EXPECT_LE(parser.lexer().endstream_index()->bytes_searched(), bound);

    // One lexer per stream, sharing an index, in descending order.
    auto shared = std::make_shared<EndstreamIndex>();
    // Testing before the decrement lets the unsigned counter reach 0 without wrapping. Going
    // backwards puts each search ahead of the part already covered.
    for (std::uint64_t at = input.size(); at-- > 0;) {
        if (input.compare(at, 7, "stream\n") != 0)
            continue;
        PdfLexer lexer(input, nullptr);
        // Each lexer is new, so what earlier searches learned survives only in the shared index.
        // It has to be handed over before find_endstream is called.
        lexer.share_endstream_index(shared);
        lexer.set_position(at + 7);
        EXPECT_EQ(lexer.find_endstream(), std::nullopt);
    }
    EXPECT_LE(shared->bytes_searched(), bound);
}

}  // namespace lexer_test
}  // namespace zarn::pdf
