// DiagnosticsSink: where readers send their Warning records, and the three
// sinks of the core: a collector that keeps records up to a cap, a sink that
// drops them, and a tee that forwards to two sinks. Sinks are shared between
// a reader, its page runs and the pipeline, and may be called from several
// threads. They never fail and never report back to the caller.
#pragma once

#include "core/src/warning.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace zarn::core {

class DiagnosticsSink {
public:
    virtual ~DiagnosticsSink() = default;
    // Receives a record of level warning; ownership passes to the sink.
    virtual void warning(Warning record) = 0;
    // Receives a record of level info; ownership passes to the sink.
    virtual void info(Warning record) = 0;
};

// A cap that never binds.
inline constexpr std::uint64_t unlimited_warnings = std::numeric_limits<std::uint64_t>::max();

// Keeps records in arrival order up to `max_warnings`; at the cap a warning
// appends one WarningLimitReached record and everything after it is dropped,
// so it holds at most `max_warnings` + 1 records. Info records may fill only
// half the cap (rounded down), so that the notes of a long document never
// crowd out its warnings; infos past their half are dropped without a
// record, since the limit record speaks for the warnings.
//
// A record whose kind, level and message equal those of one already held is
// not kept again, even past the cap: the held record (with the first
// occurrence's location and offset) is handed out with " (repeated {n}
// times)" appended to its message, n counting every occurrence.
class DiagnosticsCollector final : public DiagnosticsSink {
public:
    DiagnosticsCollector() : DiagnosticsCollector(unlimited_warnings) {}
    explicit DiagnosticsCollector(std::uint64_t max_warnings) : m_max_warnings(max_warnings) {}

    void warning(Warning record) override { collect_warning(std::move(record)); }
    void info(Warning record) override { collect_warning(std::move(record)); }

    // A repeat is counted. Otherwise, below the cap (and for an info below
    // its half) the record is appended; a warning at the cap gets the limit
    // record "warning limit ({}) reached; further warnings suppressed" in its
    // place; anything else is dropped without trace.
    void collect_warning(Warning record);

    std::uint64_t max_warnings() const { return m_max_warnings; }

    // A copy of the records held; the collector keeps them.
    std::vector<Warning> warnings_snapshot() const;

    // Moves the records out. The cap then counts again from an empty list.
    std::vector<Warning> take_warnings();

private:
    // Held only for one append, copy or move, and no other lock is taken under
    // it. A plain mutex has no poisoned state, so a thread that failed while
    // holding it leaves the collector usable.
    mutable std::mutex m_mutex;
    std::vector<Warning> m_warnings;
    std::vector<std::uint64_t> m_occurrences;  // beside m_warnings
    std::unordered_map<std::string, std::size_t> m_held;  // repeat key -> index in m_warnings
    std::uint64_t m_infos = 0;
    std::uint64_t m_max_warnings;
};

// Drops every record unseen.
class NullDiagnostics final : public DiagnosticsSink {
public:
    void warning(Warning) override {}
    void info(Warning) override {}
};

// Forwards each record on the calling thread: a copy to `first`, then the
// record itself to `second`, through the operation of the same name. Set up
// when a caller's own sink and a collector both want the records. A missing
// (null) sink receives nothing.
class TeeDiagnostics final : public DiagnosticsSink {
public:
    TeeDiagnostics(std::shared_ptr<DiagnosticsSink> first, std::shared_ptr<DiagnosticsSink> second)
        : m_first(std::move(first)), m_second(std::move(second)) {}

    void warning(Warning record) override;
    void info(Warning record) override;

    const std::shared_ptr<DiagnosticsSink>& first() const { return m_first; }
    const std::shared_ptr<DiagnosticsSink>& second() const { return m_second; }

private:
    std::shared_ptr<DiagnosticsSink> m_first;
    std::shared_ptr<DiagnosticsSink> m_second;
};

}  // namespace zarn::core
