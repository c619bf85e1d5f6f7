// The bounded channel between a hook's stdout reader thread and the thread
// that drives the hook: at most `capacity` entries wait in it, so a hook
// that floods its output makes the reader wait instead of the program grow.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <variant>

namespace zarn::app {

// One output line, or the error that ended reading.
using HookChannelEntry = std::variant<std::string, std::error_code>;

struct ChannelTimedOut {};
struct ChannelClosed {};
using ChannelReceive = std::variant<HookChannelEntry, ChannelTimedOut, ChannelClosed>;

class LineChannel {
public:
    explicit LineChannel(std::size_t capacity) : m_capacity(capacity) {}

    // Waits while the channel is full. False, with the entry dropped, once
    // the receiving end is gone.
    bool send(HookChannelEntry entry);
    // The sender is done: the receiver sees Closed once the channel is empty.
    void close_sender();

    // The next entry, waiting until `deadline`; Closed when the sender is
    // done and nothing is left.
    ChannelReceive receive_until(std::chrono::steady_clock::time_point deadline);
    // The receiver is gone: entries held are dropped and a waiting sender is
    // released, so that its thread can end.
    void drop_receiver();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<HookChannelEntry> m_entries;
    std::size_t m_capacity;
    bool m_sender_closed = false;
    bool m_receiver_dropped = false;
};

}  // namespace zarn::app
