// The page images hooks read: every page of a document rendered once, as
// "page-{}.png" files, into a directory of the run's own. The directory is
// private (made by mkdtemp, mode 0700, files created exclusively and never
// through a link), so another user can neither plant nor read images, and
// documents run at once under --jobs never share one.
#pragma once

#include "core/src/document/document.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace zarn::app {

// A temporary directory of page images, removed with everything in it when
// the record goes (on every way out of a run).
class PageImageDir {
public:
    explicit PageImageDir(std::filesystem::path path) : m_path(std::move(path)) {}
    PageImageDir(const PageImageDir&) = delete;
    PageImageDir& operator=(const PageImageDir&) = delete;
    PageImageDir(PageImageDir&& other) noexcept : m_path(std::move(other.m_path)) { other.m_path.clear(); }
    PageImageDir& operator=(PageImageDir&&) = delete;
    ~PageImageDir();

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// "zarn-render-{pid}-XXXXXX" made unique under the system's temporary
// directory; none when it cannot be made.
std::optional<PageImageDir> make_page_image_dir();

// Renders every page of the document at `dpi` into the directory as
// "page-{}.png". A page that does not render, or whose file cannot be
// written, is left out: hooks that need images are then not asked about it.
void render_page_images(const core::Document& document, std::uint32_t dpi, const std::filesystem::path& dir);

}  // namespace zarn::app
