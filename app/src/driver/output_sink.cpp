/*
 * Delivers document bytes to standard output or to the end of the output file. Each route, whether
 * whole bytes, a sink fed piece by piece or a copy from a descriptor, first checks that there is
 * something to write, then gets its destination from OutputTarget::open and writes through it.
 * OutputTarget closes only a descriptor it opened itself.
 */
#include "app/src/driver/output_sink.h"

#include "app/src/driver/console.h"
#include "core/src/format.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarn::app {

core::Result<OutputTarget> OutputTarget::open(const cli::ExtractArgs& args) {
    if (!args.output)
        return OutputTarget(STDOUT_FILENO, false);
    // O_APPEND without O_TRUNC puts each write after the documents already there.
    int fd = ::open(args.output->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        int error = errno;
        return core::Error(core::format("opening {}: {}", *args.output, system_error_text(error)),
                           core::path_open_kind(std::error_code(error, std::generic_category())));
    }
    return OutputTarget(fd, true);
}

OutputTarget::~OutputTarget() {
    // A moved-from target has m_owned false, so the descriptor is closed once, by its last holder.
    if (m_owned)
        ::close(m_fd);
}

core::Result<void> OutputTarget::write(std::string_view bytes) const {
    return write_all_fd(m_fd, bytes, "writing output");
}

core::Result<void> DocumentOutputSink::write_all(std::string_view bytes) {
    // After a failure nothing more is written, so later pieces cannot land behind a gap.
    if (!m_failure && !bytes.empty()) {
        if (!m_target) {
            auto opened = OutputTarget::open(m_args);
            if (opened.ok())
                m_target.emplace(std::move(opened).value());
            else
                m_failure = std::move(opened).error();
        }
        if (m_target) {
            auto written = m_target->write(bytes);
            if (!written.ok())
                m_failure = std::move(written).error();
        }
    }
    // The writer gets its own copy of the failure; the runner reads the kept one.
    if (m_failure)
        return core::Error(m_failure->text(), m_failure->error_kind());
    return {};
}

core::Result<void> write_document_output(const cli::ExtractArgs& args, std::string_view bytes) {
    if (bytes.empty())
        return {};
    ZARN_TRY_ASSIGN(OutputTarget target, OutputTarget::open(args));
    // One write of the whole document: nothing is gained by cutting it into
    // buffer-sized pieces, and a pipe reader sees documents arrive whole.
    return target.write(bytes);
}

core::Result<void> copy_to_output(const cli::ExtractArgs& args, int fd) {
    struct stat info {};
    // The size is checked before the target is opened, so an empty result creates no file.
    if (::fstat(fd, &info) != 0)
        return core::Error(core::format("reading worker output: {}", system_error_text(errno)));
    if (info.st_size == 0)
        return {};
    ZARN_TRY_ASSIGN(OutputTarget target, OutputTarget::open(args));
    return copy_from_start(fd, "worker output", target.fd(), "writing output");
}

}  // namespace zarn::app
