// Byte sinks for the writers. A writer appends through an OutputWriter, which
// gathers small writes into large ones and keeps the first failure of its
// sink: after it, every write is dropped, so a writer can run to its end and
// check once.
#pragma once

#include "core/src/error.h"
#include "core/src/result.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::app {

// Where output bytes finally go: an in-memory buffer, a file, standard output.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Takes all of `bytes` or fails; a failed sink is not written again.
    virtual core::Result<void> write_all(std::string_view bytes) = 0;
};

// Appends to a caller-owned string; never fails.
class StringSink final : public ByteSink {
public:
    explicit StringSink(std::string& out) : m_out(out) {}
    core::Result<void> write_all(std::string_view bytes) override {
        m_out.append(bytes);
        return {};
    }

private:
    std::string& m_out;
};

class OutputWriter {
public:
    static constexpr std::size_t default_capacity = 64 * 1024;

    explicit OutputWriter(ByteSink& sink, std::size_t capacity = default_capacity);
    OutputWriter(const OutputWriter&) = delete;
    OutputWriter& operator=(const OutputWriter&) = delete;
    // Flushes what is still buffered; call finish() to learn whether it worked.
    ~OutputWriter();

    // A piece larger than the capacity just grows the buffer for a while.
    void write(std::string_view bytes) {
        if (m_buffer.size() + bytes.size() > m_capacity)
            flush();
        if (!m_failed)
            m_buffer.append(bytes);
    }
    void put(char c) {
        if (m_buffer.size() >= m_capacity)
            flush();
        if (!m_failed)
            m_buffer.push_back(c);
    }

    // The buffer itself, for a piece of about `size` bytes appended in place
    // rather than made elsewhere and copied. As with write, what is buffered
    // goes first when the piece would not fit, and a large piece takes the
    // buffer past its capacity until the next flush. After a failure the
    // piece goes to a scratch string that is dropped.
    std::string& append_target(std::size_t size) {
        if (m_buffer.size() + size > m_capacity)
            flush();
        if (m_failed) {
            m_discarded.clear();
            return m_discarded;
        }
        return m_buffer;
    }

    // Exactly `size` bytes at the end of the buffer for the caller to fill,
    // for a piece whose length is known before it is made: it is written in
    // place, with no copy from a scratch array, whose byte-sized stores a
    // wider load right after cannot read back without a stall. Placed and
    // dropped after a failure as with append_target.
    char* fill_target(std::size_t size) {
        std::string& target = append_target(size);
        const std::size_t start = target.size();
        target.append(size, '\0');
        return target.data() + start;
    }

    // Bytes taken and not yet handed to the sink.
    std::size_t buffered() const { return m_buffer.size(); }

    bool failed() const { return m_failed; }

    // Hands everything buffered to the sink. Returns the sink's first failure
    // as an output error whose message is the sink error's text and whose
    // source is that error (only the first call reports it).
    core::Result<void> finish();

private:
    void flush();

    ByteSink& m_sink;
    std::size_t m_capacity;
    std::string m_buffer;
    std::string m_discarded;
    bool m_failed = false;
    std::optional<core::Error> m_error;  // the sink's failure, until reported
};

}  // namespace zarn::app
