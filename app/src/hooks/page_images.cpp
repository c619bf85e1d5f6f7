#include "app/src/hooks/page_images.h"

#include "core/src/format.h"
#include "render/src/font_cache.h"
#include "render/src/lib.h"
#include "render/src/png.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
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

// The directories alive, for the signal handler: it may use neither the
// heap nor locks, so each directory has a fixed entry holding its path and
// how many page numbers may have files in it.
struct DirEntry {
    std::atomic<bool> taken{false};
    std::atomic<bool> live{false};
    std::atomic<std::uint64_t> pages{0};
    char path[PATH_MAX] = {};
};

constexpr int dir_entries = 64;
DirEntry live_dirs[dir_entries];

constexpr int cleanup_signals[] = {SIGTERM, SIGINT, SIGHUP};

// Appends the decimal digits of `value` at `out`; returns the end.
char* put_number(char* out, std::uint64_t value) {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

// Removes the page files and the directories of every live entry, then
// lets the signal do what it would have done.
extern "C" void remove_page_dirs_on_signal(int signal) {
    const int saved_errno = errno;
    for (DirEntry& entry : live_dirs) {
        if (!entry.live.load())
            continue;
        char file[PATH_MAX + 48];
        const std::size_t length = std::strlen(entry.path);
        std::memcpy(file, entry.path, length);
        const std::uint64_t pages = entry.pages.load();
        for (std::uint64_t page = 0; page < pages; ++page) {
            char* end = file + length;
            std::memcpy(end, "/page-", 6);
            end = put_number(end + 6, page);
            std::memcpy(end, ".png", 5);
            ::unlink(file);
        }
        ::rmdir(entry.path);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    errno = saved_errno;
}

// Installs the handler for the signals whose action is still the default
// one: a signal ignored (as under nohup) or handled by someone else is left
// alone.
void install_cleanup_handler() {
    for (int signal : cleanup_signals) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL)
            continue;
        struct sigaction action {};
        action.sa_handler = remove_page_dirs_on_signal;
        sigemptyset(&action.sa_mask);
        for (int other : cleanup_signals)
            sigaddset(&action.sa_mask, other);
        ::sigaction(signal, &action, nullptr);
    }
}

// Claims an entry for the path; -1 when the table is full or the path too
// long (the directory then goes only with its record).
int claim_dir_entry(const std::string& path) {
    if (path.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < dir_entries; ++i) {
        bool expected = false;
        if (!live_dirs[i].taken.compare_exchange_strong(expected, true))
            continue;
        std::memcpy(live_dirs[i].path, path.c_str(), path.size() + 1);
        live_dirs[i].pages.store(0);
        live_dirs[i].live.store(true);
        return i;
    }
    return -1;
}

}  // namespace

PageImageDir::~PageImageDir() {
    if (m_path.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
    if (m_slot >= 0) {
        live_dirs[m_slot].live.store(false);
        live_dirs[m_slot].taken.store(false);
    }
}

void PageImageDir::note_page(std::uint64_t page) {
    if (m_slot < 0)
        return;
    std::atomic<std::uint64_t>& pages = live_dirs[m_slot].pages;
    std::uint64_t seen = pages.load();
    while (seen < page + 1 && !pages.compare_exchange_weak(seen, page + 1)) {
    }
}

std::optional<PageImageDir> make_page_image_dir() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        return std::nullopt;
    std::string pattern = (base / core::format("zarn-render-{}-XXXXXX", ::getpid())).string();
    static std::once_flag handler_installed;
    std::call_once(handler_installed, install_cleanup_handler);
    if (!::mkdtemp(pattern.data()))
        return std::nullopt;
    PageImageDir dir(pattern);
    dir.m_slot = claim_dir_entry(pattern);
    return dir;
}

PageImageRenderer::PageImageRenderer(const core::Document& document, std::uint32_t dpi, PageImageDir& dir)
    : m_document(document), m_dpi(dpi), m_dir(dir) {
    const std::size_t pages = document.presentation ? document.presentation->pages.size() : 0;
    for (std::size_t position = 0; position < pages; ++position)
        m_positions.emplace(document.presentation->pages[position].index, position);
}

void PageImageRenderer::render(std::uint64_t page) {
    auto position = m_positions.find(page);
    if (position == m_positions.end())
        return;
    // Named by the page's own number, which requests carry, also when only
    // some pages were extracted.
    const std::filesystem::path file = m_dir.path() / core::format("page-{}.png", page);
    std::error_code ignored;
    if (std::filesystem::exists(file, ignored))
        return;
    if (!m_fonts)
        m_fonts.emplace(render::new_font_cache(m_document));
    auto rendered = render::render_page(m_document, position->second, m_dpi, *m_fonts, false);
    if (!rendered.ok())
        return;
    m_dir.note_page(page);
    write_new_file(file, render::encode_png(rendered.value()));
}

void PageImageRenderer::render_all() {
    for (const auto& [page, position] : m_positions)
        render(page);
}

void PageImageRenderer::release(std::uint64_t page) {
    std::error_code ignored;
    std::filesystem::remove(m_dir.path() / core::format("page-{}.png", page), ignored);
}

}  // namespace zarn::app
