// A regular file's bytes mapped read-only into memory. The page cache's own
// pages are shared instead of copied into a buffer of the process, which
// spares a copy and the memory it takes for inputs that are read whole.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace zarn::core {

class MappedFile {
public:
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    std::span<const std::uint8_t> bytes() const { return {m_data, m_size}; }

private:
    friend std::optional<MappedFile> map_file(int fd, std::uint64_t size);
    MappedFile(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    void unmap();

    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

// The first `size` bytes of the open regular file `fd`, which must hold at
// least that many, or nothing when the system will not map them (a size of
// 0, a file system without mappings, no address space left): the caller
// then reads the file instead. The descriptor may be closed afterwards.
std::optional<MappedFile> map_file(int fd, std::uint64_t size);

}  // namespace zarn::core
