/*
 * Splits PDF bytes into tokens, renders tokens and errors as text, and finds where stream data or
 * an object ends. Each call for a token starts at the stored position, skips white space and
 * comments, picks a reader by the first byte and leaves the position just past what was consumed.
 * Payloads are views of the input with their escapes undecoded, so the input must outlive the
 * lexer and its tokens. Malformed input gives a warning and then an error token or a best-effort
 * value, so lexing can go on. The boundary searches measure from the current position without
 * moving it, and remember earlier answers so that repeated searches do not rescan the same bytes.
 */
#include "pdf/src/parse/lexer.h"

#include "core/src/format.h"
#include "core/src/values.h"
#include "pdf/src/limits.h"
#include "pdf/src/object/object.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <iterator>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zarn::pdf {

namespace {

using core::Overloaded;

// The values are bit flags because one byte can belong to several classes: 'a' is Letter and
// HexDigit, and '(' is Delimiter and StringBreak. A byte with no flag, such as '*' or anything
// from 0x80 up, cannot start a number or a word.
enum CharClass : std::uint8_t {
    White = 1,       // 00 09 0A 0C 0D 20; vertical tab is not white space
    Delimiter = 2,   // % ( ) / < > [ ] { }
    Digit = 4,
    Letter = 8,      // ASCII letters only
    HexDigit = 16,
    SignOrDot = 32,  // + - .
    StringBreak = 64,  // ( ) and backslash inside a literal string
};

// A garbage run stops where a real token could start.
constexpr std::uint8_t ends_garbage = White | Delimiter | Digit | Letter | SignOrDot;

// Built at compile time, so a class test is one table load and one mask. Entries are combined with
// |=, since a plain assignment would drop a class set by an earlier loop.
constexpr std::array<std::uint8_t, 256> make_classes() {
    std::array<std::uint8_t, 256> table{};
    for (int c : {0x00, 0x09, 0x0A, 0x0C, 0x0D, 0x20})
        table[c] |= White;
    for (char c : {'%', '(', ')', '/', '<', '>', '[', ']', '{', '}'})
        table[std::uint8_t(c)] |= Delimiter;
    for (int c = '0'; c <= '9'; ++c)
        table[c] |= Digit | HexDigit;
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] |= Letter;
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] |= Letter;
    for (int c = 'a'; c <= 'f'; ++c)
        table[c] |= HexDigit;
    for (int c = 'A'; c <= 'F'; ++c)
        table[c] |= HexDigit;
    for (char c : {'+', '-', '.'})
        table[std::uint8_t(c)] |= SignOrDot;
    for (char c : {'(', ')', '\\'})
        table[std::uint8_t(c)] |= StringBreak;
    return table;
}

constexpr std::array<std::uint8_t, 256> classes = make_classes();

// The cast matters where char is signed: byte 0xE9 would otherwise become a negative index.
inline std::uint8_t class_of(char c) { return classes[std::uint8_t(c)]; }

// Comments and runs of white space are skipped sixteen bytes at a time where
// the processor has SSE2 (every x86-64 does), byte by byte elsewhere.
#if defined(__SSE2__)

// A bit per byte of the sixteen at `p`: set where the byte equals `byte`.
inline unsigned byte_mask(__m128i block, char byte) {
    // Equal bytes become 0xFF and the move gathers their top bits, so bit 0 stands for the byte at
    // the lowest address. A block starting with a line feed gives 1 for '\n'.
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(byte))));
}

// The first line feed or carriage return at or after `p`, or `end`.
const char* find_line_end(const char* p, const char* end) {
    // A block is loaded only when sixteen bytes remain, so the load stays inside the buffer. The
    // unaligned load lets the run start at any address; the last bytes are left to the loop below.
    while (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned found = byte_mask(block, '\n') | byte_mask(block, '\r');
        // The zero test is needed because __builtin_ctz has no defined result for 0. The lowest
        // set bit is the earliest match: 0b101000 gives 3.
        if (found)
            return p + __builtin_ctz(found);
        p += 16;
    }
    while (p < end && *p != '\n' && *p != '\r')
        ++p;
    return p;
}

