// SharedList: a list whose items several records share once it is built.
// A presentation may name one slide part from thousands of slide entries;
// each entry is a slide of its own, but the shapes, notes and pictures read
// from the part are the same, so copies of the slide share one list of each
// instead of copying every shape and paragraph (ten thousand entries naming
// a slide of two hundred shapes took 1.4 GB and a minute of copying).
// Reads like a const std::vector; a change to a shared list copies it first.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace zarn::pptx {

template <typename T>
class SharedList {
public:
    SharedList() = default;
    SharedList(std::vector<T> items) : m_items(std::make_shared<std::vector<T>>(std::move(items))) {}
    SharedList(std::initializer_list<T> items) : m_items(std::make_shared<std::vector<T>>(items)) {}

    SharedList& operator=(std::vector<T> items) {
        m_items = std::make_shared<std::vector<T>>(std::move(items));
        return *this;
    }
    SharedList& operator=(std::initializer_list<T> items) {
        m_items = std::make_shared<std::vector<T>>(items);
        return *this;
    }

    std::size_t size() const { return m_items ? m_items->size() : 0; }
    bool empty() const { return size() == 0; }
    const T* data() const { return m_items ? m_items->data() : nullptr; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }
    const T& operator[](std::size_t index) const { return (*m_items)[index]; }
    const T& front() const { return m_items->front(); }
    const T& back() const { return m_items->back(); }

    // Appends, copying the items first when another record shares them.
    void push_back(T item) { own().push_back(std::move(item)); }

    bool operator==(const SharedList& other) const {
        if (m_items == other.m_items)
            return true;
        if (size() != other.size())
            return false;
        for (std::size_t i = 0; i < size(); ++i)
            if (!((*this)[i] == other[i]))
                return false;
        return true;
    }

private:
    std::vector<T>& own() {
        if (!m_items)
            m_items = std::make_shared<std::vector<T>>();
        else if (m_items.use_count() > 1)
            m_items = std::make_shared<std::vector<T>>(*m_items);
        return *m_items;
    }

    std::shared_ptr<std::vector<T>> m_items;
};

}  // namespace zarn::pptx
