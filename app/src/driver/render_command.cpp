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

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unistd.h>
#include <vector>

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
// rendered. Gives the number of pages written.
core::Result<std::uint64_t> render_pages(const core::Document& document, core::Format format,
                                         const cli::Render& render) {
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
    return rendered;
}

// The zero-based pages a PDF conversion under `options` would take.
std::vector<std::uint64_t> selected_pages(std::uint64_t page_count, const core::OpenOptions& options) {
    const std::uint64_t limit = std::min(page_count, options.max_pages);
    std::vector<std::uint64_t> pages;
    if (options.pages) {
        for (std::uint64_t index : *options.pages)
            if (index < limit)
                pages.push_back(index);
        return pages;
    }
    pages.reserve(limit);
    for (std::uint64_t index = 0; index < limit; ++index)
        pages.push_back(index);
    return pages;
}

// A PDF is rendered a stretch of pages at a time, each stretch converted
// afresh from the file and let go once drawn, so that memory holds one
// stretch's drawing and fonts whatever the length of the document. Long
// documents take longer stretches, so that the conversions, each of which
// may spend the document's whole content budget, stay few.
constexpr std::size_t min_pages_per_pass = 32;
constexpr std::size_t max_passes = 64;

core::Result<std::uint64_t> render_pdf_in_passes(OpenedDocument opened, const core::OpenOptions& options,
                                                 const cli::Render& render) {
    const std::vector<std::uint64_t> pages = selected_pages(opened.backend->page_count(), opened.options);
    const std::size_t per_pass = std::max(min_pages_per_pass, (pages.size() + max_passes - 1) / max_passes);
    std::optional<OpenedDocument> next = std::move(opened);
    std::uint64_t rendered = 0;
    for (std::size_t first = 0; first < pages.size(); first += per_pass) {
        if (!next) {
            auto reopened = open_document(render.file, options);
            if (!reopened.ok())
                return std::move(reopened).error().with_context(core::format("extracting '{}'", render.file));
            next = std::move(reopened).value();
        }
        const std::size_t end = std::min(pages.size(), first + per_pass);
        next->options.pages = std::vector<std::uint64_t>(pages.begin() + std::ptrdiff_t(first),
                                                         pages.begin() + std::ptrdiff_t(end));
        auto document = extract_document(std::move(*next));
        next.reset();
        if (!document.ok())
            return std::move(document).error().with_context(core::format("extracting '{}'", render.file));
        ZARN_TRY_ASSIGN(std::uint64_t written, render_pages(document.value(), core::Format::Pdf, render));
        rendered += written;
    }
    return rendered;
}

core::Result<void> create_output_directory(const cli::Render& render) {
    std::error_code error;
    std::filesystem::create_directories(render.output, error);
    if (error)
        return core::Error(core::format("creating render dir {}: {}", render.output, error.message()),
                           core::path_open_kind(error));
    return {};
}

core::Result<void> some_page_rendered(std::uint64_t rendered, std::uint64_t attempted) {
    if (rendered == 0 && attempted != 0)
        return core::Error(core::format("no pages rendered (from {} attempted)", attempted));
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

    auto opened = open_document(render.file, options);
    if (!opened.ok())
        return std::move(opened).error().with_context(core::format("extracting '{}'", render.file));
    const core::Format format = opened.value().backend->format();
    if (format == core::Format::Pdf) {
        if (auto checked = check_has_selected_pages(*opened.value().backend, opened.value().options); !checked.ok())
            return std::move(checked).error().with_context(core::format("extracting '{}'", render.file));
        const std::uint64_t page_count = opened.value().backend->page_count();
        ZARN_TRY(create_output_directory(render));
        ZARN_TRY_ASSIGN(std::uint64_t rendered, render_pdf_in_passes(std::move(opened).value(), options, render));
        return some_page_rendered(rendered, page_count);
    }
    auto document = extract_document(std::move(opened).value());
    if (!document.ok())
        return std::move(document).error().with_context(core::format("extracting '{}'", render.file));
    ZARN_TRY(create_output_directory(render));
    ZARN_TRY_ASSIGN(std::uint64_t rendered, render_pages(document.value(), format, render));
    return some_page_rendered(rendered, document.value().metadata.page_count);
}

std::uint8_t render_command(const cli::Render& render) {
    auto rendered = render_document(render);
    if (rendered.ok())
        return 0;
    write_stderr(core::format("zarn render: {}\n", rendered.error().text()));
    return error_exit_status(classify_error(rendered.error()));
}

}  // namespace zarn::app
