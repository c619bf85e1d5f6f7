// A diagnostics sink for the PPT reader's tests that keeps every record it
// receives, so a test can compare kinds and messages exactly.
#pragma once

#include "core/src/diagnostics.h"

#include <string>
#include <utility>
#include <vector>

namespace zarn::ppt::test {

class RecordingSink final : public core::DiagnosticsSink {
public:
    void warning(core::Warning record) override { warnings.push_back(std::move(record)); }
    void info(core::Warning record) override { warnings.push_back(std::move(record)); }

    // The kind name of each record, in arrival order.
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const core::Warning& warning : warnings)
            out.push_back(warning.kind.custom_name);
        return out;
    }

    // (kind name, message) of each record, in arrival order.
    std::vector<std::pair<std::string, std::string>> entries() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const core::Warning& warning : warnings)
            out.emplace_back(warning.kind.custom_name, warning.message);
        return out;
    }

    std::vector<core::Warning> warnings;
};

}  // namespace zarn::ppt::test
