#include "app/src/driver/tables_command.h"

#include "app/src/driver/console.h"
#include "app/src/driver/error_report.h"
#include "app/src/format/extract.h"
#include "app/src/output/tsv_writer.h"
#include "core/src/format.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zarn::app {

core::Result<void> write_document_tables(const cli::Tables& tables) {
    auto document = open_document_default(tables.file);
    if (!document.ok())
        return std::move(document).error().with_context(core::format("extracting '{}'", tables.file));
    const core::Document& opened = document.value();

    std::string buffer;
    StringSink sink(buffer);
    auto written = write_tables_tsv(opened, sink, opened.presentation ? &opened.presentation->page_assignments : nullptr);
    if (!written.ok())
        return written;

    if (tables.output) {
        int fd = ::open(tables.output->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) {
            int error = errno;
            return core::Error(core::format("writing {}: {}", *tables.output, system_error_text(error)),
                               core::path_open_kind(std::error_code(error, std::generic_category())));
        }
        auto result = write_all_fd(fd, buffer, core::format("writing {}", *tables.output));
        ::close(fd);
        return result;
    }
    return write_all_fd(STDOUT_FILENO, buffer, "writing tables");
}

std::uint8_t tables_command(const cli::Tables& tables) {
    auto written = write_document_tables(tables);
    if (written.ok())
        return 0;
    write_stderr(core::format("zarn tables: {}\n", written.error().text()));
    return error_exit_status(classify_error(written.error()));
}

}  // namespace zarn::app
