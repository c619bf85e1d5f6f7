// Turning content tokens into operands: numbers, names made UTF-8, strings
// with their escapes processed or hex decoded, and the array and dictionary
// operands read to their closing token. The operand stack holds at most
// limits::max_operands entries; a push onto a full stack is dropped silently.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"
#include "pdf/src/limits.h"
#include "pdf/src/parse/lexer.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace zarn::pdf {

namespace detail {
template <class T, class V>
struct VariantIndex;
template <class T, class... Ts>
struct VariantIndex<T, std::variant<Ts...>> {
    static constexpr std::size_t value = [] {
        constexpr bool matches[] = {std::is_same_v<T, Ts>...};
        for (std::size_t i = 0; i < sizeof...(Ts); ++i)
            if (matches[i])
                return i;
        return sizeof...(Ts);
    }();
};
}  // namespace detail

// The index of a token kind in Token::value, for switching on a token's kind
// without a visit.
template <class T>
inline constexpr std::size_t token_index = detail::VariantIndex<T, decltype(Token::value)>::value;

// A name's raw bytes (after the "/", "#xx" escapes still encoded) as the text
// resource tables are keyed by: escapes decoded, then made UTF-8 with each
// invalid sequence replaced by U+FFFD. Writes into `out`, reusing its storage.
void name_text(std::string_view raw, std::string& out);

inline bool operand_stack_full(const ContentInterpreter& run) { return run.operands.size() >= limits::max_operands; }

void push_number(ContentInterpreter& run, double value);
void push_name(ContentInterpreter& run, std::string_view raw);
void push_literal_string(ContentInterpreter& run, std::string_view raw);
void push_hex_string(ContentInterpreter& run, std::string_view raw);

// Read after "[" up to its "]" or the end of the data, and pushed as one
// Array operand even when empty or cut short. Only numbers, names and strings
// become elements; every other token is skipped, so a nested array's elements
// join this one and its "]" ends it. At limits::max_array_operand_items the array is
// finished and the tokens after it are read as ordinary operands. False when
// the data ended before the array did.
bool read_array_operand(ContentInterpreter& run, PdfLexer& lexer);

// Read after "<<" up to its ">>" or the end of the data, and pushed as one
// Dictionary operand. Keys are names; a value must be a number, name, string,
// true or false, any other value drops its key. At
// limits::max_dictionary_operand_entries the dictionary is finished. False
// when the data ended before the dictionary did.
bool read_dictionary_operand(ContentInterpreter& run, PdfLexer& lexer);

}  // namespace zarn::pdf
