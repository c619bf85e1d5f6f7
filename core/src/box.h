// Box<T>: an owned, separately allocated value with value semantics (copying a
// Box copies the value). Lets a record hold a value of its own type, as a
// formula cell holds its cached result.
// LazyBox<T>: the same, allocated only once something is stored, so a large
// value that most records lack costs them one pointer.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace zarn::core {

template <class T>
class Box {
public:
    Box(T value) : m_value(std::make_unique<T>(std::move(value))) {}
    Box(const Box& other) : m_value(std::make_unique<T>(*other.m_value)) {}
    Box(Box&&) noexcept = default;
    Box& operator=(const Box& other) {
        if (this != &other)
            m_value = std::make_unique<T>(*other.m_value);
        return *this;
    }
    Box& operator=(Box&&) noexcept = default;

    T& operator*() { return *m_value; }
    const T& operator*() const { return *m_value; }
    T* operator->() { return m_value.get(); }
    const T* operator->() const { return m_value.get(); }

    friend bool operator==(const Box& a, const Box& b) { return *a.m_value == *b.m_value; }

private:
    // Never null: a moved-from Box may only be assigned to or destroyed.
    std::unique_ptr<T> m_value;
};

template <class T>
class LazyBox {
public:
    LazyBox() = default;
    LazyBox(T value) : m_value(std::make_unique<T>(std::move(value))) {}
    // From anything T is made from, as a string box from a literal.
    template <class U>
        requires(!std::is_same_v<std::remove_cvref_t<U>, LazyBox> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
                 std::is_constructible_v<T, U &&>)
    LazyBox(U&& value) : m_value(std::make_unique<T>(std::forward<U>(value))) {}
    LazyBox(const LazyBox& other) : m_value(other.m_value ? std::make_unique<T>(*other.m_value) : nullptr) {}
    LazyBox(LazyBox&&) noexcept = default;
    LazyBox& operator=(const LazyBox& other) {
        if (this != &other)
            m_value = other.m_value ? std::make_unique<T>(*other.m_value) : nullptr;
        return *this;
    }
    LazyBox& operator=(LazyBox&&) noexcept = default;

    // Reading an empty box sees a default value; only edit() allocates.
    const T& operator*() const { return m_value ? *m_value : empty_value(); }
    const T* operator->() const { return &**this; }
    T& edit() {
        if (!m_value)
            m_value = std::make_unique<T>();
        return *m_value;
    }

    friend bool operator==(const LazyBox& a, const LazyBox& b) { return *a == *b; }

private:
    static const T& empty_value() {
        static const T value{};
        return value;
    }
    std::unique_ptr<T> m_value;
};

}  // namespace zarn::core
