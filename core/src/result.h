// Result<T, E>: a value or an error, returned instead of throwing. Every
// fallible operation of zarn answers with one; ZARN_TRY and ZARN_TRY_ASSIGN
// pass an error up in one line.
#pragma once

#include "core/src/error.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace zarn::core {

// Marks a value as the error side of a Result. Needed only where T and E are
// the same type; otherwise an E converts into a Result on its own.
template <class E>
struct Failure {
    E error;
};
template <class E>
Failure(E) -> Failure<E>;

[[noreturn]] inline void result_misuse(const char* what) {
    std::fprintf(stderr, "zarn: internal error: %s\n", what);
    std::abort();
}

template <class T, class E = Error>
class [[nodiscard]] Result {
public:
    using value_type = T;
    using error_type = E;

    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(E error)
        requires(!std::is_same_v<T, E>)
        : m_state(std::in_place_index<1>, std::move(error)) {}
    template <class F>
        requires std::is_constructible_v<E, F&&>
    Result(Failure<F> failure) : m_state(std::in_place_index<1>, E(std::move(failure.error))) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return checked_value(); }
    const T& value() const& { return const_cast<Result*>(this)->checked_value(); }
    T&& value() && { return std::move(checked_value()); }

    E& error() & { return checked_error(); }
    const E& error() const& { return const_cast<Result*>(this)->checked_error(); }
    E&& error() && { return std::move(checked_error()); }

    T value_or(T fallback) && { return ok() ? std::move(checked_value()) : std::move(fallback); }

private:
    T& checked_value() {
        if (!ok())
            result_misuse("value() of a failed Result");
        return *std::get_if<0>(&m_state);
    }
    E& checked_error() {
        if (ok())
            result_misuse("error() of a successful Result");
        return *std::get_if<1>(&m_state);
    }

    std::variant<T, E> m_state;
};

template <class E>
class [[nodiscard]] Result<void, E> {
public:
    using value_type = void;
    using error_type = E;

    Result() = default;
    Result(E error) : m_error(std::move(error)) {}
    template <class F>
        requires std::is_constructible_v<E, F&&>
    Result(Failure<F> failure) : m_error(E(std::move(failure.error))) {}

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }

    E& error() & { return checked_error(); }
    const E& error() const& { return const_cast<Result*>(this)->checked_error(); }
    E&& error() && { return std::move(checked_error()); }

private:
    E& checked_error() {
        if (ok())
            result_misuse("error() of a successful Result");
        return *m_error;
    }

    std::optional<E> m_error;
};

}  // namespace zarn::core

#define ZARN_CONCAT_INNER(a, b) a##b
#define ZARN_CONCAT(a, b) ZARN_CONCAT_INNER(a, b)

// Evaluates a Result expression and returns its error from the calling function.
#define ZARN_TRY(expression)                                                  \
    do {                                                                      \
        auto&& zarn_try_result = (expression);                                \
        if (!zarn_try_result.ok())                                            \
            return ::zarn::core::Failure{std::move(zarn_try_result).error()}; \
    } while (0)

// `ZARN_TRY_ASSIGN(Type name, expression);` declares name from the value of a
// successful Result, or returns its error from the calling function.
#define ZARN_TRY_ASSIGN(declaration, expression) \
    ZARN_TRY_ASSIGN_IMPL(ZARN_CONCAT(zarn_try_result_, __LINE__), declaration, expression)
#define ZARN_TRY_ASSIGN_IMPL(temporary, declaration, expression)       \
    auto temporary = (expression);                                     \
    if (!temporary.ok())                                               \
        return ::zarn::core::Failure{std::move(temporary).error()};    \
    declaration = std::move(temporary).value()
