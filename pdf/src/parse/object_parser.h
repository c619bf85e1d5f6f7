// PdfObjectParser: turns the lexer's tokens into one PdfObject. It decodes
// string escapes and name escapes, recognises "n g R" references, nests
// arrays and dictionaries under depth and size caps, and settles the data
// length of streams even when /Length is wrong, indirect or missing. Damaged
// collections come back partial with a warning; only what cannot be an object
// at all is an error. Offsets in warnings, errors and stream data are
// positions in the parser's input.
#pragma once

#include "core/src/limits.h"
#include "core/src/result.h"
#include "pdf/src/limits.h"
#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/error.h"
#include "pdf/src/object/object.h"
#include "pdf/src/parse/lexer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace zarn::pdf {

class PdfObjectParser {
public:
    // `input` must outlive the parser. Warnings of the lexer and the parser go
    // to `sink`; a null sink drops them.
    PdfObjectParser(std::span<const std::uint8_t> input, std::shared_ptr<PdfDiagnosticsSink> sink);
    PdfObjectParser(std::string_view input, std::shared_ptr<PdfDiagnosticsSink> sink);

    // Reads one object and leaves the position after it (for a stream, after
    // "endstream" when it follows the data, else right after the data).
    // Fails with a Parse error when the first token cannot start an object,
    // with ResourceLimit when a collection would pass 1,000,000 members. An
    // array or dictionary nested deeper than 256 levels is read past and
    // stands as null, with a warning (ResourceLimit), so the levels above it
    // keep their other values; an inner error carries "parsing array element",
    // "parsing array", "parsing dictionary value" or "parsing dictionary"
    // contexts. End of input inside a collection gives the partial
    // collection and a warning; an out-of-range reference gives null and a
    // warning; a wrong stream /Length is repaired with a warning: the data
    // then ends at "endstream", or, when "endobj" or the next "N G obj"
    // comes first or there is no "endstream", there; a stream with neither a
    // usable /Length nor any of those ends at the end of the input. After an
    // error the position is wherever reading stopped.
    core::Result<PdfObject, PdfError> parse_object();

    // The rest of a dictionary after "<<", and the stream that may follow it.
    // Does not count toward the nesting depth; parse_object does that.
    core::Result<PdfObject, PdfError> parse_dictionary();

    std::uint64_t position() const { return m_lexer.position(); }
    // Clamped to the end of the input.
    void set_position(std::uint64_t position) { m_lexer.set_position(position); }

    PdfLexer& lexer() { return m_lexer; }
    std::uint32_t depth() const { return m_depth; }

    std::uint64_t collection_limit() const { return m_collection_limit; }
    // Lowers (or raises) the member cap; 1,000,000 unless set.
    void set_collection_limit(std::uint64_t limit) { m_collection_limit = limit; }

private:
    // parse_object once `token`, which starts at `start`, has been read.
    core::Result<PdfObject, PdfError> parse_object_from(std::uint64_t start, const Token& token);
    core::Result<PdfObject, PdfError> parse_array();
    core::Result<PdfObject, PdfError> parse_nested_dictionary();
    core::Result<PdfObject, PdfError> parse_array_members();
    // Reads the first token of a collection's next member, once. A token
    // that warned is not cached: the loop reads it a second time, as a
    // look-ahead and then a read would, so that its warnings come twice as
    // the look-ahead rule says; `warned` tells it so.
    Token read_member_token(bool& warned);
    // Reads the token at `start` again (its second reading).
    void reread(std::uint64_t start);
    PdfStream settle_stream(PdfDictionary dict);
    // Reads past a collection whose opening token was just read, and stands
    // null for it.
    PdfObject drop_too_deep(std::uint64_t start);
    void warn(std::uint64_t offset, PdfWarningKind kind, std::string message);

    // The next token, from the cache when it was lexed cleanly before at this
    // position. Every lookahead reads and then restores the position, so
    // most tokens are asked for two or three times; a token that warned is
    // lexed again so its warnings repeat as the lookahead rule says.
    Token read();
    Token peek();

    struct CachedToken {
        std::uint64_t start = UINT64_MAX;
        std::uint64_t end = 0;
        Token token;
    };

    PdfLexer m_lexer;
    std::uint32_t m_depth = 0;
    std::uint64_t m_collection_limit = limits::max_collection_members;
    std::array<CachedToken, 4> m_cache{};
    std::size_t m_cache_next = 0;
};

// A parser over a decoded buffer (an object stream) whose warnings are
// dropped.
PdfObjectParser new_object_parser(std::span<const std::uint8_t> input);

// Name bytes with "#xx" escapes decoded; a "#" without two hex digits after
// it stays as it is.
std::string decode_name(std::string_view raw);
// The bytes of a literal string from its raw content between the outer
// parentheses: escapes, octal codes and line continuations applied.
std::string decode_literal_string(std::string_view raw);
// The bytes of a hex string from its raw content: hex digits taken in pairs,
// everything else ignored, an odd last digit padded with 0.
std::string decode_hex_string(std::string_view raw);

}  // namespace zarn::pdf
