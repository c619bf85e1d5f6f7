// PdfObject: the value type of the PDF reader. The object parser builds it,
// the resolver caches it, and everything above reads it. Values own their
// bytes (names, strings, arrays and dictionaries are copies, not views into
// the file), so copying an object copies it deeply. Stream data stays in the
// file's bytes; a PdfStream holds only where it lies.
#pragma once

#include "core/src/format.h"

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zarn::pdf {

struct PdfObject;
struct PdfDictionaryEntry;

struct PdfNull {
    bool operator==(const PdfNull&) const = default;
};

struct PdfBoolean {
    bool value = false;
    bool operator==(const PdfBoolean&) const = default;
};

struct PdfInteger {
    std::int64_t value = 0;
    bool operator==(const PdfInteger&) const = default;
};

struct PdfReal {
    double value = 0.0;
    bool operator==(const PdfReal&) const = default;
};

// The name's bytes with "#xx" escapes decoded, without the leading "/".
struct PdfName {
    std::string bytes;
    bool operator==(const PdfName&) const = default;
};

// The string's bytes after escape or hex decoding; no encoding is implied.
struct PdfString {
    std::string bytes;
    bool operator==(const PdfString&) const = default;
};

struct PdfArray {
    std::vector<PdfObject> items;
    bool operator==(const PdfArray& other) const;
};

// Entries in insertion order with unique keys. Lookups scan linearly: real
// dictionaries hold a handful of entries, and the first match must win.
struct PdfDictionary {
    std::vector<PdfDictionaryEntry> entries;

    // Replaces the value of an entry with exactly this key where it stands,
    // or appends a new entry. A file that repeats a key therefore keeps it
    // once, at its first position, with its last value.
    void insert(std::string key, PdfObject value);
    // The value of the first entry whose key equals `key`, or nullptr.
    const PdfObject* find(std::string_view key) const;
    PdfObject* find(std::string_view key);

    bool operator==(const PdfDictionary& other) const;
};

// A stream: its dictionary plus where its raw (still encoded) data lies.
// `data_offset` is relative to the buffer the parser read; the resolver
// rebases it onto the file. Nothing guarantees that data_offset + data_length
// lies inside the buffer: readers bound-check it.
struct PdfStream {
    PdfDictionary dict;
    std::uint64_t data_offset = 0;
    std::uint64_t data_length = 0;
    bool operator==(const PdfStream&) const = default;
};

struct ObjRef {
    std::uint32_t num = 0;
    std::uint16_t gen = 0;
    bool operator==(const ObjRef&) const = default;
    // Object number first, then generation: the order runs list fonts in.
    auto operator<=>(const ObjRef&) const = default;
};

struct PdfObject {
    std::variant<PdfNull, PdfBoolean, PdfInteger, PdfReal, PdfName, PdfString, PdfArray, PdfDictionary,
                 PdfStream, ObjRef>
        value;

    PdfObject() = default;
    template <class T>
        requires std::is_constructible_v<decltype(value), T&&> && (!std::is_same_v<std::decay_t<T>, PdfObject>)
    PdfObject(T&& alternative) : value(std::forward<T>(alternative)) {}

    bool operator==(const PdfObject&) const = default;
};

struct PdfDictionaryEntry {
    std::string key;  // decoded name bytes, without "/"
    PdfObject value;
    bool operator==(const PdfDictionaryEntry&) const = default;
};

// The display form: the object in PDF syntax, as messages show it
// ("<< /Type /Catalog /Pages 2 0 R >>").
void append_display(std::string& out, const PdfObject& object);
std::string display(const PdfObject& object);

// The debug form: variant and record names with their fields
// ("Reference(ObjRef { num: 12, gen: 0 })").
void append_debug(std::string& out, const PdfObject& object);
std::string debug_form(const PdfObject& object);

// The kind of the object as messages name it: "null", "boolean", "integer",
// "real", "name", "string", "array", "dictionary", "stream" or "reference".
std::string_view object_type_name(const PdfObject& object);

// The value of an integer or real object as a double; nothing for any other
// object.
inline std::optional<double> number_value(const PdfObject& object) {
    if (const auto* integer = std::get_if<PdfInteger>(&object.value))
        return double(integer->value);
    if (const auto* real = std::get_if<PdfReal>(&object.value))
        return real->value;
    return std::nullopt;
}

// The first N elements of an array of at least N elements, when each is an
// integer or a real.
template <std::size_t N>
std::optional<std::array<double, N>> leading_numbers(const PdfArray& array) {
    if (array.items.size() < N)
        return std::nullopt;
    std::array<double, N> numbers{};
    for (std::size_t i = 0; i < N; ++i) {
        std::optional<double> number = number_value(array.items[i]);
        if (!number)
            return std::nullopt;
        numbers[i] = *number;
    }
    return numbers;
}

// A real in display form: the shortest decimal that reads back to the same
// value, never with an exponent, no fraction when integral; NaN, inf, -inf.
void append_real_display(std::string& out, double value);
// A real in debug form: shortest round-trip decimal with at least one
// fractional digit ("1.0"), exponent form ("1e16", "1e-5") when the magnitude
// is at least 1e16 or below 1e-4 and not zero.
void append_real_debug(std::string& out, double value);
// Bytes as a bracketed list of decimal values: "[104, 105]".
void append_byte_list(std::string& out, std::string_view bytes);

// "{}" in core::format writes the display form.
void format_arg(std::string& out, const PdfObject& object, const core::FormatSpec& spec);

}  // namespace zarn::pdf
