// The operand stack's values. Operands live only until the next operator
// keyword, so they are plain owned values; names and strings are the only
// operands that copy bytes out of the content.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zarn::pdf {

struct Operand;

// A name, its bytes made UTF-8 with invalid sequences replaced.
struct OperandName {
    std::string text;
    bool operator==(const OperandName&) const = default;
};

// A string after escape processing or hex decoding: raw bytes.
struct OperandString {
    std::string bytes;
    bool operator==(const OperandString&) const = default;
};

// Elements are numbers, names or strings only.
struct OperandArray {
    std::vector<Operand> items;
    bool operator==(const OperandArray&) const;
};

// Entries in content order; values are numbers, names or strings only.
struct OperandDictionary {
    std::vector<std::pair<std::string, Operand>> entries;
    bool operator==(const OperandDictionary&) const;
};

struct Operand {
    std::variant<double, OperandName, OperandString, OperandArray, OperandDictionary> value;
    bool operator==(const Operand&) const = default;
};

inline bool OperandArray::operator==(const OperandArray& other) const { return items == other.items; }
inline bool OperandDictionary::operator==(const OperandDictionary& other) const { return entries == other.entries; }

// Limits of the operand stack and of collection operands.
inline constexpr std::size_t max_operands = 1024;
inline constexpr std::size_t max_array_operand_items = 1024;
inline constexpr std::size_t max_dictionary_operand_entries = 100;

// The bytes of a literal string's raw content with its escapes processed.
std::string unescape_literal_string(std::string_view raw);

// The bytes of a hex string's raw content: stray bytes skipped, an odd final
// digit read as its high nibble.
std::string decode_hex_string(std::string_view raw);

}  // namespace zarn::pdf
