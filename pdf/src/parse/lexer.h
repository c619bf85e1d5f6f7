// PdfLexer: cuts a byte buffer into PDF tokens. It serves the object parser,
// the structure parser and the resolver, and the content interpreter, which
// receives operators as Keyword tokens. It never fails: malformed input
// becomes a warning plus a usable token or an Error token, and every call
// but one at the end consumes at least one byte, so looping until Eof ends.
// Tokens are views into the input (undecoded); the lexer allocates only for
// warning messages and the index of its stream searches.
#pragma once

#include "pdf/src/object/diagnostics.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace zarn::pdf {

// What went wrong in a malformed token. next_token produces only
// UnexpectedByte (a stray ">"), MalformedNumber and GarbageBytes.
namespace lex {
struct UnexpectedEof {
    bool operator==(const UnexpectedEof&) const = default;
};
struct UnexpectedByte {
    std::uint8_t byte = 0;
    bool operator==(const UnexpectedByte&) const = default;
};
struct InvalidEscape {
    std::uint8_t byte = 0;
    bool operator==(const InvalidEscape&) const = default;
};
struct MalformedHexString {
    bool operator==(const MalformedHexString&) const = default;
};
struct MalformedNumber {
    bool operator==(const MalformedNumber&) const = default;
};
struct MalformedName {
    bool operator==(const MalformedName&) const = default;
};
struct GarbageBytes {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    bool operator==(const GarbageBytes&) const = default;
};
}  // namespace lex

struct LexError {
    std::variant<lex::UnexpectedEof, lex::UnexpectedByte, lex::InvalidEscape, lex::MalformedHexString,
                 lex::MalformedNumber, lex::MalformedName, lex::GarbageBytes>
        value;
    bool operator==(const LexError&) const = default;
};

// "unexpected byte 0x3E", "garbage bytes at offset 5, length 2", ...
std::string lex_error_text(const LexError& error);

// Token kinds. Byte payloads view the lexer's input, still encoded.
namespace token {
struct Integer {
    std::int64_t value = 0;
    bool operator==(const Integer&) const = default;
};
struct Real {
    double value = 0.0;
    bool operator==(const Real&) const = default;  // 0.0 == -0.0; NaN equals nothing
};
struct Name {
    std::string_view bytes;  // after "/", "#" escapes still encoded
    bool operator==(const Name&) const = default;
};
struct LiteralString {
    std::string_view bytes;  // between the outer parentheses, escapes still encoded
    bool operator==(const LiteralString&) const = default;
};
struct HexString {
    std::string_view bytes;  // between "<" and ">", white space and stray bytes included
    bool operator==(const HexString&) const = default;
};
#define ZARN_PDF_UNIT_TOKEN(Name) \
    struct Name {                 \
        bool operator==(const Name&) const = default; \
    }
ZARN_PDF_UNIT_TOKEN(True);
ZARN_PDF_UNIT_TOKEN(False);
ZARN_PDF_UNIT_TOKEN(Null);
ZARN_PDF_UNIT_TOKEN(Obj);
ZARN_PDF_UNIT_TOKEN(EndObj);
ZARN_PDF_UNIT_TOKEN(Stream);
ZARN_PDF_UNIT_TOKEN(EndStream);
ZARN_PDF_UNIT_TOKEN(R);
ZARN_PDF_UNIT_TOKEN(XRef);
ZARN_PDF_UNIT_TOKEN(Trailer);
ZARN_PDF_UNIT_TOKEN(StartXRef);
ZARN_PDF_UNIT_TOKEN(ArrayStart);
ZARN_PDF_UNIT_TOKEN(ArrayEnd);
ZARN_PDF_UNIT_TOKEN(DictStart);
ZARN_PDF_UNIT_TOKEN(DictEnd);
ZARN_PDF_UNIT_TOKEN(Eof);
#undef ZARN_PDF_UNIT_TOKEN
// Any bare word that is not one of the keywords above (content operators).
struct Keyword {
    std::string_view bytes;
    bool operator==(const Keyword&) const = default;
};
struct Error {
    LexError error;
    bool operator==(const Error&) const = default;
};
}  // namespace token

struct Token {
    std::variant<token::Integer, token::Real, token::Name, token::LiteralString, token::HexString, token::True,
                 token::False, token::Null, token::Obj, token::EndObj, token::Stream, token::EndStream, token::R,
                 token::XRef, token::Trailer, token::StartXRef, token::ArrayStart, token::ArrayEnd,
                 token::DictStart, token::DictEnd, token::Keyword, token::Eof, token::Error>
        value;

    template <class T>
    bool is() const {
        return std::holds_alternative<T>(value);
    }
    bool operator==(const Token&) const = default;
};

// The debug form: "Integer(5)", "Name([70, 111, 111])", "EndObj",
// "Error(GarbageBytes { offset: 5, length: 2 })".
std::string token_debug(const Token& token);

// The form messages show a person: "integer 5", "name /Foo", "string (ab)",
// "hex string <4142>", "keyword 'endobj'", "'<<'", "end of input", or the
// lexer error's text ("garbage bytes at offset 5 (length 2)"). Long payloads
// are cut after 32 bytes with "…"; bytes outside printable ASCII are escaped.
std::string describe_token(const Token& token);

