#include "odf/src/read_pages.h"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace zarn::odf {

void release_read_pages(std::span<std::uint8_t> bytes) {
#if defined(__unix__) || defined(__APPLE__)
    static const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0 || bytes.empty())
        return;
    const auto size = static_cast<std::uintptr_t>(page);
    const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
    const std::uintptr_t end = begin + bytes.size();
    // Only whole pages inside the span: the bytes around it, the
    // allocator's own records among them, stay as they are.
    const std::uintptr_t first = (begin + size - 1) / size * size;
    const std::uintptr_t last = end / size * size;
    if (last <= first)
        return;
    (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
#else
    (void)bytes;
#endif
}

}  // namespace zarn::odf
