// A test file holding given bytes, open for reading by descriptor: made in
// the temporary directory and unlinked at once, so nothing is left behind
// whatever the test does, and closed when the object goes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace zarn::core::testing {

class TempFile {
public:
    explicit TempFile(std::span<const std::uint8_t> bytes) {
        std::string pattern = (std::filesystem::temp_directory_path() / "zarn-temp-file-XXXXXX").string();
        m_fd = ::mkstemp(pattern.data());
        EXPECT_GE(m_fd, 0);
        if (m_fd < 0)
            return;
        ::unlink(pattern.c_str());
        EXPECT_EQ(::pwrite(m_fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
        m_size = bytes.size();
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int fd() const { return m_fd; }
    std::uint64_t size() const { return m_size; }
    // Cuts the file to `size` bytes, as another process might while it is read.
    void truncate(std::uint64_t size) { EXPECT_EQ(::ftruncate(m_fd, off_t(size)), 0); }

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

}  // namespace zarn::core::testing
