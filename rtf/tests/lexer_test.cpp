/*
 * Feeds short RTF byte strings to the lexer and compares what comes back with hand-written token
 * lists, error messages and read positions. tokens_of drives one lexer from start to end, and
 * word, text, symbol and hex build the expected tokens. Errors are collected apart from the
 * tokens, and reading goes on with the same lexer after each one, so a case also shows where the
 * lexer stands after a failure.
 */
#include "rtf/src/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zarn::rtf {
namespace lexer_test {

using namespace std::string_view_literals;

// Returns a view without copying, so the text must outlive the span and anything that still points
// into it.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Every token up to the end, lexer errors as their message in a Text token
// marked with a leading "!".
std::vector<RtfToken> tokens_of(std::string_view input, std::vector<std::string>* errors = nullptr) {
    RtfLexer lexer(bytes_of(input));
    std::vector<RtfToken> tokens;
    // The bound turns a lexer that stops consuming input into a test failure instead of a hang. A
    // failed call also uses up one of the 1000 steps, because continue still advances guard.
    for (int guard = 0; guard < 1000; ++guard) {
        auto token = rtf_lex_token(lexer);
        if (!token.ok()) {
            // The message goes into the separate list and adds nothing to the tokens; without a
            // list it is dropped.
            if (errors)
                errors->push_back(token.error().text());
            continue;
        }
        if (std::get_if<EndOfInput>(&token.value().value))
            return tokens;
        tokens.push_back(token.value());
    }
    ADD_FAILURE() << "lexer made no progress";
    return tokens;
}

// A missing parameter differs from zero: \b gives nullopt while \b0 gives 0, and the two mean
// opposite things to the parser.
RtfToken word(std::string_view name, std::optional<std::int32_t> parameter = std::nullopt) {
    return RtfToken{ControlWord{name, parameter}};
}
RtfToken text(std::string_view bytes) { return RtfToken{Text{bytes}}; }
RtfToken symbol(char c) { return RtfToken{ControlSymbol{std::uint8_t(c)}}; }
RtfToken hex(std::uint8_t value) { return RtfToken{HexByte{value}}; }

TEST(RtfLexer, TokenKinds) {
    struct Case {
        std::string_view name;
        std::string_view input;
        std::vector<RtfToken> tokens;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"braces and text", "{ab}", {RtfToken{GroupOpen{}}, text("ab"), RtfToken{GroupClose{}}}},
        {"one delimiting space is consumed", "\\b0 x", {word("b", 0), text("x")}},
        {"a second space is text", "\\b  x", {word("b"), text(" x")}},
        {"words back to back", "\\par\\par", {word("par"), word("par")}},
        {"minus without digit", "\\par-x", {word("par"), text("-x")}},
        {"negative parameter", "\\u-3999?", {word("u", -3999), text("?")}},
        {"parameter saturates high", "\\fs99999999999 ", {word("fs", 2147483647)}},
        {"lowest parameter", "\\fs-2147483648", {word("fs", -2147483647 - 1)}},
        {"parameter saturates low", "\\fs-99999999999x", {word("fs", -2147483647 - 1), text("x")}},
        {"word at the very end", "\\b", {word("b")}},
        {"hex lower", "\\'e9", {hex(0xE9)}},
        {"hex upper", "\\'E9", {hex(0xE9)}},
        {"hex with one digit at the end", "\\'4", {hex('?')}},
        {"hex with non-digits", "\\'zz", {hex('?'), text("zz")}},
        {"hex with one digit then text", "\\'4z", {hex('?'), text("z")}},
        {"quote at the end", "\\'", {hex('?')}},
        {"symbols", "\\\\\\{\\}\\*\\~", {symbol('\\'), symbol('{'), symbol('}'), symbol('*'), symbol('~')}},
        {"digit symbol", "\\1", {symbol('1')}},
        {"backslash before line end", "\\\r\\\n", {symbol('\r'), symbol('\n')}},
        {"lone backslash at the end", "\\", {symbol('\\')}},
        {"line ends split text", "one\r\ntwo", {text("one"), text("two")}},
        {"high bytes are text", "\xE9t\xE9", {text("\xE9t\xE9")}},
        {"long word is cut at 32 letters",
         "\\abcdefghijklmnopqrstuvwxyzabcdefghijklmn",
         {word("abcdefghijklmnopqrstuvwxyzabcdef"), text("ghijklmn")}},
        {"binary data", "\\bin5 ab}{\\x", {RtfToken{Binary{"ab}{\\"sv}}, text("x")}},
        {"binary without count", "\\bin x", {RtfToken{Binary{""sv}}, text("x")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tokens_of(c.input), c.tokens);
    }
}

TEST(RtfLexer, MalformedBinaryFailsAndReadsOn) {
    struct Case {
        std::string_view name;
        std::string_view input;
        std::string error;
        std::vector<RtfToken> tokens;
    };
    // The offset in a message is that of the word's backslash, 1 in "x\bin3 ab", while the
    // remaining count starts after the delimiting space, here the 2 bytes "ab". Reading resumes at
    // that same place, so the bytes that were too few for the data come back as ordinary tokens.
    const Case cases[] = {
        {"count past the end",
         "x\\bin3 ab",
         "parse error at offset 1: expected 3 bytes of binary data, found only 2 bytes remaining",
         {text("x"), text("ab")}},
        {"huge count",
         "\\bin2147483647 {}",
         "parse error at offset 0: expected 2147483647 bytes of binary data, found only 2 bytes remaining",
         {RtfToken{GroupOpen{}}, RtfToken{GroupClose{}}}},
        {"negative count",
         "\\bin-1 z",
         "parse error at offset 0: expected non-negative byte count for \\bin, found -1",
         {text("z")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        EXPECT_EQ(tokens_of(c.input, &errors), c.tokens);
        EXPECT_EQ(errors, std::vector<std::string>{c.error});
    }
}

TEST(RtfLexer, EndOfInputRepeatsAndPositionOnlyGrows) {
    RtfLexer lexer(bytes_of("{\\b x}\r\n"));
    std::size_t last = 0;
    // Six calls cover the four tokens {, \b, x and } and then the end twice, so a repeated end is
    // already part of the loop.
    for (int i = 0; i < 6; ++i) {
        auto token = rtf_lex_token(lexer);
        ASSERT_TRUE(token.ok());
        EXPECT_GE(lexer.position(), last);
        last = lexer.position();
    }
    // The input is 8 bytes long: six up to the closing brace and two for the line end, which gives
    // no token but is still consumed.
    EXPECT_EQ(lexer.position(), 8u);
    auto end = rtf_lex_token(lexer);
    ASSERT_TRUE(end.ok());
    EXPECT_TRUE(std::get_if<EndOfInput>(&end.value().value));
}

}  // namespace lexer_test
}  // namespace zarn::rtf
