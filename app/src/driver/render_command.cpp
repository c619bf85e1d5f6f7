#include "app/src/driver/render_command.h"

#include "app/src/driver/console.h"
#include "app/src/driver/error_report.h"
#include "app/src/driver/output_file.h"
#include "app/src/format/extract.h"
#include "app/src/format/open.h"
#include "app/src/format/openers.h"
#include "app/src/format/page_range.h"
#include "core/src/format.h"
#include "render/src/font_cache.h"
#include "render/src/lib.h"
#include "render/src/png.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <unistd.h>

namespace zarn::app {

namespace {

core::Result<void> write_png(const std::string& path, const std::vector<std::uint8_t>& png) {
    int fd = open_output_file(path);
    if (fd < 0) {
        int error = errno;
        return core::Error(core::format("writing {}: {}", path, system_error_text(error)),
                           core::path_open_kind(std::error_code(error, std::generic_category())));
    }
    auto written = write_all_fd(fd, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                                core::format("writing {}", path));
    ::close(fd);
    return written;
}

// Whether the presentation layer holds anything the renderer draws. The
// Office readers give their sheets and slides page sizes but no drawing, and
// a white picture of a slide with text on it would pass for its image.
bool has_drawing(const core::Presentation& presentation) {
    return !presentation.raw_spans.empty() || !presentation.shapes.empty() ||
           !presentation.image_placements.empty() || !presentation.paint_paths.empty() ||
           !presentation.shadings.empty() || !presentation.patterns.empty();
}

// Renders every page of the presentation layer to "page-{n}.png", n the
// page's own zero-based index in the document (as in the JSON output), so
// that pages rendered one selection at a time into one directory keep
// apart; a page that cannot be rendered is a warning under that index, a
// file that cannot be written ends the command. Only a PDF page may be
// drawn blank: a page of another format without any drawing is not
// rendered.
core::Result<void> render_pages(const core::Document& document, core::Format format, const cli::Render& render) {
    render::FontCache font_cache = render::new_font_cache(document);
    const std::size_t pages = document.presentation ? document.presentation->pages.size() : 0;
    const bool blank_is_drawing = format == core::Format::Pdf || (pages > 0 && has_drawing(*document.presentation));
    std::uint64_t rendered = 0;
    for (std::size_t index = 0; index < pages; ++index) {
        const std::uint64_t number = document.presentation->pages[index].index;
        auto page = render::render_page(document, index, render.dpi, font_cache, false);
        if (!page.ok()) {
            write_stderr(core::format("zarn render: warning: page {}: {}\n", number, page.error().text()));
            continue;
        }
        if (!blank_is_drawing) {
            write_stderr(core::format("zarn render: warning: page {}: a {} document holds no page drawing\n",
                                      number, format_display_name(format)));
            continue;
        }
        for (const std::string& warning : page.value().warnings)
            write_stderr(core::format("zarn render: warning: page {}: {}\n", number, warning));
        const std::vector<std::uint8_t> png = render::encode_png(page.value());
        const std::string path =
            (std::filesystem::path(render.output) / core::format("page-{}.png", number)).string();
        // A page file that is the document itself is not written over.
        if (std::optional<std::string> refusal = output_names_an_input(path, {render.file}))
            return core::Error(std::move(*refusal), core::ErrorKind::InvalidArgument);
        ZARN_TRY(write_png(path, png));
        ++rendered;
    }
    if (rendered == 0 && document.metadata.page_count != 0)
        return core::Error(core::format("no pages rendered (from {} attempted)", document.metadata.page_count));
    return {};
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
    options.password = render.password;
    // The renderer draws text with the document's own font programs.
    options.font_assets = true;

    auto opened = open_document(render.file, std::move(options));
    if (!opened.ok())
        return std::move(opened).error().with_context(core::format("extracting '{}'", render.file));
    const core::Format format = opened.value().backend->format();
    auto document = extract_document(std::move(opened).value());
    if (!document.ok())
        return std::move(document).error().with_context(core::format("extracting '{}'", render.file));

    std::error_code error;
    std::filesystem::create_directories(render.output, error);
    if (error)
        return core::Error(core::format("creating render dir {}: {}", render.output, error.message()),
                           core::path_open_kind(error));
    return render_pages(document.value(), format, render);
}

std::uint8_t render_command(const cli::Render& render) {
    auto rendered = render_document(render);
    if (rendered.ok())
        return 0;
    write_stderr(core::format("zarn render: {}\n", rendered.error().text()));
    return error_exit_status(classify_error(rendered.error()));
}

}  // namespace zarn::app
