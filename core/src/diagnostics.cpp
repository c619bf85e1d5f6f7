#include "core/src/diagnostics.h"

#include "core/src/format.h"

#include <utility>

namespace zarn::core {

namespace {

Warning limit_record(std::uint64_t max_warnings) {
    Warning record;
    record.message = format("warning limit ({}) reached; further warnings suppressed", max_warnings);
    record.kind = WarningKindCode::WarningLimitReached;
    record.level = WarningLevel::Warning;
    return record;
}

}  // namespace

void DiagnosticsCollector::collect_warning(Warning record) {
    std::lock_guard lock(m_mutex);
    std::uint64_t held = m_warnings.size();
    if (held < m_max_warnings) {
        m_warnings.push_back(std::move(record));
        return;
    }
    if (held == m_max_warnings)
        m_warnings.push_back(limit_record(m_max_warnings));
    // Past the cap the record is dropped; it is freed when this call returns.
}

std::vector<Warning> DiagnosticsCollector::warnings_snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_warnings;
}

std::vector<Warning> DiagnosticsCollector::take_warnings() {
    std::vector<Warning> taken;
    std::lock_guard lock(m_mutex);
    taken.swap(m_warnings);
    return taken;
}

void TeeDiagnostics::warning(Warning record) {
    if (m_first)
        m_first->warning(record);
    if (m_second)
        m_second->warning(std::move(record));
}

void TeeDiagnostics::info(Warning record) {
    if (m_first)
        m_first->info(record);
    if (m_second)
        m_second->info(std::move(record));
}

}  // namespace zarn::core
