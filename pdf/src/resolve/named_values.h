// The values the document's names lead to (its named destinations), kept
// for the document's life once looked up: a long document's links name the
// same few thousand destinations tens of thousands of times, and each
// lookup would otherwise parse its leaf of the name tree again.
#pragma once

#include "pdf/src/object/object.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zarn::pdf {

class NamedValues {
public:
    // Names remembered, the longest name kept, and the parts (objects and
    // string bytes) of the largest value kept: past them, values are no
    // longer remembered and lookups walk as they come.
    static constexpr std::size_t max_names = 65'536;
    static constexpr std::size_t max_name_bytes = 256;
    static constexpr std::size_t max_value_parts = 64;

    // The value remembered under `name` (nothing when the name leads
    // nowhere); null when none is remembered.
    const std::optional<PdfObject>* find(std::string_view name) const;

    // Remembers what `name` leads to, unless the bounds above rule it out.
    void remember(std::string_view name, const std::optional<PdfObject>& value);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, std::optional<PdfObject>, Hash, std::equal_to<>> m_values;
};

}  // namespace zarn::pdf
