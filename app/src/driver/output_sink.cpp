#include "app/src/driver/output_sink.h"

#include "app/src/driver/console.h"
#include "core/src/format.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarn::app {

namespace {

// Standard output, or the output file opened for appending; closes what it
// opened.
class OutputTarget {
public:
    static core::Result<OutputTarget> open(const cli::ExtractArgs& args) {
        if (!args.output)
            return OutputTarget(STDOUT_FILENO, false);
        int fd = ::open(args.output->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            int error = errno;
            return core::Error(core::format("opening {}: {}", *args.output, system_error_text(error)),
                               core::path_open_kind(std::error_code(error, std::generic_category())));
        }
        return OutputTarget(fd, true);
    }
    OutputTarget(OutputTarget&& other) noexcept : m_fd(other.m_fd), m_owned(other.m_owned) { other.m_owned = false; }
    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;
    OutputTarget& operator=(OutputTarget&&) = delete;
    ~OutputTarget() {
        if (m_owned)
            ::close(m_fd);
    }

    int fd() const { return m_fd; }
    core::Result<void> write(std::string_view bytes) const { return write_all_fd(m_fd, bytes, "writing output"); }

private:
    OutputTarget(int fd, bool owned) : m_fd(fd), m_owned(owned) {}

    int m_fd;
    bool m_owned;
};

}  // namespace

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
    if (::fstat(fd, &info) != 0)
        return core::Error(core::format("reading worker output: {}", system_error_text(errno)));
    if (info.st_size == 0)
        return {};
    ZARN_TRY_ASSIGN(OutputTarget target, OutputTarget::open(args));
    return copy_from_start(fd, "worker output", target.fd(), "writing output");
}

}  // namespace zarn::app
