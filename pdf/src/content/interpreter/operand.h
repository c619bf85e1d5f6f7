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

// The two collections hold Operands, which are incomplete here: their
// special members are defined after Operand, so that nothing instantiates a
// container of an incomplete type.

// Elements are numbers, names or strings only.
struct OperandArray {
    std::vector<Operand> items;

    OperandArray();
    explicit OperandArray(std::vector<Operand> elements);
    OperandArray(const OperandArray&);
    OperandArray(OperandArray&&) noexcept;
    OperandArray& operator=(const OperandArray&);
    OperandArray& operator=(OperandArray&&) noexcept;
    ~OperandArray();
    bool operator==(const OperandArray&) const;
};

// Entries in content order; values are numbers, names or strings only.
struct OperandDictionary {
    std::vector<std::pair<std::string, Operand>> entries;

    OperandDictionary();
    explicit OperandDictionary(std::vector<std::pair<std::string, Operand>> pairs);
    OperandDictionary(const OperandDictionary&);
    OperandDictionary(OperandDictionary&&) noexcept;
    OperandDictionary& operator=(const OperandDictionary&);
    OperandDictionary& operator=(OperandDictionary&&) noexcept;
    ~OperandDictionary();
    bool operator==(const OperandDictionary&) const;
};

struct Operand {
    std::variant<double, OperandName, OperandString, OperandArray, OperandDictionary> value;
    bool operator==(const Operand&) const = default;
};

inline OperandArray::OperandArray() = default;
inline OperandArray::OperandArray(std::vector<Operand> elements) : items(std::move(elements)) {}
inline OperandArray::OperandArray(const OperandArray&) = default;
inline OperandArray::OperandArray(OperandArray&&) noexcept = default;
inline OperandArray& OperandArray::operator=(const OperandArray&) = default;
inline OperandArray& OperandArray::operator=(OperandArray&&) noexcept = default;
inline OperandArray::~OperandArray() = default;
inline bool OperandArray::operator==(const OperandArray& other) const { return items == other.items; }

inline OperandDictionary::OperandDictionary() = default;
inline OperandDictionary::OperandDictionary(std::vector<std::pair<std::string, Operand>> pairs)
    : entries(std::move(pairs)) {}
inline OperandDictionary::OperandDictionary(const OperandDictionary&) = default;
inline OperandDictionary::OperandDictionary(OperandDictionary&&) noexcept = default;
inline OperandDictionary& OperandDictionary::operator=(const OperandDictionary&) = default;
inline OperandDictionary& OperandDictionary::operator=(OperandDictionary&&) noexcept = default;
inline OperandDictionary::~OperandDictionary() = default;
inline bool OperandDictionary::operator==(const OperandDictionary& other) const { return entries == other.entries; }

// The bytes of a literal string's raw content with its escapes processed.
std::string unescape_literal_string(std::string_view raw);

// The bytes of a hex string's raw content: stray bytes skipped, an odd final
// digit read as its high nibble.
std::string decode_hex_string(std::string_view raw);

}  // namespace zarn::pdf
