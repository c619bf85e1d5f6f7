// The page images hooks read: pages of a document rendered as "page-{}.png"
// files into a directory of the run's own, each page just before a hook is
// asked about it and removed once the answers are merged (every page at
// once only for a document hook, which is handed the whole directory). The directory is
// private (made by mkdtemp, mode 0700, files created exclusively and never
// through a link), so another user can neither plant nor read images, and
// documents run at once under --jobs never share one.
#pragma once

#include "core/src/document/document.h"
#include "render/src/font_cache.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <unordered_map>

namespace zarn::app {

// A temporary directory of page images, removed with everything in it when
// the record goes (on every way out of a run). A SIGTERM, SIGINT or SIGHUP
// that ends the process removes it too: a handler for them, installed with
// the first directory, removes the page files of every directory alive and
// the directories, then lets the signal end the process as it would have.
class PageImageDir {
public:
    explicit PageImageDir(std::filesystem::path path) : m_path(std::move(path)) {}
    PageImageDir(const PageImageDir&) = delete;
    PageImageDir& operator=(const PageImageDir&) = delete;
    PageImageDir(PageImageDir&& other) noexcept : m_path(std::move(other.m_path)), m_slot(other.m_slot) {
        other.m_path.clear();
        other.m_slot = -1;
    }
    PageImageDir& operator=(PageImageDir&&) = delete;
    ~PageImageDir();

    const std::filesystem::path& path() const { return m_path; }

    // Tells the signal handler that page files up to this number may stand
    // in the directory.
    void note_page(std::uint64_t page);

private:
    friend std::optional<PageImageDir> make_page_image_dir();

    std::filesystem::path m_path;
    int m_slot = -1;  // the directory's entry in the signal handler's table
};

// "zarn-render-{pid}-XXXXXX" made unique under the system's temporary
// directory; none when it cannot be made.
std::optional<PageImageDir> make_page_image_dir();

// Renders pages one at a time on demand, with one font cache for the
// document.
class PageImageRenderer {
public:
    PageImageRenderer(const core::Document& document, std::uint32_t dpi, PageImageDir& dir);

    // Renders the page (by its own number) into "page-{}.png" unless its
    // file stands there already. A page that does not render or whose file
    // cannot be written is left out.
    void render(std::uint64_t page);
    // Renders every page, for a hook handed the whole directory.
    void render_all();
    // Removes the page's file.
    void release(std::uint64_t page);

private:
    const core::Document& m_document;
    std::uint32_t m_dpi = 0;
    PageImageDir& m_dir;
    std::optional<render::FontCache> m_fonts;
    std::unordered_map<std::uint64_t, std::size_t> m_positions;  // page number -> presentation position
};

}  // namespace zarn::app
