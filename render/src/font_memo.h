// Maps keyed by font name, and the bounded (font name, 32-bit key) memo the
// font cache keeps its glyph outlines and glyph ids in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace zarn::render {

// Font names are compared byte for byte; the transparent hash lets a lookup
// by std::string_view go without building a std::string.
struct FontNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

template <class Value>
using FontNameMap = std::unordered_map<std::string, Value, FontNameHash, std::equal_to<>>;

// Entries one bounded memo holds at most.
inline constexpr std::size_t font_memo_capacity = 8192;

// (font name, 32-bit key) -> Value, held at most font_memo_capacity entries.
// A full memo is emptied whole just before its next new entry: no eviction
// bookkeeping, and memory stays bounded however many fonts, characters and
// sizes a long document uses. Entries are grouped per font so that a lookup
// hashes the name once and allocates nothing.
template <class Value>
class FontKeyMemo {
public:
    const Value* find(std::string_view font, std::uint32_t key) const {
        const auto fonts = m_fonts.find(font);
        if (fonts == m_fonts.end())
            return nullptr;
        const auto entry = fonts->second.find(key);
        return entry == fonts->second.end() ? nullptr : &entry->second;
    }

    Value* find(std::string_view font, std::uint32_t key) {
        return const_cast<Value*>(std::as_const(*this).find(font, key));
    }

    // Stores the value under the key, replacing what the key held; returns
    // the stored value. Only a new key can empty a full memo.
    Value& insert(std::string_view font, std::uint32_t key, Value value) {
        if (m_size >= font_memo_capacity && !find(font, key))
            clear();
        auto fonts = m_fonts.find(font);
        if (fonts == m_fonts.end())
            fonts = m_fonts.emplace(std::string(font), std::unordered_map<std::uint32_t, Value>{}).first;
        auto [entry, inserted] = fonts->second.insert_or_assign(key, std::move(value));
        if (inserted)
            ++m_size;
        return entry->second;
    }

    std::size_t size() const { return m_size; }

    void clear() {
        m_fonts.clear();
        m_size = 0;
    }

private:
    FontNameMap<std::unordered_map<std::uint32_t, Value>> m_fonts;
    std::size_t m_size = 0;
};

}  // namespace zarn::render
