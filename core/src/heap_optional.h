// HeapOptional: an optional value kept behind one pointer, for records held
// by the million that most of them leave empty: a DOCX run's character
// style or font name, a code block's language, a section's role. As
// std::optional<std::string> such a field took 40 bytes of every record
// (and of every Block, which is as large as its largest kind). Set values
// cost one allocation each. Reads like std::optional: test, *, ->,
// value_or, reset, and comparison with a value, an optional or nullopt;
// to_optional gives a std::optional copy.
#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace zarn::core {

template <typename T>
class HeapOptional;

namespace detail {

template <typename U>
struct IsStdOptional : std::false_type {};
template <typename U>
struct IsStdOptional<std::optional<U>> : std::true_type {};

// A value a HeapOptional<T> may be made from or compared with directly: not
// another optional of any kind and not nullopt.
template <typename T, typename U>
concept PlainValueOf = !std::is_same_v<std::remove_cvref_t<U>, HeapOptional<T>> &&
                       !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
                       !IsStdOptional<std::remove_cvref_t<U>>::value;

}  // namespace detail

template <typename T>
class HeapOptional {
public:
    HeapOptional() = default;
    HeapOptional(std::nullopt_t) {}
    template <typename U = T>
        requires(detail::PlainValueOf<T, U> && std::is_constructible_v<T, U &&>)
    HeapOptional(U&& value) : m_value(std::make_unique<T>(std::forward<U>(value))) {}
    HeapOptional(const std::optional<T>& value) : m_value(value ? std::make_unique<T>(*value) : nullptr) {}
    HeapOptional(std::optional<T>&& value) : m_value(value ? std::make_unique<T>(std::move(*value)) : nullptr) {}
    HeapOptional(const HeapOptional& other) : m_value(other.m_value ? std::make_unique<T>(*other.m_value) : nullptr) {}
    HeapOptional(HeapOptional&&) noexcept = default;

    HeapOptional& operator=(const HeapOptional& other) {
        if (this != &other)
            m_value = other.m_value ? std::make_unique<T>(*other.m_value) : nullptr;
        return *this;
    }
    HeapOptional& operator=(HeapOptional&&) noexcept = default;
    HeapOptional& operator=(std::nullopt_t) {
        m_value.reset();
        return *this;
    }
    template <typename U = T>
        requires(detail::PlainValueOf<T, U> && std::is_constructible_v<T, U &&>)
    HeapOptional& operator=(U&& value) {
        m_value = std::make_unique<T>(std::forward<U>(value));
        return *this;
    }
    HeapOptional& operator=(const std::optional<T>& value) {
        m_value = value ? std::make_unique<T>(*value) : nullptr;
        return *this;
    }
    HeapOptional& operator=(std::optional<T>&& value) {
        m_value = value ? std::make_unique<T>(std::move(*value)) : nullptr;
        return *this;
    }

    bool has_value() const { return m_value != nullptr; }
    explicit operator bool() const { return m_value != nullptr; }
    const T& operator*() const { return *m_value; }
    T& operator*() { return *m_value; }
    const T* operator->() const { return m_value.get(); }
    T* operator->() { return m_value.get(); }
    template <typename U>
    T value_or(U&& fallback) const {
        return m_value ? *m_value : static_cast<T>(std::forward<U>(fallback));
    }
    void reset() { m_value.reset(); }
    template <typename... Args>
    T& emplace(Args&&... args) {
        m_value = std::make_unique<T>(std::forward<Args>(args)...);
        return *m_value;
    }

    // A std::optional copy, for the records of other components.
    std::optional<T> to_optional() const { return m_value ? std::optional<T>(*m_value) : std::nullopt; }

    // Plain functions rather than templates where they can be, so that they
    // win over std::optional's own comparison templates.
    friend bool operator==(const HeapOptional& left, const HeapOptional& right) {
        return left.m_value ? (right.m_value && *left.m_value == *right.m_value) : !right.m_value;
    }
    friend bool operator==(const HeapOptional& left, std::nullopt_t) { return !left.m_value; }
    friend bool operator==(const HeapOptional& left, const std::optional<T>& right) {
        return left.m_value ? (right && *left.m_value == *right) : !right;
    }
    template <typename U>
        requires detail::PlainValueOf<T, U>
    bool operator==(const U& other) const {
        return m_value && *m_value == other;
    }

private:
    std::unique_ptr<T> m_value;
};

}  // namespace zarn::core
