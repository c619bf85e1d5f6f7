/*
 * Passes entries from one thread to another under a single mutex and condition variable, which
 * serves both full and empty waits; hence every change notifies all.
 */
#include "app/src/hooks/line_channel.h"

#include <utility>

namespace zarn::app {

bool LineChannel::send(HookChannelEntry entry) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_receiver_dropped || m_entries.size() < m_capacity; });
    if (m_receiver_dropped)
        return false;
    m_entries.push_back(std::move(entry));
    m_changed.notify_all();
    return true;
}

void LineChannel::close_sender() {
    std::lock_guard lock(m_mutex);
    m_sender_closed = true;
    m_changed.notify_all();
}

ChannelReceive LineChannel::receive_until(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(m_mutex);
    bool ready = m_changed.wait_until(lock, deadline, [&] { return !m_entries.empty() || m_sender_closed; });
    // Entries come before the closed flag and the time-out, so lines sent before closing are still
    // delivered.
    if (!m_entries.empty()) {
        HookChannelEntry entry = std::move(m_entries.front());
        m_entries.pop_front();
        m_changed.notify_all();
        return entry;
    }
    // The wait ended true with nothing queued, which leaves only a closed sender.
    if (ready)
        return ChannelClosed{};
    return ChannelTimedOut{};
}

void LineChannel::drop_receiver() {
    std::lock_guard lock(m_mutex);
    m_receiver_dropped = true;
    m_entries.clear();
    m_changed.notify_all();
}

}  // namespace zarn::app
