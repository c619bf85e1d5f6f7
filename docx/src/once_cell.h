// OnceCell: a value computed on first use, once, however many threads ask
// at the same time. The DOCX record keeps what it parses lazily in such
// cells, and the record itself moves (into the converter), so the cell
// keeps its flag and value behind a pointer that moves with it.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace zarn::docx {

template <class T>
class OnceCell {
public:
    OnceCell() : m_state(std::make_unique<State>()) {}
    OnceCell(OnceCell&&) noexcept = default;
    OnceCell& operator=(OnceCell&&) noexcept = default;

    // The value, made by `init()` on the first call; callers arriving while
    // it runs wait for it, and every caller sees the same value. Not for a
    // cell that was moved from.
    template <class F>
    const T& get_or_init(F&& init) const {
        std::call_once(m_state->once, [&] { m_state->value.emplace(std::forward<F>(init)()); });
        return *m_state->value;
    }

private:
    struct State {
        std::once_flag once;
        std::optional<T> value;
    };
    std::unique_ptr<State> m_state;
};

}  // namespace zarn::docx