// The first byte at or after `p` that is not white space, or `end`.
const char* skip_white_run(const char* p, const char* end) {
    while (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned white = byte_mask(block, ' ') | byte_mask(block, '\n') | byte_mask(block, '\r') |
                               byte_mask(block, '\t') | byte_mask(block, '\f') | byte_mask(block, '\0');
        // The complement also sets the bits above 15, but this test ensures that one of the low
        // sixteen is set, so the count stays below 16. The six bytes compared above must match the
        // White class, or the block loop and the tail would disagree.
        if (white != 0xFFFF)
            return p + __builtin_ctz(~white);
        p += 16;
    }
    while (p < end && (class_of(*p) & White))
        ++p;
    return p;
}

#else

const char* find_line_end(const char* p, const char* end) {
    while (p < end && *p != '\n' && *p != '\r')
        ++p;
    return p;
}

const char* skip_white_run(const char* p, const char* end) {
    while (p < end && (class_of(*p) & White))
        ++p;
    return p;
}

#endif

// Keywords with a token of their own; everything else is a Keyword.
Token word_token(std::string_view word) {
    // Choosing by length first means a word is compared with three candidates at most, and most
    // operators with none. The comparison is case-sensitive, so "Null" becomes a Keyword.
    switch (word.size()) {
    case 1:
        if (word[0] == 'R')
            return {token::R{}};
        break;
    case 3:
        if (word == "obj")
            return {token::Obj{}};
        break;
    case 4:
        if (word == "null")
            return {token::Null{}};
        if (word == "true")
            return {token::True{}};
        if (word == "xref")
            return {token::XRef{}};
        break;
    case 5:
        if (word == "false")
            return {token::False{}};
        break;
    case 6:
        if (word == "stream")
            return {token::Stream{}};
        if (word == "endobj")
            return {token::EndObj{}};
        break;
    case 7:
        if (word == "trailer")
            return {token::Trailer{}};
        break;
    case 9:
        if (word == "endstream")
            return {token::EndStream{}};
        if (word == "startxref")
            return {token::StartXRef{}};
        break;
    }
    return {token::Keyword{word}};
}

}  // namespace

// Gives the wording for people; describe_token uses it for error tokens. There is no catch-all
// among the lambdas, so a new error alternative does not compile until it has a text here.
std::string lex_error_text(const LexError& error) {
    return std::visit(Overloaded{
                          [](const lex::UnexpectedEof&) { return std::string("unexpected end of input"); },
                          [](const lex::UnexpectedByte& e) { return core::format("unexpected byte 0x{:02X}", e.byte); },
                          [](const lex::InvalidEscape& e) {
                              return core::format("invalid escape sequence \\{}", char(e.byte));
                          },
                          [](const lex::MalformedHexString&) { return std::string("malformed hex string"); },
                          [](const lex::MalformedNumber&) { return std::string("malformed number"); },
                          [](const lex::MalformedName&) { return std::string("malformed name"); },
                          [](const lex::GarbageBytes& e) {
                              return core::format("garbage bytes at offset {} (length {})", e.offset, e.length);
                          },
                      },
                      error.value);
}

