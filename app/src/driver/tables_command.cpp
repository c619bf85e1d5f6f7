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

core::Result<void, std::string> write_document_tables(const cli::Tables& tables) {
    auto document = open_document_default(tables.file);
    if (!document.ok())
        return core::format("extracting '{}': {}", tables.file, document.error().text());
    const core::Document& opened = document.value();

    std::string buffer;
    StringSink sink(buffer);
    auto written = write_tables_tsv(opened, sink, opened.presentation ? &opened.presentation->page_assignments : nullptr);
    if (!written.ok())
        return written.error().text();

    if (tables.output) {
        int fd = ::open(tables.output->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0)
            return core::format("writing {}: {}", *tables.output, system_error_text(errno));
        auto result = write_all_fd(fd, buffer, core::format("writing {}", *tables.output));
        ::close(fd);
        if (!result.ok())
            return result.error().text();
        return {};
    }
    auto result = write_all_fd(STDOUT_FILENO, buffer, "writing tables");
    if (!result.ok())
        return result.error().text();
    return {};
}

std::uint8_t tables_command(const cli::Tables& tables) {
    auto written = write_document_tables(tables);
    if (written.ok())
        return 0;
    write_stderr(core::format("zarn tables: {}\n", written.error()));
    return exit_status_of(written.error());
}

}  // namespace zarn::app
