#include "app/src/hooks/page_images.h"

#include "core/src/format.h"
#include "render/src/font_cache.h"
#include "render/src/lib.h"
#include "render/src/png.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace zarn::app {

namespace {

// Creates the file, refusing one that exists or a link in its place.
bool write_new_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::size_t written = 0;
    bool ok = true;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        written += std::size_t(n);
    }
    ::close(fd);
    return ok;
}

}  // namespace

PageImageDir::~PageImageDir() {
    if (m_path.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::optional<PageImageDir> make_page_image_dir() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        return std::nullopt;
    std::string pattern = (base / core::format("zarn-render-{}-XXXXXX", ::getpid())).string();
    if (!::mkdtemp(pattern.data()))
        return std::nullopt;
    return PageImageDir(pattern);
}

void render_page_images(const core::Document& document, std::uint32_t dpi, const std::filesystem::path& dir) {
    render::FontCache fonts = render::new_font_cache(document);
    const std::size_t pages = document.presentation ? document.presentation->pages.size() : 0;
    for (std::size_t position = 0; position < pages; ++position) {
        auto rendered = render::render_page(document, position, dpi, fonts, false);
        if (!rendered.ok())
            continue;
        // Named by the page's own number, which requests carry, also when
        // only some pages were extracted.
        const std::uint64_t page = document.presentation->pages[position].index;
        write_new_file(dir / core::format("page-{}.png", page), render::encode_png(rendered.value()));
    }
}

}  // namespace zarn::app
