#include "pdf/src/resolve/named_values.h"

#include <variant>

namespace zarn::pdf {

namespace {

// Takes `parts` from `budget`; false when it holds fewer.
bool take(std::size_t parts, std::size_t& budget) {
    if (parts > budget)
        return false;
    budget -= parts;
    return true;
}

// Whether `object` is made of at most `budget` parts, an object counting one
// and a string, name or key one a byte; `budget` keeps what is left.
bool within_parts(const PdfObject& object, std::size_t& budget) {
    if (!take(1, budget))
        return false;
    if (const auto* string = std::get_if<PdfString>(&object.value))
        return take(string->bytes.size(), budget);
    if (const auto* name = std::get_if<PdfName>(&object.value))
        return take(name->bytes.size(), budget);
    if (const auto* array = std::get_if<PdfArray>(&object.value)) {
        for (const PdfObject& item : array->items) {
            if (!within_parts(item, budget))
                return false;
        }
        return true;
    }
    if (const auto* dictionary = std::get_if<PdfDictionary>(&object.value)) {
        for (const PdfDictionaryEntry& entry : dictionary->entries) {
            if (!take(entry.key.size(), budget) || !within_parts(entry.value, budget))
                return false;
        }
        return true;
    }
    return !std::holds_alternative<PdfStream>(object.value);
}

}  // namespace

const std::optional<PdfObject>* NamedValues::find(std::string_view name) const {
    auto found = m_values.find(name);
    return found == m_values.end() ? nullptr : &found->second;
}

void NamedValues::remember(std::string_view name, const std::optional<PdfObject>& value) {
    if (m_values.size() >= max_names || name.size() > max_name_bytes)
        return;
    std::size_t budget = max_value_parts;
    if (value && !within_parts(*value, budget))
        return;
    m_values.try_emplace(std::string(name), value);
}

}  // namespace zarn::pdf
