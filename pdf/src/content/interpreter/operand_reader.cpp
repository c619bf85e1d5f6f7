/*
 * Converts lexer tokens to owned operand values and puts them on the run's operand stack. Single
 * numbers, names and strings arrive through the push functions, while arrays and dictionaries pull
 * their own tokens from the lexer until they close, reach their size limit or run out of data.
 * Names take the same path through name_text wherever they stand, so an operand, an array element
 * and a dictionary key compare alike.
 */
#include "pdf/src/content/interpreter/operand_reader.h"

#include "pdf/src/limits.h"
#include "pdf/src/object/resource_name.h"
#include "pdf/src/parse/object_parser.h"

#include <utility>

namespace zarn::pdf {

namespace {

// One element or dictionary value made from a token, when the token is a
// number, name or string.
std::optional<Operand> scalar_operand(const Token& token) {
    switch (token.value.index()) {
    case token_index<token::Integer>:
        return Operand{double(std::get_if<token::Integer>(&token.value)->value)};
    case token_index<token::Real>:
        return Operand{std::get_if<token::Real>(&token.value)->value};
    case token_index<token::Name>: {
        OperandName name;
        name_text(std::get_if<token::Name>(&token.value)->bytes, name.text);
        return Operand{std::move(name)};
    }
    case token_index<token::LiteralString>:
        return Operand{OperandString{unescape_literal_string(std::get_if<token::LiteralString>(&token.value)->bytes)}};
    case token_index<token::HexString>:
        return Operand{OperandString{decode_hex_string(std::get_if<token::HexString>(&token.value)->bytes)}};
    default:
        return std::nullopt;
    }
}

// A collection's tokens have been consumed by the time it gets here, so dropping it on a full
// stack still leaves the lexer after what was read.
void push(ContentInterpreter& run, Operand operand) {
    if (!operand_stack_full(run))
        run.operands.push_back(std::move(operand));
}

}  // namespace

// For example, A#42 becomes AB, while a name without # skips the decoding step.
void name_text(std::string_view raw, std::string& out) {
    // The resource dictionaries' keys were "#xx"-decoded by the object
    // parser; content names are decoded alike so that they match.
    if (raw.find('#') == std::string_view::npos)
        assign_resource_name(out, raw);
    else
        assign_resource_name(out, decode_name(raw));
}

void push_number(ContentInterpreter& run, double value) {
    if (!operand_stack_full(run))
        run.operands.push_back(Operand{value});
}

void push_name(ContentInterpreter& run, std::string_view raw) {
    if (operand_stack_full(run))
        return;
    OperandName name;
    name_text(raw, name.text);
    run.operands.push_back(Operand{std::move(name)});
}

void push_literal_string(ContentInterpreter& run, std::string_view raw) {
    if (!operand_stack_full(run))
        run.operands.push_back(Operand{OperandString{unescape_literal_string(raw)}});
}

void push_hex_string(ContentInterpreter& run, std::string_view raw) {
    if (!operand_stack_full(run))
        run.operands.push_back(Operand{OperandString{decode_hex_string(raw)}});
}

// Room for a typical TJ array, so that it grows at most once or twice.
constexpr std::size_t initial_array_capacity = 16;

bool read_array_operand(ContentInterpreter& run, PdfLexer& lexer) {
    OperandArray array;
    array.items.reserve(initial_array_capacity);
    bool closed = true;
    for (;;) {
        Token token = lexer.next_token();
        if (token.is<token::ArrayEnd>())
            break;
        if (token.is<token::Eof>()) {
            closed = false;
            break;
        }
        auto element = scalar_operand(token);
        if (!element)
            continue;  // true, false, null, "[", "<<", keywords, ...
        array.items.push_back(std::move(*element));
        // Stopping at the limit still returns true, since the data has not ended; the array's own
        // ] is not consumed and comes up later as a separate token.
        if (array.items.size() >= limits::max_array_operand_items)
            break;
    }
    push(run, Operand{std::move(array)});
    return closed;
}

bool read_dictionary_operand(ContentInterpreter& run, PdfLexer& lexer) {
    OperandDictionary dictionary;
    bool closed = true;
    for (;;) {
        Token token = lexer.next_token();
        if (token.is<token::DictEnd>())
            break;
        if (token.is<token::Eof>()) {
            closed = false;
            break;
        }
        const auto* key = std::get_if<token::Name>(&token.value);
        if (!key)
            continue;
        // key points into token, so the value needs a Token of its own; reusing token would
        // overwrite the key before name_text reads it.
        Token value_token = lexer.next_token();
        if (value_token.is<token::DictEnd>())
            break;  // the key is dropped
        if (value_token.is<token::Eof>()) {
            closed = false;
            break;
        }
        std::optional<Operand> value;
        // Booleans become the numbers 1 and 0 here because scalar_operand has no case for them.
        if (value_token.is<token::True>())
            value = Operand{1.0};
        else if (value_token.is<token::False>())
            value = Operand{0.0};
        else
            value = scalar_operand(value_token);
        // Only the first token of such a value is gone by now. In /A [1 2] /B 3 the loop then
        // skips 1, 2 and ] because they are not names, and keeps /B 3.
        if (!value)
            continue;  // an array, a dictionary or a keyword drops the key
        std::string key_text;
        name_text(key->bytes, key_text);
        // A repeated key is not merged: both entries stay, in content order.
        dictionary.entries.emplace_back(std::move(key_text), std::move(*value));
        if (dictionary.entries.size() >= limits::max_dictionary_operand_entries)
            break;
    }
    push(run, Operand{std::move(dictionary)});
    return closed;
}

}  // namespace zarn::pdf
