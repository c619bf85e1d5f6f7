// A list kept behind one pointer, for records counted by the tens of
// thousands whose list is nearly always empty (a paragraph's CP breaks, a
// paragraph run's cell definitions): an empty list costs the record 8 bytes
// and no allocation, where a std::vector costs 24 bytes in every record.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace zarn::doc {

template <class T>
class BoxedList {
public:
    BoxedList() = default;
    BoxedList(std::vector<T> items) { assign(std::move(items)); }
    BoxedList(std::initializer_list<T> items) : BoxedList(std::vector<T>(items)) {}
    BoxedList(const BoxedList& other) { assign(other.items()); }
    BoxedList& operator=(const BoxedList& other) {
        if (this != &other)
            assign(other.items());
        return *this;
    }
    BoxedList(BoxedList&&) noexcept = default;
    BoxedList& operator=(BoxedList&&) noexcept = default;

    bool empty() const { return !m_items || m_items->empty(); }
    std::size_t size() const { return m_items ? m_items->size() : 0; }
    const T& operator[](std::size_t k) const { return (*m_items)[k]; }
    const T* begin() const { return m_items ? m_items->data() : nullptr; }
    const T* end() const { return m_items ? m_items->data() + m_items->size() : nullptr; }
    // The items as a vector, an empty one shared by every empty list.
    const std::vector<T>& items() const {
        static const std::vector<T> none;
        return m_items ? *m_items : none;
    }

    void reserve(std::size_t count) {
        if (count > 0)
            box().reserve(count);
    }
    void push_back(const T& item) { box().push_back(item); }
    // Hands the items over; the list is empty afterwards.
    std::vector<T> take() && {
        std::vector<T> items = m_items ? std::move(*m_items) : std::vector<T>();
        m_items.reset();
        return items;
    }

    bool operator==(const BoxedList& other) const { return items() == other.items(); }

private:
    void assign(std::vector<T> items) {
        if (items.empty())
            m_items.reset();
        else
            m_items = std::make_unique<std::vector<T>>(std::move(items));
    }
    std::vector<T>& box() {
        if (!m_items)
            m_items = std::make_unique<std::vector<T>>();
        return *m_items;
    }

    // Absent when empty, so that an empty list holds no allocation.
    std::unique_ptr<std::vector<T>> m_items;
};

}  // namespace zarn::doc
