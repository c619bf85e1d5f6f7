#include "core/src/document/id_runs.h"

#include <algorithm>
#include <iterator>

namespace zarn::core {

namespace {

// The first run that starts after id.
std::vector<IdRun>::const_iterator run_after(const std::vector<IdRun>& runs, NodeId id) {
    return std::upper_bound(runs.begin(), runs.end(), id, [](NodeId key, const IdRun& run) { return key < run.first; });
}

}  // namespace

void IdRuns::set(NodeId id, std::uint32_t place) {
    const auto first = static_cast<std::uint32_t>(id);
    if (id >= end()) {
        // The common case: the next identifier, or one past a gap.
        if (!m_runs.empty() && id == end() && place == place_at(m_runs.back(), m_runs.back().length))
            ++m_runs.back().length;
        else
            m_runs.push_back({first, 1, place});
        ++m_count;
        return;
    }
    const auto after = run_after(m_runs, id);
    const auto at = m_runs.begin() + (after - m_runs.cbegin());
    if (after == m_runs.cbegin() || id >= NodeId(std::prev(after)->first) + std::prev(after)->length) {
        // In a gap before a run: the end of the run before it or the start
        // of the one after when the place follows on (a block set after its
        // inlines), else a run of its own.
        ++m_count;
        if (at != m_runs.begin() && id == NodeId(std::prev(at)->first) + std::prev(at)->length &&
            place == place_at(*std::prev(at), std::prev(at)->length)) {
            ++std::prev(at)->length;
            return;
        }
        if (first + 1 == at->first && place_at({first, 1, place}, 1) == at->place) {
            *at = {first, at->length + 1, place};
            return;
        }
        m_runs.insert(at, {first, 1, place});
        return;
    }
    const auto holder = std::prev(at);
    const IdRun run = *holder;
    const std::uint32_t offset = first - run.first;
    if (place_at(run, offset) == place)
        return;
    // Split the run around id: the part before it, id alone, the part after.
    IdRun parts[3];
    std::size_t made = 0;
    if (offset > 0)
        parts[made++] = {run.first, offset, run.place};
    parts[made++] = {first, 1, place};
    if (offset + 1 < run.length)
        parts[made++] = {first + 1, run.length - offset - 1, place_at(run, offset + 1)};
    *holder = parts[0];
    m_runs.insert(holder + 1, parts + 1, parts + made);
}

std::uint32_t IdRuns::find(NodeId id) const {
    if (id >= end())
        return no_place;
    const auto after = run_after(m_runs, id);
    if (after == m_runs.cbegin())
        return no_place;
    const IdRun& run = *std::prev(after);
    const NodeId offset = id - run.first;
    return offset < run.length ? place_at(run, static_cast<std::uint32_t>(offset)) : no_place;
}

}  // namespace zarn::core
