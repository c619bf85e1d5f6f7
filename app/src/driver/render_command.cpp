#include "app/src/driver/render_command.h"

#include "app/src/driver/console.h"
#include "app/src/driver/error_report.h"
#include "app/src/format/extract.h"
#include "app/src/format/open.h"
#include "app/src/format/page_range.h"
#include "core/src/format.h"

#include <filesystem>

namespace zarn::app {

namespace {

// FIXME: the page renderer is not part of this build; its font cache is the
// first thing rendering needs, so the command stops there.
core::Result<void> render_pages(const core::Document&, const cli::Render&) {
    return core::Error("rendering is not available in this build");
}

}  // namespace

core::Result<void> render_document(const cli::Render& render) {
    core::OpenOptions options = core::default_open_options();
    if (render.pages) {
        auto pages = parse_page_range(*render.pages);
        if (!pages.ok())
            return core::Error(core::format("invalid page range '{}': {}", *render.pages, pages.error().text()),
                               core::ErrorKind::InvalidArgument);
        options.pages = std::move(pages).value();
    }
    // The renderer draws text with the document's own font programs.
    options.font_assets = true;

    auto opened = open_document(render.file, std::move(options));
    if (!opened.ok())
        return std::move(opened).error().with_context(core::format("extracting '{}'", render.file));
    auto document = extract_document(std::move(opened).value());
    if (!document.ok())
        return std::move(document).error().with_context(core::format("extracting '{}'", render.file));

    std::error_code error;
    std::filesystem::create_directories(render.output, error);
    if (error)
        return core::Error(core::format("creating render dir {}: {}", render.output, error.message()),
                           core::path_open_kind(error));
    return render_pages(document.value(), render);
}

std::uint8_t render_command(const cli::Render& render) {
    auto rendered = render_document(render);
    if (rendered.ok())
        return 0;
    write_stderr(core::format("zarn render: {}\n", rendered.error().text()));
    return error_exit_status(classify_error(rendered.error()));
}

}  // namespace zarn::app