// Writes the token's kind and its whole payload, unlike describe_token, which cuts long payloads
// and escapes them for reading.
std::string token_debug(const Token& token) {
    std::string out;
    auto bytes = [&out](const char* name, std::string_view payload) {
        out += name;
        out += '(';
        append_byte_list(out, payload);
        out += ')';
    };
    std::visit(Overloaded{
                   [&](const token::Integer& t) { core::format_to(out, "Integer({})", t.value); },
                   [&](const token::Real& t) {
                       out += "Real(";
                       append_real_debug(out, t.value);
                       out += ')';
                   },
                   [&](const token::Name& t) { bytes("Name", t.bytes); },
                   [&](const token::LiteralString& t) { bytes("LiteralString", t.bytes); },
                   [&](const token::HexString& t) { bytes("HexString", t.bytes); },
                   [&](const token::True&) { out += "True"; },
                   [&](const token::False&) { out += "False"; },
                   [&](const token::Null&) { out += "Null"; },
                   [&](const token::Obj&) { out += "Obj"; },
                   [&](const token::EndObj&) { out += "EndObj"; },
                   [&](const token::Stream&) { out += "Stream"; },
                   [&](const token::EndStream&) { out += "EndStream"; },
                   [&](const token::R&) { out += "R"; },
                   [&](const token::XRef&) { out += "XRef"; },
                   [&](const token::Trailer&) { out += "Trailer"; },
                   [&](const token::StartXRef&) { out += "StartXRef"; },
                   [&](const token::ArrayStart&) { out += "ArrayStart"; },
                   [&](const token::ArrayEnd&) { out += "ArrayEnd"; },
                   [&](const token::DictStart&) { out += "DictStart"; },
                   [&](const token::DictEnd&) { out += "DictEnd"; },
                   [&](const token::Keyword& t) { bytes("Keyword", t.bytes); },
                   [&](const token::Eof&) { out += "Eof"; },
                   [&](const token::Error& t) {
                       out += "Error(";
                       std::visit(Overloaded{
                                      [&](const lex::UnexpectedEof&) { out += "UnexpectedEof"; },
                                      [&](const lex::UnexpectedByte& e) {
                                          core::format_to(out, "UnexpectedByte({})", e.byte);
                                      },
                                      [&](const lex::InvalidEscape& e) {
                                          core::format_to(out, "InvalidEscape({})", e.byte);
                                      },
                                      [&](const lex::MalformedHexString&) { out += "MalformedHexString"; },
                                      [&](const lex::MalformedNumber&) { out += "MalformedNumber"; },
                                      [&](const lex::MalformedName&) { out += "MalformedName"; },
                                      [&](const lex::GarbageBytes& e) {
                                          // Doubled braces in the format stand for literal ones:
                                          // offset 5 and length 2 give GarbageBytes { offset: 5,
                                          // length: 2 }.
                                          core::format_to(out, "GarbageBytes {{ offset: {}, length: {} }}", e.offset,
                                                          e.length);
                                      },
                                  },
                                  t.error.value);
                       out += ')';
                   },
               },
               token.value);
    return out;
}

