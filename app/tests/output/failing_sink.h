// A byte sink that accepts a fixed number of bytes and then refuses every
// write, for testing how writers stop at the first failure.
#pragma once

#include "app/src/output/sink.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace zarn::app::testing {

class FailingSink final : public ByteSink {
public:
    explicit FailingSink(std::size_t budget) : m_budget(budget) {}
    core::Result<void> write_all(std::string_view bytes) override {
        ++calls;
        if (bytes.size() > m_budget)
            return core::Error("disk full");
        m_budget -= bytes.size();
        accepted.append(bytes);
        return {};
    }
    std::string accepted;  // everything the sink took before refusing
    int calls = 0;

private:
    std::size_t m_budget;
};

}  // namespace zarn::app::testing
