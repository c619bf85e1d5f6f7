// A value that many records hold unchanged, such as a font's resolution or a
// run's glyph lists: copies share one allocation, an empty holder stands for
// the default value, and two holders compare by what they hold. The value is
// never changed once made, so sharing it is the same as copying it.
#pragma once

#include <memory>
#include <utility>

namespace zarn::core {

template <class T>
class SharedValue {
public:
    SharedValue() = default;
    explicit SharedValue(T value) : m_value(std::make_shared<const T>(std::move(value))) {}

    // The value held, or the default value when nothing is.
    const T& get() const { return m_value ? *m_value : default_value(); }
    const T& operator*() const { return get(); }
    const T* operator->() const { return &get(); }
    // Whether a value was set, even one equal to the default.
    bool is_set() const { return m_value != nullptr; }

    bool operator==(const SharedValue& other) const { return m_value == other.m_value || get() == other.get(); }
    bool operator==(const T& other) const { return get() == other; }

private:
    static const T& default_value() {
        static const T value{};
        return value;
    }

    std::shared_ptr<const T> m_value;
};

}  // namespace zarn::core
