// Shared by the compound-file tests: a sink that keeps what it receives.
#pragma once

#include "core/src/diagnostics.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zarn::containers::testing {

struct Seen {
    std::string kind;
    std::string message;
    std::optional<std::uint64_t> offset;
};

// Works on a snapshot and turns each kind into its name, so tests can compare plain strings.
inline std::vector<Seen> seen(const core::DiagnosticsCollector& sink) {
    std::vector<Seen> out;
    for (const core::Warning& w : sink.warnings_snapshot())
        out.push_back({std::string(core::warning_kind_name(w.kind)), w.message, w.offset});
    return out;
}

// Keeps the order of the warnings and any repeats, so comparing the result also checks how many
// there were.
inline std::vector<std::string> kinds(const core::DiagnosticsCollector& sink) {
    std::vector<std::string> out;
    for (const Seen& s : seen(sink))
        out.push_back(s.kind);
    return out;
}

}  // namespace zarn::containers::testing
