/*
 * Gathered bytes go to the sink in one call per flush; the first failure is latched, and finish()
 * turns it into the caller's error.
 */
#include "app/src/output/sink.h"

namespace zarn::app {

OutputWriter::OutputWriter(ByteSink& sink, std::size_t capacity) : m_sink(sink), m_capacity(capacity) {
    m_buffer.reserve(capacity);
}

OutputWriter::~OutputWriter() { flush(); }

void OutputWriter::flush() {
    if (m_failed || m_buffer.empty())
        return;
    auto written = m_sink.write_all(m_buffer);
    m_buffer.clear();
    if (!written.ok()) {
        m_failed = true;
        m_error.emplace(std::move(written).error());
    }
}

core::Result<void> OutputWriter::finish() {
    flush();
    if (!m_failed)
        return {};
    // The first finish() moves the stored error out, so later calls have only the flag to go by.
    if (!m_error)
        return core::Error("output failed earlier");
    std::string message = m_error->text();
    core::Error error = core::error_with_source(std::move(message), std::move(*m_error));
    m_error.reset();
    return error;
}

}  // namespace zarn::app
