#include "pdf/src/content/interpreter/inline_image.h"

#include "pdf/src/content/interpreter/operand_reader.h"
#include "pdf/src/limits.h"
#include "pdf/src/parse/object_parser.h"

#include "core/src/format.h"
#include "core/src/unicode.h"

#include <array>
#include <cstring>
#include <utility>

namespace zarn::pdf {

namespace {

enum ByteClass : std::uint8_t {
    White = 1,      // NUL TAB LF FF CR space
    Delimiter = 2,  // % ( ) / < > [ ] { }
};

constexpr std::array<std::uint8_t, 256> byte_classes = [] {
    std::array<std::uint8_t, 256> table{};
    for (int c : {0x00, 0x09, 0x0A, 0x0C, 0x0D, 0x20})
        table[std::size_t(c)] = White;
    for (char c : {'%', '(', ')', '/', '<', '>', '[', ']', '{', '}'})
        table[std::uint8_t(c)] = Delimiter;
    return table;
}();

bool is_white(char c) { return byte_classes[std::uint8_t(c)] & White; }
bool ends_marker(char c) { return byte_classes[std::uint8_t(c)] != 0; }

bool is_id_keyword(const Token& token) {
    const auto* keyword = std::get_if<token::Keyword>(&token.value);
    return keyword && keyword->bytes == "ID";
}

// Reads tokens up to and including the keyword ID; false at the end of the
// data.
bool skip_to_id(PdfLexer& lexer) {
    for (;;) {
        Token token = lexer.next_token();
        if (token.is<token::Eof>())
            return false;
        if (is_id_keyword(token))
            return true;
    }
}

// Where the samples start: after ID and one whitespace byte.
std::uint64_t data_start(const PdfLexer& lexer) {
    std::uint64_t start = lexer.position();
    if (start < lexer.size() && is_white(lexer.input()[start]))
        ++start;
    return start;
}

// An array value, read after its "[" to its "]" or the end of the data.
// Only integers, reals and names are kept, the first 256 of them. The keyword
// ID ends the array unread, so that an unclosed array cannot swallow ID and
// run the lexer over the samples.
InlineImageArray read_array_value(PdfLexer& lexer) {
    InlineImageArray array;
    for (;;) {
        std::uint64_t before = lexer.position();
        Token token = lexer.next_token();
        if (token.is<token::ArrayEnd>() || token.is<token::Eof>())
            break;
        if (is_id_keyword(token)) {
            lexer.set_position(before);
            break;
        }
        if (array.items.size() >= limits::max_inline_image_array_items)
            continue;
        if (const auto* integer = std::get_if<token::Integer>(&token.value))
            array.items.emplace_back(InlineImageInteger{integer->value});
        else if (const auto* real = std::get_if<token::Real>(&token.value))
            array.items.emplace_back(InlineImageReal{real->value});
        else if (const auto* name = std::get_if<token::Name>(&token.value))
            array.items.emplace_back(InlineImageName{decode_name(name->bytes)});
    }
    return array;
}

// The value a token starts, or nothing when the token cannot be a value.
std::optional<InlineImageValue> read_value(const Token& token, PdfLexer& lexer) {
    switch (token.value.index()) {
    case token_index<token::Integer>:
        return InlineImageValue{InlineImageInteger{std::get_if<token::Integer>(&token.value)->value}};
    case token_index<token::Real>:
        return InlineImageValue{InlineImageReal{std::get_if<token::Real>(&token.value)->value}};
    case token_index<token::Name>:
        return InlineImageValue{InlineImageName{decode_name(std::get_if<token::Name>(&token.value)->bytes)}};
    case token_index<token::LiteralString>:
        return InlineImageValue{InlineImageString{std::string(std::get_if<token::LiteralString>(&token.value)->bytes)}};
    case token_index<token::HexString>:
        return InlineImageValue{InlineImageString{decode_hex_string(std::get_if<token::HexString>(&token.value)->bytes)}};
    case token_index<token::True>:
        return InlineImageValue{InlineImageBoolean{true}};
    case token_index<token::False>:
        return InlineImageValue{InlineImageBoolean{false}};
    case token_index<token::ArrayStart>:
        return InlineImageValue{read_array_value(lexer)};
    default:
        return std::nullopt;
    }
}

// Skipping an image the run does not collect: no dictionary, no diagnostics.
void skip_inline_image(PdfLexer& lexer) {
    if (!skip_to_id(lexer))
        return;
    auto marker = is_ei_marker(lexer.input(), data_start(lexer));
    lexer.set_position(marker ? marker->after : lexer.size());
}

}  // namespace

std::optional<EiMarker> is_ei_marker(std::string_view content, std::uint64_t start) {
    const std::uint64_t size = content.size();
    if (start > size || size - start < 2)
        return std::nullopt;
    const char* bytes = content.data();
    if (bytes[start] == 'E' && bytes[start + 1] == 'I' && (start + 2 == size || ends_marker(bytes[start + 2])))
        return EiMarker{start, start + 2};
    // Look at each "E" after the start: it needs whitespace before it, "I"
    // after it, and the end, whitespace or a delimiter after that.
    std::uint64_t from = start + 1;
    while (from + 1 < size) {
        const void* found = std::memchr(bytes + from, 'E', std::size_t(size - 1 - from));
        if (!found)
            break;
        auto e = std::uint64_t(static_cast<const char*>(found) - bytes);
        if (bytes[e + 1] == 'I' && is_white(bytes[e - 1]) && (e + 2 == size || ends_marker(bytes[e + 2])))
            return EiMarker{e - 1, e + 2};
        from = e + 1;
    }
    return std::nullopt;
}

bool read_inline_image_dictionary(ContentInterpreter& run, PdfLexer& lexer, std::vector<InlineImageEntry>& entries) {
    for (;;) {
        Token token = lexer.next_token();
        if (const auto* key = std::get_if<token::Name>(&token.value)) {
            std::uint64_t before_value = lexer.position();
            Token value_token = lexer.next_token();
            auto value = read_value(value_token, lexer);
            if (!value) {
                run_info(run,
                         core::format("BI: key /{} has no value (next token is a keyword or EOF)",
                                      core::to_valid_utf8(decode_name(key->bytes))),
                         PdfWarningKind::InvalidImageMetadata);
                // The token may be ID, which ends the dictionary.
                lexer.set_position(before_value);
                continue;
            }
            entries.push_back(InlineImageEntry{decode_name(key->bytes), std::move(*value)});
            if (entries.size() < limits::max_inline_image_entries)
                continue;
            run_warning(run, core::format("BI: inline image dict exceeded {} entries, truncating and scanning for ID",
                                          limits::max_inline_image_entries));
            if (skip_to_id(lexer))
                return true;
            run_warning(run, "BI without matching ID (unexpected EOF after dict truncation)");
            return false;
        }
        if (is_id_keyword(token))
            return true;
        if (token.is<token::Eof>()) {
            run_warning(run, "BI without matching ID (unexpected EOF)");
            return false;
        }
        run_warning(run, core::format("BI: unexpected token in inline image dictionary: {}", describe_token(token)));
    }
}

std::optional<std::string_view> read_inline_image_data(ContentInterpreter& run, PdfLexer& lexer) {
    std::uint64_t start = data_start(lexer);
    auto marker = is_ei_marker(lexer.input(), start);
    if (!marker) {
        run_warning(run, "BI/ID without matching EI (scanned to EOF)");
        lexer.set_position(lexer.size());
        return std::nullopt;
    }
    lexer.set_position(marker->after);
    std::string_view data = lexer.input().substr(start, marker->data_end - start);
    if (marker->after == marker->data_end + 3) {
        // The scan took the whitespace byte before EI off the data; for
        // unfiltered samples that byte may have been a sample.
        run_info(run,
                 core::format("BI: byte 0x{:02X} stripped as whitespace before EI marker; may be valid image data for "
                              "unfiltered images",
                              std::uint8_t(lexer.input()[marker->data_end])),
                 PdfWarningKind::InvalidImageMetadata);
    }
    if (data.size() > limits::max_inline_image_bytes) {
        run_warning(run,
                    core::format("inline image data size ({} bytes) exceeds limit ({} bytes), skipping", data.size(),
                                 limits::max_inline_image_bytes),
                    PdfWarningKind::InvalidImageMetadata);
        return std::nullopt;
    }
    return data;
}

bool inline_image_reaches_end(const PdfLexer& lexer) {
    PdfLexer probe = lexer;
    skip_inline_image(probe);
    return probe.position() == probe.size();
}

void read_inline_image(ContentInterpreter& run, PdfLexer& lexer) {
    run.operands.clear();
    if (!run.collect.images) {
        skip_inline_image(lexer);
        return;
    }
    std::vector<InlineImageEntry> entries;
    const std::uint64_t dictionary_start = lexer.position();
    if (!read_inline_image_dictionary(run, lexer, entries))
        return;
    // The lexer stands just past ID.
    const std::uint64_t dictionary_end = std::max(dictionary_start, lexer.position() - 2);
    const std::string_view dictionary = lexer.input().substr(dictionary_start, dictionary_end - dictionary_start);
    if (auto data = read_inline_image_data(run, lexer))
        place_inline_image(run, entries, *data, dictionary);
}

}  // namespace zarn::pdf