// Where the occurrences of one keyword in one buffer lie, learnt as callers
// ask for them. Every byte is searched once however many callers ask, so a
// file of many streams without "endstream" costs linear time instead of one
// scan to the end per stream.
class KeywordIndex {
public:
    // `keyword` must outlive the index (a literal).
    explicit KeywordIndex(std::string_view keyword) : m_keyword(keyword) {}

    // Where the first keyword followed by white space, a delimiter or the
    // end starts at or after `from`; nothing when none does. Given another
    // buffer than before, it forgets what it learnt.
    std::optional<std::uint64_t> find(std::string_view data, std::uint64_t from);

    // Bytes compared so far, searches of overlapping windows included.
    std::uint64_t bytes_searched() const { return m_bytes_searched; }

private:
    std::string_view m_keyword;
    const char* m_data = nullptr;
    std::uint64_t m_size = 0;
    std::uint64_t m_bytes_searched = 0;
    // Searched ranges, disjoint: no keyword starts in [first, second), and
    // one starts at second unless second is the buffer's size.
    std::map<std::uint64_t, std::uint64_t> m_searched;
};

// Where the "endstream" keywords of one buffer lie, and the "obj" keywords
// that end an object ("endobj") or start the next ("N G obj"), for stream
// data whose end is not where its /Length says. Lexers over the same buffer
// may share one; it is not thread-safe.
class EndstreamIndex {
public:
    // The first "endstream" at or after `from`, as KeywordIndex::find.
    std::optional<std::uint64_t> find(std::string_view data, std::uint64_t from) {
        return m_endstream.find(data, from);
    }
    // Where the first "endobj", or "N G obj" header unless `endobj_only`,
    // at or after `from` starts; nothing when none does.
    std::optional<std::uint64_t> find_object_boundary(std::string_view data, std::uint64_t from,
                                                      bool endobj_only = false);

    // Bytes compared so far for "endstream", and for the object boundaries.
    std::uint64_t bytes_searched() const { return m_endstream.bytes_searched(); }
    std::uint64_t boundary_bytes_searched() const { return m_obj.bytes_searched(); }

private:
    KeywordIndex m_endstream{"endstream"};
    KeywordIndex m_obj{"obj"};
};

class PdfLexer {
public:
    // `input` must outlive the lexer and its tokens. A null sink drops warnings.
    PdfLexer(std::span<const std::uint8_t> input, std::shared_ptr<PdfDiagnosticsSink> sink);
    PdfLexer(std::string_view input, std::shared_ptr<PdfDiagnosticsSink> sink);

    // Skips white space and comments and returns the next token, leaving the
    // position after it. At the end it returns Eof on every call.
    Token next_token();

    // The length of stream data starting at the position: the distance to the
    // first "endstream" followed by white space, a delimiter or the end, less
    // one end-of-line marker before it. Nothing when no such keyword follows.
    // The position does not move. The search goes through the lexer's
    // EndstreamIndex, made on the first call unless one was shared.
    std::optional<std::uint64_t> find_endstream() const;
    // The distance from the position to the first "endobj" (or "N G obj",
    // unless `endobj_only`) at or after it, through the same index; nothing
    // when none follows. Header-like bytes are common in uncompressed data,
    // "endobj" is not: where an "endstream" follows, only "endobj" should
    // overrule it.
    std::optional<std::uint64_t> find_object_boundary(bool endobj_only = false) const;

    // Lets lexers over the same buffer (one per object of a file) search
    // each byte for "endstream" once between them.
    void share_endstream_index(std::shared_ptr<EndstreamIndex> index) { m_endstreams = std::move(index); }
    const std::shared_ptr<EndstreamIndex>& endstream_index() const { return m_endstreams; }

    std::uint64_t position() const { return m_position; }
    // Positions past the end are clamped to the end, so a length read from
    // the input can never put the lexer outside it.
    void set_position(std::uint64_t position) { m_position = position < m_size ? position : m_size; }

    std::uint64_t size() const { return m_size; }
    std::string_view input() const { return {m_data, m_size}; }
    const std::shared_ptr<PdfDiagnosticsSink>& sink() const { return m_sink; }

    // How many warnings this lexer has sent; lets a caller tell whether a
    // token it looked at was clean.
    std::uint64_t warning_count() const { return m_warning_count; }

private:
    Token lex_number(const char* start);
    Token lex_word(const char* start);
    Token lex_literal_string(const char* start);
    Token lex_hex_string(const char* start);
    Token lex_garbage(const char* start);
    void warn(std::uint64_t offset, PdfWarningKind kind, std::string message);

    const char* m_data;  // owned by the caller: the file or a decoded buffer
    std::uint64_t m_size;
    std::uint64_t m_position = 0;
    std::uint64_t m_warning_count = 0;
    std::shared_ptr<PdfDiagnosticsSink> m_sink;
    mutable std::shared_ptr<EndstreamIndex> m_endstreams;
};

}  // namespace zarn::pdf
