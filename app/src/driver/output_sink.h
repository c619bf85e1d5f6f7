// The output sink of the in-process runners: each finished document goes,
// whole and in input order, to standard output or to the end of the
// --output file.
#pragma once

#include "app/src/cli/definition.h"
#include "app/src/output/sink.h"
#include "core/src/result.h"

#include <optional>
#include <string_view>

namespace zarn::app {

// Writes one document's bytes. Empty bytes write nothing and leave the output
// file untouched. Otherwise the output file is opened for appending (created
// when missing) and closed again. Fails with "opening {path}: {system error}"
// or "writing output: {system error}".
core::Result<void> write_document_output(const cli::ExtractArgs& args, std::string_view bytes);

// Standard output, or the output file opened for appending; closes what it
// opened.
class OutputTarget {
public:
    // Fails with "opening {path}: {system error}".
    static core::Result<OutputTarget> open(const cli::ExtractArgs& args);
    OutputTarget(OutputTarget&& other) noexcept : m_fd(other.m_fd), m_owned(other.m_owned) { other.m_owned = false; }
    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;
    OutputTarget& operator=(OutputTarget&&) = delete;
    ~OutputTarget();

    int fd() const { return m_fd; }
    // Fails with "writing output: {system error}".
    core::Result<void> write(std::string_view bytes) const;

private:
    OutputTarget(int fd, bool owned) : m_fd(fd), m_owned(owned) {}

    int m_fd;
    bool m_owned;
};

// One document's output written as the writer makes it, to the same place
// and with the same failures as write_document_output: the output file is
// opened on the first bytes, so a document without output leaves it
// untouched, and closed when the sink goes. The first failure is kept, so
// the runner can tell a failed output, which ends the batch, from a failed
// document.
class DocumentOutputSink final : public ByteSink {
public:
    explicit DocumentOutputSink(const cli::ExtractArgs& args) : m_args(args) {}
    core::Result<void> write_all(std::string_view bytes) override;
    const std::optional<core::Error>& failure() const { return m_failure; }

private:
    const cli::ExtractArgs& m_args;
    std::optional<OutputTarget> m_target;
    std::optional<core::Error> m_failure;
};

// Copies everything `fd` holds, from its start, to the same place, the file
// opened once for the whole copy; an empty `fd` opens nothing. Used for the
// collected output of a worker process. Fails like write_document_output, or
// with "reading worker output: {system error}".
core::Result<void> copy_to_output(const cli::ExtractArgs& args, int fd);

}  // namespace zarn::app
