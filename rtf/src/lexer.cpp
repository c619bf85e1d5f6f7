/*
 * Cuts the input one token per call, choosing the kind of token from the first byte after any line
 * breaks and, after a backslash, from the byte that follows. Each path stores the new position
 * before it returns, and that position is the only state that carries the scan forward. Every call
 * before the end of input moves it, a failing one too, so a caller that goes on after an error
 * still reaches the end. Only a binary word can fail; it records the details from which the error
 * text is built later.
 */
#include "rtf/src/lexer.h"

#include "core/src/format.h"
#include "core/src/hex.h"
#include "rtf/src/limits.h"

#include <array>
#include <limits>

namespace zarn::rtf {

namespace {

// Bytes that end a text token.
constexpr std::array<bool, 256> text_stops = [] {
    std::array<bool, 256> stops{};
    stops['\\'] = stops['{'] = stops['}'] = stops['\r'] = stops['\n'] = true;
    return stops;
}();

// Plain ASCII ranges, so the result does not depend on the locale.
constexpr bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Once the magnitude passes this, the value is clamped whatever digits follow.
constexpr std::int64_t magnitude_cap = 2'147'483'648;

}  // namespace

bool rtf_lex_into(RtfLexer& lexer, RtfToken& token) {
    const char* data = lexer.m_data;
    const std::size_t size = lexer.m_size;
    std::size_t i = lexer.m_position;
    while (i < size && (data[i] == '\r' || data[i] == '\n'))
        ++i;
    if (i >= size) {
        lexer.m_position = i;
        token.value = EndOfInput{};
        return true;
    }

    char c = data[i];
    if (c == '{') {
        lexer.m_position = i + 1;
        token.value = GroupOpen{};
        return true;
    }
    if (c == '}') {
        lexer.m_position = i + 1;
        token.value = GroupClose{};
        return true;
    }
    if (c != '\\') {
        std::size_t end = i + 1;
        // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
        // The first byte is already known not to be a stop, so the text is never empty.
        while (end < size && !text_stops[static_cast<std::uint8_t>(data[end])])
            ++end;
        lexer.m_position = end;
        token.value = Text{std::string_view(data + i, end - i)};
        return true;
    }

    const std::size_t backslash = i;
    ++i;
    // A lone backslash at the very end gives the same token as an escaped backslash.
    if (i >= size) {
        lexer.m_position = i;
        token.value = ControlSymbol{'\\'};
        return true;
    }
    c = data[i];

    if (c == '\'') {
        std::size_t p = i + 1;
        if (p >= size) {
            lexer.m_position = p;
            token.value = HexByte{'?'};
            return true;
        }
        int high = core::hex_digit_value(data[p]);
        // A second digit past the end counts as invalid, so an escape cut short by the end of
        // input gives a question mark.
        int low = p + 1 < size ? core::hex_digit_value(data[p + 1]) : -1;
        if (high >= 0 && low >= 0) {
            lexer.m_position = p + 2;
            token.value = HexByte{static_cast<std::uint8_t>(high << 4 | low)};
            return true;
        }
        // A lone digit is consumed with the escape; any other byte is read
        // again as ordinary input.
        lexer.m_position = high >= 0 ? p + 1 : p;
        token.value = HexByte{'?'};
        return true;
    }

    if (!is_letter(c)) {
        lexer.m_position = i + 1;
        token.value = ControlSymbol{static_cast<std::uint8_t>(c)};
        return true;
    }

    const std::size_t name_start = i;
    // After 32 letters the word ends even if more follow. The next byte is then a letter, so the
    // word gets no parameter and the remaining letters are read as text.
    while (i < size && i - name_start < limits::max_word_letters && is_letter(data[i]))
        ++i;
    std::string_view name(data + name_start, i - name_start);

    std::optional<std::int32_t> parameter;
    if (i < size) {
        bool negative = false;
        // A minus sign belongs to the word only when a digit follows; otherwise it stays in the
        // input and begins the next text token.
        if (data[i] == '-' && i + 1 < size && is_digit(data[i + 1])) {
            negative = true;
            ++i;
        }
        if (i < size && is_digit(data[i])) {
            std::int64_t magnitude = 0;
            for (; i < size && is_digit(data[i]); ++i) {
                // Digits past the cap are consumed but not added, so the magnitude stays below 22
                // billion and cannot overflow 64 bits. For 99999999999 it stops at 9999999999,
                // which is clamped to 2147483647.
                if (magnitude <= magnitude_cap)
                    magnitude = magnitude * 10 + (data[i] - '0');
            }
            std::int64_t value = negative ? -magnitude : magnitude;
            if (value > std::numeric_limits<std::int32_t>::max())
                value = std::numeric_limits<std::int32_t>::max();
            if (value < std::numeric_limits<std::int32_t>::min())
                value = std::numeric_limits<std::int32_t>::min();
            parameter = static_cast<std::int32_t>(value);
        }
        // One space ends the word and is swallowed; a second one is text. For binary data this
        // puts the first byte right after that space.
        if (i < size && data[i] == ' ')
            ++i;
    }
    lexer.m_position = i;

    if (name != "bin") {
        // Filled in place: building the word aside and copying it in made
        // the copy wait on the stores just made (a store-forwarding stall,
        // on the hottest path of the lexer).
        ControlWord& word = token.value.emplace<ControlWord>();
        word.name = name;
        word.parameter = parameter;
        return true;
    }

    // Without a parameter the count is 0, which gives an empty Binary token.
    std::int64_t count = parameter.value_or(0);
    std::size_t remaining = size - i;
    // The sign is tested first, so the unsigned cast only sees values from 0 up. On failure the
    // token keeps what it held before the call.
    if (count < 0 || std::uint64_t(count) > remaining) {
        lexer.m_fault = RtfLexer::BinaryFault{backslash, count, remaining};
        return false;
    }
    // The data is stepped over unread, so braces and backslashes inside it never become tokens.
    lexer.m_position = i + std::size_t(count);
    token.value = Binary{std::string_view(data + i, std::size_t(count))};
    return true;
}

// Meaningful only after a failed call, since a successful one does not clear the fault.
std::string rtf_lex_error(const RtfLexer& lexer) {
    const RtfLexer::BinaryFault& fault = lexer.m_fault;
    if (fault.count < 0)
        return core::format("parse error at offset {}: expected non-negative byte count for \\bin, found {}",
                            fault.offset, fault.count);
    return core::format("parse error at offset {}: expected {} bytes of binary data, found only {} bytes remaining",
                        fault.offset, fault.count, fault.remaining);
}

core::Result<RtfToken> rtf_lex_token(RtfLexer& lexer) {
    RtfToken token;
    if (!rtf_lex_into(lexer, token))
        return core::Error(rtf_lex_error(lexer), core::ErrorKind::Malformed);
    return token;
}

}  // namespace zarn::rtf
