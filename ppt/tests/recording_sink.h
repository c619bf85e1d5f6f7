// A diagnostics sink for the PPT reader's tests that keeps every record.
#pragma once

#include "core/src/diagnostics.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::ppt::test {

class RecordingSink final : public core::DiagnosticsSink {
public:
    void warning(core::Warning record) override { warnings.push_back(std::move(record)); }
    void info(core::Warning record) override { warnings.push_back(std::move(record)); }

    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const core::Warning& warning : warnings)
            out.push_back(warning.kind.custom_name);
        return out;
    }

    std::vector<core::Warning> warnings;
};

}  // namespace zarn::ppt::test
