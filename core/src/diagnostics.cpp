#include "core/src/diagnostics.h"

#include "core/src/format.h"

#include <charconv>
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

// What makes two records one: their kind, level and message, not where
// they happened. Written into `key`, whose buffer is reused: a reader may
// send a warning for every cell, and past the cap each is only looked up.
void write_repeat_key(std::string& key, const Warning& record) {
    key.clear();
    // The text of warning_kind_key, put together without formatting.
    if (record.kind.code == WarningKindCode::WarningsTruncated) {
        char digits[24];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, record.kind.suppressed);
        (void)error;  // 24 characters hold any 64-bit count
        key += "WarningsTruncated(";
        key.append(digits, end);
        key += ')';
    } else if (record.kind.code == WarningKindCode::Custom) {
        key += "Custom(";
        key += record.kind.custom_name;
        key += ')';
    } else {
        key += warning_kind_code_name(record.kind.code);
    }
    key += '\0';
    key += record.level == WarningLevel::Info ? 'i' : 'w';
    key += '\0';
    key += record.message;
}

void mark_repeats(std::vector<Warning>& records, const std::vector<std::uint64_t>& occurrences) {
    for (std::size_t i = 0; i < records.size() && i < occurrences.size(); ++i) {
        if (occurrences[i] > 1)
            records[i].message += format(" (repeated {} times)", occurrences[i]);
    }
}

}  // namespace

void DiagnosticsCollector::collect_warning(Warning record) {
    thread_local std::string key;
    write_repeat_key(key, record);
    std::lock_guard lock(m_mutex);
    if (auto held = m_held.find(key); held != m_held.end()) {
        ++m_occurrences[held->second];
        return;
    }
    const std::uint64_t held = m_warnings.size();
    const bool info = record.level == WarningLevel::Info;
    if (held < m_max_warnings && (!info || m_infos < m_max_warnings / 2)) {
        m_held.emplace(key, m_warnings.size());
        m_warnings.push_back(std::move(record));
        m_occurrences.push_back(1);
        m_infos += info ? 1 : 0;
        return;
    }
    if (held == m_max_warnings && !info) {
        m_warnings.push_back(limit_record(m_max_warnings));
        m_occurrences.push_back(1);
    }
    // Anything else is dropped; it is freed when this call returns.
}

std::vector<Warning> DiagnosticsCollector::warnings_snapshot() const {
    std::lock_guard lock(m_mutex);
    std::vector<Warning> records = m_warnings;
    mark_repeats(records, m_occurrences);
    return records;
}

std::vector<Warning> DiagnosticsCollector::take_warnings() {
    std::vector<Warning> taken;
    std::vector<std::uint64_t> occurrences;
    {
        std::lock_guard lock(m_mutex);
        taken.swap(m_warnings);
        occurrences.swap(m_occurrences);
        m_held.clear();
        m_infos = 0;
    }
    mark_repeats(taken, occurrences);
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
