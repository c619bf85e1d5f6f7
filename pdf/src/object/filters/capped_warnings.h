// CappedFilterWarnings: the warnings of one filter step, reported one by one
// up to a cap and only counted after it. Damaged data can repeat a fault once
// per byte, and a small compressed stream can expand to hundreds of megabytes
// of it before a text filter reads it; without the cap that costs a message
// per byte in time, and in memory when the collector keeps everything.
#pragma once

#include "pdf/src/limits.h"
#include "pdf/src/object/filters/filter_warnings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace zarn::pdf {

class CappedFilterWarnings final : public FilterWarnings {
public:
    // `filter` names the step in the closing count ("ASCIIHexDecode").
    CappedFilterWarnings(FilterWarnings& inner, std::string_view filter) : m_inner(inner), m_filter(filter) {}

    void warning(FilterWarningKind kind, std::string message) override {
        report(kind, [&] { return std::move(message); });
    }

    // Builds the message only while it will be reported.
    template <class MakeMessage>
    void report(FilterWarningKind kind, MakeMessage&& make_message) {
        if (m_reported < limits::max_filter_step_warnings) {
            ++m_reported;
            m_inner.warning(kind, make_message());
        } else {
            ++m_suppressed;
        }
    }

    // Reports how many warnings the cap held back, if any:
    // "ASCIIHexDecode: 1500 more errors not reported" (DecodeError).
    void finish();

private:
    FilterWarnings& m_inner;
    std::string_view m_filter;
    std::uint64_t m_reported = 0;
    std::uint64_t m_suppressed = 0;
};

}  // namespace zarn::pdf
