#include "app/src/driver/ordered_outputs.h"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

namespace zarn::app {

// put() moves a document into its slot while workers rely on it not to throw.
static_assert(std::is_nothrow_move_assignable_v<std::optional<FinishedDocument>>);

namespace {

// What a document holds while it waits: its output bytes. A failure's line
// is short, and warnings are capped per document.
std::size_t waiting_size(const FinishedDocument& document) {
    const auto* output = std::get_if<DocumentOutput>(&document);
    return output ? output->bytes.size() : 0;
}

}  // namespace

OrderedOutputs::OrderedOutputs(std::size_t count, LookAhead look_ahead)
    // A look-ahead past the count changes nothing, so the slots never
    // outnumber the inputs.
    : m_slots(std::max<std::size_t>(1, std::min(look_ahead.inputs, count))),
      m_count(count),
      m_max_waiting_bytes(look_ahead.waiting_bytes) {}

void OrderedOutputs::add_worker() {
    std::lock_guard lock(m_mutex);
    ++m_workers;
}

void OrderedOutputs::remove_worker() {
    {
        std::lock_guard lock(m_mutex);
        --m_workers;
    }
    // The writer may be waiting for an index that only it can now extract.
    m_arrived.notify_one();
}

std::optional<std::size_t> OrderedOutputs::take() {
    std::unique_lock lock(m_mutex);
    m_may_take.wait(lock, [&] {
        if (m_stopped || m_next_take >= m_count || m_next_take == m_next_release)
            return true;
        return m_next_take < m_next_release + m_slots.size() && m_waiting_bytes < m_max_waiting_bytes;
    });
    if (m_stopped || m_next_take >= m_count)
        return std::nullopt;
    return m_next_take++;
}

void OrderedOutputs::put(std::size_t index, FinishedDocument document) noexcept {
    bool awaited = false;
    {
        std::lock_guard lock(m_mutex);
        m_waiting_bytes += waiting_size(document);
        m_slots[index % m_slots.size()] = std::move(document);
        awaited = index == m_next_release;
    }
    if (awaited)
        m_arrived.notify_one();
}

std::optional<FinishedDocument> OrderedOutputs::next() {
    std::optional<FinishedDocument> document;
    {
        std::unique_lock lock(m_mutex);
        std::optional<FinishedDocument>& slot = m_slots[m_next_release % m_slots.size()];
        // Once the index is taken, its taker always hands something in, even
        // a lost document; before that, some worker must still be there to
        // take it.
        m_arrived.wait(lock, [&] { return slot.has_value() || (m_workers == 0 && m_next_take == m_next_release); });
        if (!slot)
            return std::nullopt;
        document = std::move(slot);
        slot.reset();
        m_waiting_bytes -= waiting_size(*document);
        ++m_next_release;
    }
    m_may_take.notify_all();
    return document;
}

void OrderedOutputs::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_may_take.notify_all();
}

}  // namespace zarn::app
