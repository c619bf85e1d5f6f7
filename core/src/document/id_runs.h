// IdRuns: where an overlay keeps each node's value, as runs of consecutive
// identifiers. A converter numbers the nodes of a page one after another and
// sets their entries in that order, so the nodes of a page make a handful of
// runs: twelve bytes a run instead of four bytes an identifier, and the page
// of every node of a page is one run.
#pragma once

#include "core/src/document/node_id.h"

#include <cstdint>
#include <vector>

namespace zarn::core {

// How the value places of a run's identifiers follow one another: all the
// same (a value many nodes share) or one more for each identifier (values
// of their own, kept in the order they were set).
enum class RunPlaces : std::uint8_t { Same, Consecutive };

// Identifiers first to first + length - 1 hold the values at place, or at
// place, place + 1, ... when the places are consecutive.
struct IdRun {
    std::uint32_t first = 0;
    std::uint32_t length = 0;
    std::uint32_t place = 0;
};

class IdRuns {
public:
    static constexpr std::uint32_t no_place = 0xFFFFFFFF;

    explicit IdRuns(RunPlaces places) : m_places(places) {}

    // Gives id the value at `place`. The id must fit in 32 bits (overlays
    // refuse larger ones first). Setting ids in ascending order costs
    // nothing but the end of the last run; an id set out of order, or set
    // again to another place, splits or adds runs. Runs never overlap, so
    // there are at most as many as identifiers set.
    void set(NodeId id, std::uint32_t place);

    // The place of id's value, or no_place when id was never set.
    std::uint32_t find(NodeId id) const;

    // The place of the value of the identifier `offset` into run.
    std::uint32_t place_at(const IdRun& run, std::uint32_t offset) const {
        return m_places == RunPlaces::Consecutive ? run.place + offset : run.place;
    }

    // Calls visit(id, place) for every identifier set, in ascending order.
    template <class Visit>
    void visit(Visit visit) const {
        for (const IdRun& run : m_runs) {
            for (std::uint32_t offset = 0; offset < run.length; ++offset)
                visit(NodeId(run.first) + offset, place_at(run, offset));
        }
    }

    const std::vector<IdRun>& runs() const { return m_runs; }
    // The number of identifiers set.
    std::uint64_t count() const { return m_count; }
    // The largest identifier set plus one, or 0.
    NodeId end() const { return m_runs.empty() ? 0 : NodeId(m_runs.back().first) + m_runs.back().length; }

private:
    RunPlaces m_places;
    std::vector<IdRun> m_runs;  // by ascending first identifier
    std::uint64_t m_count = 0;
};

}  // namespace zarn::core