namespace {

// Payload bytes a description shows before it cuts with "…".
constexpr std::size_t described_bytes = 32;

// How a payload's unprintable bytes are written: "#" and two hex digits in
// names and keywords (their bytes are as written, "#" escapes included), a
// backslash and three octal digits in strings (their bytes are decoded, so a
// backslash is escaped again).
enum class Escaping : std::uint8_t { NameHex, StringOctal };

// In NameHex mode a blank becomes #20, while a '#' already in the bytes passes through, so an
// escape written in the file shows as it was. In StringOctal mode a line feed becomes \012 and a
// backslash \134.
void append_escaped(std::string& out, std::string_view bytes, Escaping escaping) {
    constexpr char hex[] = "0123456789ABCDEF";
    const bool octal = escaping == Escaping::StringOctal;
    for (std::size_t i = 0; i < bytes.size() && i < described_bytes; ++i) {
        // Works on the unsigned value so that high bytes fail the test against 0x7F and shift
        // without sign bits. Byte 0xE9 (233) then splits into 3, 5 and 1, giving \351.
        auto byte = static_cast<unsigned char>(bytes[i]);
        // A blank reads plainly inside a string; in a name it needs its escape.
        bool printable = (byte > 0x20 || (octal && byte == 0x20)) && byte < 0x7F;
        if (printable && !(octal && byte == '\\')) {
            out += char(byte);
        } else if (octal) {
            out += '\\';
            out += char('0' + (byte >> 6));
            out += char('0' + ((byte >> 3) & 7));
            out += char('0' + (byte & 7));
        } else {
            out += '#';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    // The limit counts payload bytes rather than written characters, so 32 bytes can take up to
    // 128 characters. A payload of exactly 32 bytes gets no ellipsis.
    if (bytes.size() > described_bytes)
        out += "\u2026";
}

}  // namespace

// Describes a token for messages. Delimiters are put back around names and strings, because the
// payload views exclude them.
std::string describe_token(const Token& token) {
    std::string out;
    std::visit(Overloaded{
                   [&](const token::Integer& t) { core::format_to(out, "integer {}", t.value); },
                   [&](const token::Real& t) {
                       out += "real ";
                       // The plain to_chars form writes the shortest digits that read back as the
                       // same double, 24 characters at most, so the array cannot run out and the
                       // error code needs no check.
                       std::array<char, 32> digits{};
                       auto written = std::to_chars(digits.data(), digits.data() + digits.size(), t.value);
                       out.append(digits.data(), written.ptr);
                   },
                   [&](const token::Name& t) {
                       out += "name /";
                       append_escaped(out, t.bytes, Escaping::NameHex);
                   },
                   [&](const token::LiteralString& t) {
                       out += "string (";
                       append_escaped(out, t.bytes, Escaping::StringOctal);
                       out += ')';
                   },
                   [&](const token::HexString& t) {
                       // The digits as written.
                       out += "hex string <";
                       append_escaped(out, t.bytes, Escaping::NameHex);
                       out += '>';
                   },
                   [&](const token::True&) { out += "true"; },
                   [&](const token::False&) { out += "false"; },
                   [&](const token::Null&) { out += "null"; },
                   [&](const token::Obj&) { out += "keyword 'obj'"; },
                   [&](const token::EndObj&) { out += "keyword 'endobj'"; },
                   [&](const token::Stream&) { out += "keyword 'stream'"; },
                   [&](const token::EndStream&) { out += "keyword 'endstream'"; },
                   [&](const token::R&) { out += "keyword 'R'"; },
                   [&](const token::XRef&) { out += "keyword 'xref'"; },
                   [&](const token::Trailer&) { out += "keyword 'trailer'"; },
                   [&](const token::StartXRef&) { out += "keyword 'startxref'"; },
                   [&](const token::ArrayStart&) { out += "'['"; },
                   [&](const token::ArrayEnd&) { out += "']'"; },
                   [&](const token::DictStart&) { out += "'<<'"; },
                   [&](const token::DictEnd&) { out += "'>>'"; },
                   [&](const token::Keyword& t) {
                       out += "keyword '";
                       append_escaped(out, t.bytes, Escaping::NameHex);
                       out += '\'';
                   },
                   [&](const token::Eof&) { out += "end of input"; },
                   [&](const token::Error& t) { out += lex_error_text(t.error); },
               },
               token.value);
    return out;
}

// Keeps a pointer and a size and copies no bytes. Both constructors reduce to the same char view,
// so all the scanning code has one form of input.
PdfLexer::PdfLexer(std::span<const std::uint8_t> input, std::shared_ptr<PdfDiagnosticsSink> sink)
    : m_data(reinterpret_cast<const char*>(input.data())), m_size(input.size()), m_sink(std::move(sink)) {}

PdfLexer::PdfLexer(std::string_view input, std::shared_ptr<PdfDiagnosticsSink> sink)
    : m_data(input.data()), m_size(input.size()), m_sink(std::move(sink)) {}

// The count goes up even when no sink is attached, so it reflects the problems met and not the
// messages delivered.
void PdfLexer::warn(std::uint64_t offset, PdfWarningKind kind, std::string message) {
    ++m_warning_count;
    if (m_sink)
        m_sink->warning(pdf_warning_at(offset, kind, std::move(message)));
}

// Scans with a local pointer and stores the position once the token's extent is known. At the end
// of input it returns Eof, and does so again on each later call.
Token PdfLexer::next_token() {
    const char* p = m_data + m_position;
    const char* end = m_data + m_size;
    while (p < end) {
        char c = *p;
        if (class_of(c) & White) {
            ++p;
            // A second white byte starts a run (indentation, padding): it is
            // skipped a block at a time. One byte between tokens, the usual
            // case, costs no more than before.
            if (p < end && (class_of(*p) & White))
                p = skip_white_run(p, end);
            continue;
        }
        if (c != '%')
            break;
        // A comment runs to the first line feed, or carriage return (with a
        // line feed right after it), which it includes.
        p = find_line_end(p + 1, end);
        // The comment may have reached the end of the buffer, in which case there is no line end
        // to step over. A carriage return and line feed pair is taken as one line end.
        if (p < end) {
            if (*p++ == '\r' && p < end && *p == '\n')
                ++p;
        }
    }
    if (p == end) {
        m_position = m_size;
        return {token::Eof{}};
    }

    char c = *p;
    switch (c) {
    case '(':
        return lex_literal_string(p);
    case '<':
        // Two characters decide between a dictionary and a hex string, so "<<<41>" reads as
        // DictStart followed by a hex string holding "41".
        if (p + 1 < end && p[1] == '<') {
            m_position = std::uint64_t(p + 2 - m_data);
            return {token::DictStart{}};
        }
        return lex_hex_string(p);
    case '>':
        if (p + 1 < end && p[1] == '>') {
            m_position = std::uint64_t(p + 2 - m_data);
            return {token::DictEnd{}};
        }
        // The stray bracket is consumed before the error is returned; otherwise the next call
        // would meet it again and make no progress.
        m_position = std::uint64_t(p + 1 - m_data);
        warn(std::uint64_t(p - m_data), PdfWarningKind::GarbageBytes, "unexpected '>' outside of hex string");
        return {token::Error{{lex::UnexpectedByte{0x3E}}}};
    case '/': {
        // The slash is left out of the payload and "#" escapes stay as written: "/A#20B(" gives
        // "A#20B" and stops at the parenthesis. A slash followed at once by white space or a
        // delimiter gives an empty name.
        const char* name = ++p;
        while (p < end && !(class_of(*p) & (White | Delimiter)))
            ++p;
        m_position = std::uint64_t(p - m_data);
        return {token::Name{std::string_view(name, std::size_t(p - name))}};
    }
    case '[':
        m_position = std::uint64_t(p + 1 - m_data);
        return {token::ArrayStart{}};
    case ']':
        m_position = std::uint64_t(p + 1 - m_data);
        return {token::ArrayEnd{}};
    // The quote characters are text-showing operators in content streams. They have no class in
    // the table, so without these cases they would be reported as garbage.
    case '"':
    case '\'':
        m_position = std::uint64_t(p + 1 - m_data);
        return {token::Keyword{std::string_view(p, 1)}};
    default:
        break;
    }
    // What is left over goes to lex_garbage: bytes without a class, and the delimiters ')', '{'
    // and '}', which have no case above.
    std::uint8_t cls = class_of(c);
    if (cls & (Digit | SignOrDot))
        return lex_number(p);
    if (cls & Letter)
        return lex_word(p);
    return lex_garbage(p);
}

namespace {

// 10^0 to 10^22, the powers of ten a double holds exactly.
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

// Takes an optional sign, then digits with at most one dot, and stops at the first byte that does
// not fit. "1.2.3" therefore gives 1.2 and then .3, and "1-2" gives 1 and then -2. Short numbers
// are built from the digits gathered on the way; longer ones are parsed again from the text.
Token PdfLexer::lex_number(const char* start) {
    const char* end = m_data + m_size;
    const char* p = start;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    std::uint64_t magnitude = 0;
    std::uint32_t digits = 0;
    std::uint32_t fraction_digits = 0;
    bool dot = false;
    for (; p < end; ++p) {
        char c = *p;
        if (class_of(c) & Digit) {
            // 18 digits cannot overflow 64 bits; longer runs go to from_chars.
            if (digits < 18)
                magnitude = magnitude * 10 + std::uint64_t(c - '0');
            // Digits keep being counted after the magnitude stops growing, so the count tells the
            // code below whether the magnitude is complete. Leading zeros count too.
            ++digits;
            fraction_digits += dot ? 1 : 0;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            break;
        }
    }
    m_position = std::uint64_t(p - m_data);
    auto offset = std::uint64_t(start - m_data);
    // A lone sign or dot ends up here. At least that one byte has been consumed, so "--5" gives an
    // error and then -5.
    if (digits == 0) {
        warn(offset, PdfWarningKind::MalformedToken, "malformed number token");
        return {token::Error{{lex::MalformedNumber{}}}};
    }
    // With at most 18 digits the magnitude is below 10^18, which fits a signed 64-bit value with
    // either sign.
    if (!dot && digits <= 18)
        return {token::Integer{negative ? -std::int64_t(magnitude) : std::int64_t(magnitude)}};

    // Most reals of a content stream have a few digits: their digits and
    // the power of ten are both exact doubles, so one division gives the
    // correctly rounded value, the one from_chars gives, at a fraction of
    // its cost.
    if (dot && digits <= 15 && fraction_digits < std::size(exact_powers_of_ten)) {
        // "-12.50" arrives as magnitude 1250 with 2 fraction digits, so 1250 / 100 = 12.5 and the
        // sign is applied last. Fifteen digits keep the magnitude below 2^53, where every integer
        // is an exact double.
        const double value = double(magnitude) / exact_powers_of_ten[fraction_digits];
        return {token::Real{negative ? -value : value}};
    }

    std::string_view text(start, std::size_t(p - start));
    // from_chars takes no "+" sign; the text keeps it for messages.
    const char* first = *start == '+' ? start + 1 : start;
    if (dot) {
        double value = 0.0;
        auto [ptr, ec] = std::from_chars(first, p, value);
        // Success requires that the whole text was used, not just a leading part, since the
        // position already stands after all of it.
        if (ec != std::errc() || ptr != p) {
            warn(offset, PdfWarningKind::MalformedToken, core::format("unparseable real number: {}", text));
            return {token::Error{{lex::MalformedNumber{}}}};
        }
        return {token::Real{value}};
    }
    // Reached with 19 digits or more and no dot. The integer reading comes first because such a
    // number can still fit: 9223372036854775807 stays an integer, while 9223372036854775808 fails
    // here and becomes a real with a warning.
    std::int64_t integer = 0;
    auto [ptr, ec] = std::from_chars(first, p, integer);
    if (ec == std::errc() && ptr == p)
        return {token::Integer{integer}};
    double value = 0.0;
    auto [real_ptr, real_ec] = std::from_chars(first, p, value);
    if (real_ec != std::errc() || real_ptr != p) {
        warn(offset, PdfWarningKind::MalformedToken, core::format("unparseable number: {}", text));
        return {token::Error{{lex::MalformedNumber{}}}};
    }
    warn(offset, PdfWarningKind::MalformedToken, core::format("integer overflow, treating as real: {}", text));
    return {token::Real{value}};
}

// Words are runs of letters, so a digit ends one: "d0" comes out as the Keyword "d" and the
// Integer 0, and code that wants such an operator has to join the two.
Token PdfLexer::lex_word(const char* start) {
    const char* end = m_data + m_size;
    const char* p = start + 1;
    while (p < end && (class_of(*p) & Letter))
        ++p;
    // The path and text operators B*, T*, W*, b* and f* carry their star.
    if (p - start == 1 && p < end && *p == '*') {
        char c = *start;
        if (c == 'B' || c == 'T' || c == 'W' || c == 'b' || c == 'f')
            ++p;
    }
    m_position = std::uint64_t(p - m_data);
    return word_token(std::string_view(start, std::size_t(p - start)));
}

// Returns the raw bytes between the outer parentheses. Balanced inner pairs belong to the string:
// "(a(b)c)" takes the depth 1, 2, 1, 0 and yields "a(b)c".
Token PdfLexer::lex_literal_string(const char* start) {
    const char* end = m_data + m_size;
    const char* content = start + 1;
    const char* p = content;
    std::uint32_t depth = 1;
    auto offset = std::uint64_t(start - m_data);
    while (p < end) {
        char c = *p;
        if (!(class_of(c) & StringBreak)) {
            ++p;
            continue;
        }
        if (c == '\\') {
            // A backslash as the very last byte has nothing to escape, and stepping over two bytes
            // would put the pointer past the end.
            if (end - p == 1) {
                warn(offset, PdfWarningKind::MalformedString, "unterminated literal string (EOF after backslash)");
                m_position = m_size;
                return {token::LiteralString{std::string_view(content, std::size_t(end - content))}};
            }
            // Skipping the escaped byte keeps "\(" and "\)" out of the depth count. For an octal
            // escape this passes the first digit, and the others are plain bytes to this loop.
            p += 2;
            continue;
        }
        if (c == '(') {
            // The parenthesis that goes over the limit is kept in the payload and consumed, and
            // lexing resumes right after it.
            if (depth == limits::max_string_nesting) {
                // Cut here rather than scan on: a run of opening parentheses
                // would otherwise swallow the rest of the file.
                warn(offset, PdfWarningKind::MalformedString,
                     core::format("literal string nesting depth exceeded {} (truncated)", limits::max_string_nesting));
                ++p;
                m_position = std::uint64_t(p - m_data);
                return {token::LiteralString{std::string_view(content, std::size_t(p - content))}};
            }
            // Of the three StringBreak bytes only ')' can reach the second branch. The payload
            // ends before the parenthesis that brings the depth to 0, and the position goes after
            // it.
            ++depth;
        } else if (--depth == 0) {
            m_position = std::uint64_t(p + 1 - m_data);
            return {token::LiteralString{std::string_view(content, std::size_t(p - content))}};
        }
        ++p;
    }
    // An unclosed string takes everything to the end of input, so the next token is Eof.
    warn(offset, PdfWarningKind::MalformedString, "unterminated literal string");
    m_position = m_size;
    return {token::LiteralString{std::string_view(content, std::size_t(end - content))}};
}

// Finds the extent without converting digits. White space and non-hex bytes stay in the payload,
// so whoever decodes it must skip them and deal with an odd number of digits.
Token PdfLexer::lex_hex_string(const char* start) {
    const char* end = m_data + m_size;
    const char* content = start + 1;
    for (const char* p = content; p < end; ++p) {
        char c = *p;
        if (c == '>') {
            m_position = std::uint64_t(p + 1 - m_data);
            return {token::HexString{std::string_view(content, std::size_t(p - content))}};
        }
        if (!(class_of(c) & (White | HexDigit))) {
            warn(std::uint64_t(p - m_data), PdfWarningKind::MalformedString,
                 core::format("non-hex character 0x{:02X} in hex string, skipping", std::uint8_t(c)));
        }
    }
    warn(std::uint64_t(content - m_data), PdfWarningKind::MalformedString, "unterminated hex string");
    m_position = m_size;
    return {token::HexString{std::string_view(content, std::size_t(end - content))}};
}

// The first byte is taken whatever its class, which guarantees progress on a stray ')' or '}'.
// Since a delimiter also ends the run, "))" gives two error tokens of one byte each.
Token PdfLexer::lex_garbage(const char* start) {
    const char* end = m_data + m_size;
    const char* p = start + 1;
    while (p < end && !(class_of(*p) & ends_garbage))
        ++p;
    m_position = std::uint64_t(p - m_data);
    auto offset = std::uint64_t(start - m_data);
    auto count = std::uint64_t(p - start);
    warn(offset, PdfWarningKind::GarbageBytes, core::format("skipped {} garbage byte(s), resynchronizing", count));
    return {token::Error{{lex::GarbageBytes{offset, count}}}};
}

// Finds the first whole keyword at or after a position. Each m_searched entry maps the start of a
// searched range to the keyword found from there, or to m_size for none. After a search from 100
// finds 500, any start from 100 to 500 is answered from the map, while 501 needs a new search.
std::optional<std::uint64_t> KeywordIndex::find(std::string_view data, std::uint64_t from) {
    // Buffers are told apart by address and size, so the bytes must not change while remembered
    // answers are in use.
    if (data.data() != m_data || data.size() != m_size) {
        m_searched.clear();
        m_data = data.data();
        m_size = data.size();
    }
    // Ranges do not overlap, so the one starting at or before the position is the only one that
    // can cover it.
    auto next = m_searched.upper_bound(from);
    if (next != m_searched.begin()) {
        auto known = std::prev(next);
        if (from <= known->second)
            return known->second < m_size ? std::optional(known->second) : std::nullopt;
    }
    // Also keeps the subtraction and substr below in range when the position lies past the end.
    if (from >= m_size)
        return std::nullopt;

    // Search up to the next searched range; the window reaches 8 bytes into
    // it so that a keyword starting just before it is seen whole.
    std::uint64_t limit = next == m_searched.end() ? m_size : next->first;
    // A match starting at limit - 1 ends keyword size - 1 bytes past the limit. For the 3 bytes of
    // "obj" the window reaches 2 bytes over.
    std::uint64_t window_end = std::min(m_size, limit + m_keyword.size() - 1);
    std::string_view window = data.substr(from, window_end - from);
    m_bytes_searched += window.size();
    std::uint64_t found = m_size;
    bool joined_next = true;
    for (std::size_t j = 0;; ++j) {
        j = window.find(m_keyword, j);
        if (j == std::string_view::npos || from + j >= limit)
            break;
        // The byte after the keyword must be white space, a delimiter or the end of the buffer, so
        // "objx" is passed over. The byte before is not tested, so "obj" is also found inside
        // "endobj", which find_object_boundary relies on.
        std::uint64_t after = from + j + m_keyword.size();
        if (after == m_size || (class_of(data[after]) & (White | Delimiter))) {
            found = from + j;
            joined_next = false;
            break;
        }
    }
    if (joined_next && next != m_searched.end()) {
        // Nothing before the next range, so its answer holds from here on.
        found = next->second;
        // The next range's answer must be read before the entry is erased. With 100 mapped to 500
        // and nothing found from 50 to 99, one entry mapping 50 to 500 replaces it, and the map
        // stays free of overlaps.
        m_searched.erase(next);
    }
    m_searched[from] = found;
    return found < m_size ? std::optional(found) : std::nullopt;
}

namespace {

bool is_white(char c) { return class_of(c) & White; }
bool is_digit_char(char c) { return c >= '0' && c <= '9'; }

// Where the "N G " before an "obj" keyword at `at` starts, when they are
// there: white space, digits, white space, digits, white space.
std::optional<std::uint64_t> header_start(std::string_view data, std::uint64_t at) {
    std::uint64_t p = at;
    for (int part = 0; part < 2; ++part) {
        if (p == 0 || !is_white(data[p - 1]))
            return std::nullopt;
        while (p > 0 && is_white(data[p - 1]))
            --p;
        if (p == 0 || !is_digit_char(data[p - 1]))
            return std::nullopt;
        while (p > 0 && is_digit_char(data[p - 1]))
            --p;
    }
    return p;
}

}  // namespace

// Returns the start of the next "endobj" or, unless endobj_only is set, of the next "N G obj"
// header. One index for "obj" serves both, because the longer keyword ends in it.
std::optional<std::uint64_t> EndstreamIndex::find_object_boundary(std::string_view data, std::uint64_t from,
                                                                   bool endobj_only) {
    // Each candidate that is neither ends one index search and starts the
    // next just after it, so the buffer is still searched once in all.
    for (std::uint64_t at = from;;) {
        auto found = m_obj.find(data, at);
        if (!found)
            return std::nullopt;
        // An "endobj" at 200 is found as "obj" at 203, hence the step back of 3. The comparison
        // with from keeps the subtraction from wrapping and rejects a word that began before the
        // search.
        if (*found >= from + 3 && data.substr(*found - 3, 3) == "end")
            return *found - 3;
        if (!endobj_only) {
            if (auto start = header_start(data, *found); start && *start >= from)
                return start;
        }
        at = *found + 1;
    }
}

// Gives a distance from the current position, not an offset in the buffer. Though const, it
// creates the index on first use and fills it, so later searches gain from earlier ones.
std::optional<std::uint64_t> PdfLexer::find_object_boundary(bool endobj_only) const {
    if (!m_endstreams)
        m_endstreams = std::make_shared<EndstreamIndex>();
    auto at = m_endstreams->find_object_boundary(input(), m_position, endobj_only);
    if (!at)
        return std::nullopt;
    return *at - m_position;
}

// Gives the number of data bytes before the next "endstream", for finding a stream's extent by
// search. The nine letters of the keyword must fit in what is left.
std::optional<std::uint64_t> PdfLexer::find_endstream() const {
    if (m_size - m_position < 9)
        return std::nullopt;
    if (!m_endstreams)
        m_endstreams = std::make_shared<EndstreamIndex>();
    auto at = m_endstreams->find(input(), m_position);
    if (!at)
        return std::nullopt;
    const char* data = m_data + m_position;
    // One line end before the keyword is left out of the data. "AB\r\nendstream" has j = 4 and
    // gives 2, and "AB\n\nendstream" also has j = 4 but gives 3, since a second line feed counts
    // as data. The tests on j keep the look back from going before the current position.
    std::uint64_t j = *at - m_position;
    if (j >= 1 && data[j - 1] == '\n')
        return (j >= 2 && data[j - 2] == '\r') ? j - 2 : j - 1;
    if (j >= 1 && data[j - 1] == '\r')
        return j - 1;
    return j;
}

}  // namespace zarn::pdf
