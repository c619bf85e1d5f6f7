#include "core/src/mapped_file.h"

#include <utility>

#include <sys/mman.h>

namespace zarn::core {

MappedFile::MappedFile(MappedFile&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        unmap();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

MappedFile::~MappedFile() { unmap(); }

void MappedFile::unmap() {
    if (m_data)
        ::munmap(const_cast<std::uint8_t*>(m_data), m_size);
    m_data = nullptr;
    m_size = 0;
}

std::optional<MappedFile> map_file(int fd, std::uint64_t size) {
    if (size == 0 || size > SIZE_MAX)
        return std::nullopt;
    // The whole input is about to be read: its pages are mapped in one call
    // rather than one fault at a time.
    void* data = ::mmap(nullptr, std::size_t(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (data == MAP_FAILED)
        return std::nullopt;
    return MappedFile(static_cast<const std::uint8_t*>(data), std::size_t(size));
}

}  // namespace zarn::core
