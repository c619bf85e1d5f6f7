// Entry point of the zarn program: makes the standard streams safe to use,
// then hands the arguments to the dispatcher and exits with its status.
#include "app/src/cli/dispatch.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A closed descriptor 0, 1 or 2 would be reused by the next open(), and
// output meant for the terminal would land in that file instead.
void reopen_closed_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1)
            continue;
        int opened = ::open("/dev/null", O_RDWR);
        if (opened < 0)
            std::abort();
        // open() takes the lowest free descriptor, which is `fd` once the
        // lower ones are open; dup2 covers anything else.
        if (opened != fd) {
            if (::dup2(opened, fd) < 0)
                std::abort();
            ::close(opened);
        }
    }
}

// The size from which the inputs named on the command line make huge pages
// pay: below it the first touch of each 2 MB page costs more than the
// faults it saves.
constexpr std::uint64_t huge_page_input_bytes = 16ull << 20;
// Compound files (Word, Excel and PowerPoint 97-2003) unpack into a model
// five to eight times their size, so huge pages pay from a much smaller
// input: a DOC of 0.9 MB took 40 ms with ordinary pages and 30 ms with huge
// ones, one of 9 MB 0.28 s and 0.13 s, an XLS of 13 MB 0.44 s and 0.15 s.
constexpr std::uint64_t huge_page_compound_bytes = 1ull << 20;
// ZIP packages (DOCX, XLSX, PPTX, OpenDocument) are compressed XML that
// unpacks into a model some fifty to a hundred times their size, so huge
// pages pay from a smaller input still: a DOCX of 85 KB took 0.14 s with
// ordinary pages and 0.09 s with huge ones, one of 280 KB 0.39 s and
// 0.17 s, one of 2.7 MB (a million paragraphs) 4.6 s and 1.3 s.
constexpr std::uint64_t huge_page_package_bytes = 64ull << 10;
// A file smaller than this is not opened to see whether it is a compound
// file or a package: it adds too little to the heap to matter.
constexpr std::uint64_t compound_probe_bytes = 64ull << 10;

enum class FileKind : std::uint8_t { Other, Compound, Package };

// What the regular file at `path` starts with: the compound-file signature,
// a ZIP local file header, or anything else.
FileKind file_kind(const char* path) {
    constexpr unsigned char compound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    constexpr unsigned char package[4] = {'P', 'K', 0x03, 0x04};
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return FileKind::Other;
    unsigned char start[8] = {};
    const ssize_t count = ::read(fd, start, sizeof start);
    ::close(fd);
    if (count == ssize_t(sizeof start) && std::memcmp(start, compound, sizeof compound) == 0)
        return FileKind::Compound;
    if (count >= ssize_t(sizeof package) && std::memcmp(start, package, sizeof package) == 0)
        return FileKind::Package;
    return FileKind::Other;
}

// What the arguments that name regular files hold together, and how much of
// it is in compound files and in ZIP packages. Options and other words are
// looked up too; they name no file, or a small one.
struct NamedFileBytes {
    std::uint64_t total = 0;
    std::uint64_t compound = 0;
    std::uint64_t package = 0;

    // Whether the inputs unpack into enough heap for huge pages to pay.
    bool pays_for_huge_pages() const {
        return total >= huge_page_input_bytes || compound >= huge_page_compound_bytes ||
               package >= huge_page_package_bytes;
    }
};

NamedFileBytes named_file_bytes(int argc, char** argv) {
    NamedFileBytes bytes;
    for (int i = 1; i < argc; ++i) {
        struct stat info {};
        if (argv[i][0] == '-' || ::stat(argv[i], &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        const std::uint64_t size = std::uint64_t(info.st_size);
        bytes.total += size;
        if (size < compound_probe_bytes || bytes.pays_for_huge_pages())
            continue;
        switch (file_kind(argv[i])) {
        case FileKind::Compound: bytes.compound += size; break;
        case FileKind::Package: bytes.package += size; break;
        case FileKind::Other: break;
        }
    }
    return bytes;
}

// glibc's allocator backs the heap with transparent huge pages only when a
// tunable asks it to, and tunables are read when the process starts. A long
// document spends much of its time in page faults as the heap grows (a DOC
// of 36 MB: 26,000 faults and 2.8 s of CPU; with huge pages 3,900 faults and
// 1.1 s), so for large inputs the program starts itself once more with the
// tunable set. The second start takes the variables out again, so hooks and
// other children do not inherit them. A caller who set GLIBC_TUNABLES keeps
// their settings.
void start_with_huge_pages(int argc, char** argv) {
    constexpr const char* marker = "ZARN_HUGE_PAGES";
    constexpr const char* tunable = "glibc.malloc.hugetlb=1";
    if (::getenv(marker)) {
        ::unsetenv(marker);
        const char* tunables = ::getenv("GLIBC_TUNABLES");
        if (tunables && std::strcmp(tunables, tunable) == 0)
            ::unsetenv("GLIBC_TUNABLES");
        return;
    }
    if (::getenv("GLIBC_TUNABLES"))
        return;
    const NamedFileBytes named = named_file_bytes(argc, argv);
    if (!named.pays_for_huge_pages())
        return;
    if (::setenv(marker, "1", 1) != 0 || ::setenv("GLIBC_TUNABLES", tunable, 1) != 0)
        return;
    ::execv("/proc/self/exe", argv);
    // No /proc, or the program file is gone: go on with ordinary pages.
    ::unsetenv(marker);
    ::unsetenv("GLIBC_TUNABLES");
}

}  // namespace

int main(int argc, char** argv) {
    start_with_huge_pages(argc, argv);
    reopen_closed_standard_streams();
    // A closed pipe then shows up as a write error (EPIPE), on which
    // extraction stops quietly with the status earned so far, rather than a
    // signal that would end the process before it could say how it ended.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> arguments(argv, argv + argc);
    return zarn::app::cli::cli_main(arguments);
}
