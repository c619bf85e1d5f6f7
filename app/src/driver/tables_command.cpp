/*
 * Runs one document from command options to TSV bytes. The page selection and password become open
 * options, the file is opened and extracted, and the tables are written into a memory buffer that
 * then goes to a file or standard output. Each step returns its error up the chain, and only the
 * command entry point prints it and turns it into an exit status.
 */
#include "app/src/driver/tables_command.h"

#include "app/src/driver/console.h"
#include "app/src/driver/error_report.h"
#include "app/src/driver/output_file.h"
#include "app/src/format/extract.h"
#include "app/src/format/open.h"
#include "app/src/format/page_range.h"
#include "app/src/output/tsv_writer.h"
#include "core/src/format.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zarn::app {

namespace {

// The default open options with the selection and password of the command.
core::Result<core::OpenOptions> tables_open_options(const cli::Tables& tables) {
    core::OpenOptions options = core::default_open_options();
    if (tables.pages) {
        auto pages = parse_page_range(*tables.pages);
        if (!pages.ok())
            return core::Error(core::format("invalid page range '{}': {}", *tables.pages, pages.error().text()),
                               core::ErrorKind::InvalidArgument);
        options.pages = std::move(pages).value();
    }
    options.password = tables.password;
    return options;
}

// Opening and extraction failures get the same "extracting" context, while a bad page range passes
// through without it because it fails before the file is touched.
core::Result<core::Document> open_tables_document(const cli::Tables& tables) {
    ZARN_TRY_ASSIGN(core::OpenOptions options, tables_open_options(tables));
    auto opened = open_document(tables.file, std::move(options));
    if (!opened.ok())
        return std::move(opened).error().with_context(core::format("extracting '{}'", tables.file));
    auto document = extract_document(std::move(opened).value());
    if (!document.ok())
        return std::move(document).error().with_context(core::format("extracting '{}'", tables.file));
    return document;
}

}  // namespace

core::Result<void> write_document_tables(const cli::Tables& tables) {
    auto document = open_tables_document(tables);
    if (!document.ok())
        return std::move(document).error();
    const core::Document& opened = document.value();

    // The whole TSV is built in memory before the output file is opened, so a failed extraction or
    // table write leaves an existing file untouched.
    std::string buffer;
    StringSink sink(buffer);
    // The page assignments are passed as null when the document has no presentation layer.
    auto written = write_tables_tsv(opened, sink, opened.presentation ? &opened.presentation->page_assignments : nullptr);
    if (!written.ok())
        return written;

    if (tables.output && *tables.output != "-") {
        int fd = open_output_file(*tables.output);
        if (fd < 0) {
            // errno is saved first because the formatting calls below could overwrite it, and both
            // the message and the error kind need it.
            int error = errno;
            return core::Error(core::format("writing {}: {}", *tables.output, system_error_text(error)),
                               core::path_open_kind(std::error_code(error, std::generic_category())));
        }
        // The result is held until the descriptor is closed, so a failed write closes it too.
        auto result = write_all_fd(fd, buffer, core::format("writing {}", *tables.output));
        ::close(fd);
        return result;
    }
    return write_all_fd(STDOUT_FILENO, buffer, "writing tables");
}

std::uint8_t tables_command(const cli::Tables& tables) {
    auto written = write_document_tables(tables);
    // A reader that closed the pipe wants no more, which is no failure.
    if (written.ok() || is_closed_pipe(written.error()))
        return 0;
    write_stderr(core::format("zarn tables: {}\n", written.error().text()));
    return error_exit_status(classify_error(written.error()));
}

}  // namespace zarn::app
