// Constant string tables that cost nothing when the program starts. In a
// position-independent program every pointer held in constant data (each
// std::string_view or const char* of a table) is a relocation the loader
// applies at every start, writing to the page that holds it. PackedStrings
// keeps the strings of a table in one character array with 32-bit offsets
// instead, which is plain read-only data. It is packed at compile time from
// an array written as usual, which is then read only by the compiler.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zarn::core {

namespace detail {
// Called only when a table does not pack to the length declared for it; not
// constexpr, so such a table fails to compile. Never defined: packing is
// meant for compile time only.
void packed_length_differs_from_declared();

// The projection of a plain list of strings. It passes each on by reference:
// g++ 12 refuses, while compiling, some copies of string_views that a table's
// initialiser assigned.
constexpr auto string_itself = [](const std::string_view& string) -> const std::string_view& { return string; };
}  // namespace detail

template <std::size_t Count, std::size_t Chars>
struct PackedStrings {
    std::array<char, Chars> chars{};
    // String i is chars[starts[i], starts[i + 1]).
    std::array<std::uint32_t, Count + 1> starts{};

    static constexpr std::size_t size() { return Count; }

    constexpr std::string_view operator[](std::size_t index) const {
        return std::string_view(chars.data() + starts[index], starts[index + 1] - starts[index]);
    }
};

// The number of characters of the strings `text` gives for the records: the
// size of their PackedStrings.
template <typename Record, std::size_t Count, typename Text>
constexpr std::size_t packed_length(const std::array<Record, Count>& records, Text text) {
    std::size_t length = 0;
    for (const Record& record : records)
        length += text(record).size();
    return length;
}

template <std::size_t Count>
constexpr std::size_t packed_length(const std::array<std::string_view, Count>& strings) {
    return packed_length(strings, detail::string_itself);
}

// The strings `text` gives for the records, in their order; Chars must be
// their packed_length, or the table does not compile.
template <std::size_t Chars, typename Record, std::size_t Count, typename Text>
constexpr PackedStrings<Count, Chars> pack_strings(const std::array<Record, Count>& records, Text text) {
    if (packed_length(records, text) != Chars)
        detail::packed_length_differs_from_declared();
    PackedStrings<Count, Chars> packed;
    std::size_t at = 0;
    for (std::size_t i = 0; i < Count; ++i) {
        packed.starts[i] = std::uint32_t(at);
        const auto& string = text(records[i]);
        for (std::size_t k = 0; k < string.size(); ++k)
            packed.chars[at++] = string[k];
    }
    packed.starts[Count] = std::uint32_t(at);
    return packed;
}

template <std::size_t Chars, std::size_t Count>
constexpr PackedStrings<Count, Chars> pack_strings(const std::array<std::string_view, Count>& strings) {
    return pack_strings<Chars>(strings, detail::string_itself);
}

}  // namespace zarn::core
