// The RTF lexer: cuts the bytes of a document into control words, symbols,
// hexadecimal escapes, braces, text and binary data. It knows nothing of code
// pages, destinations or group state, and never allocates for a token: text,
// names and binary data are views into the input.
#pragma once

#include "core/src/result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace zarn::rtf {

// A backslash and 1 to 32 ASCII letters, with an optional signed parameter.
struct ControlWord {
    std::string_view name;  // case kept
    std::optional<std::int32_t> parameter;
    bool operator==(const ControlWord&) const = default;
};
struct GroupOpen {
    bool operator==(const GroupOpen&) const = default;
};
struct GroupClose {
    bool operator==(const GroupClose&) const = default;
};
// A backslash and the one byte after it that is neither a letter nor a quote.
struct ControlSymbol {
    std::uint8_t symbol = 0;
    bool operator==(const ControlSymbol&) const = default;
};
// \'hh; a malformed escape gives 0x3F.
struct HexByte {
    std::uint8_t value = 0;
    bool operator==(const HexByte&) const = default;
};
// A non-empty run of bytes without backslash, braces, CR or LF.
struct Text {
    std::string_view bytes;
    bool operator==(const Text&) const = default;
};
// The data that \binN announces, possibly empty.
struct Binary {
    std::string_view data;
    bool operator==(const Binary&) const = default;
};
struct EndOfInput {
    bool operator==(const EndOfInput&) const = default;
};

struct RtfToken {
    std::variant<ControlWord, GroupOpen, GroupClose, ControlSymbol, HexByte, Text, Binary, EndOfInput> value;
    bool operator==(const RtfToken&) const = default;
};

// Borrows the input, which must outlive the lexer and every token it returns.
class RtfLexer {
public:
    explicit RtfLexer(std::span<const std::uint8_t> input)
        : m_data(reinterpret_cast<const char*>(input.data())), m_size(input.size()) {}

    // Byte offset of the next token; it only grows.
    std::size_t position() const { return m_position; }

    friend bool rtf_lex_into(RtfLexer& lexer, RtfToken& token);
    friend std::string rtf_lex_error(const RtfLexer& lexer);

// The same step for the parser's loop, which runs once per token: the token
// is written into `token` and false means the failure that rtf_lex_token
// would return, whose text rtf_lex_error then gives. Saves building a Result
// for every token.
bool rtf_lex_into(RtfLexer& lexer, RtfToken& token);
std::string rtf_lex_error(const RtfLexer& lexer);

private:
    // What made the last call of rtf_lex_into fail.
    struct BinaryFault {
        std::size_t offset = 0;  // of the backslash
        std::int64_t count = 0;
        std::size_t remaining = 0;
    };

    const char* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
    BinaryFault m_fault;
};

// Skips CR and LF between tokens and returns the next token, EndOfInput for
// ever once the bytes are used up. Fails only on a malformed \bin: a negative
// count ("parse error at offset {}: expected non-negative byte count for
// \bin, found {}") or one past the end ("... expected {} bytes of binary data,
// found only {} bytes remaining"); the position is then just after the word,
// so the announced data is read as ordinary input by the next calls.
core::Result<RtfToken> rtf_lex_token(RtfLexer& lexer);

// The same step for the parser's loop, which runs once per token: the token
// is written into `token` and false means the failure that rtf_lex_token
// would return, whose text rtf_lex_error then gives. Saves building a Result
// for every token.
bool rtf_lex_into(RtfLexer& lexer, RtfToken& token);
std::string rtf_lex_error(const RtfLexer& lexer);

}  // namespace zarn::rtf
