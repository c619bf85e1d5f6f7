#include "app/src/format/detect.h"

#include "app/src/format/container_probe.h"
#include "core/src/format.h"
#include "core/src/limits.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace zarn::app {

namespace {

constexpr std::size_t prefix_size = 8192;
constexpr std::size_t pdf_marker_window = 1024;
constexpr std::array<std::uint8_t, 4> compound_file_signature = {0xd0, 0xcf, 0x11, 0xe0};
constexpr std::array<std::uint8_t, 4> zip_signature = {0x50, 0x4b, 0x03, 0x04};

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                                                       [](char a, std::uint8_t b) { return std::uint8_t(a) == b; });
}

bool starts_with(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, 4>& signature) {
    return bytes.size() >= 4 && std::equal(signature.begin(), signature.end(), bytes.begin());
}

// "%PDF" wholly inside the first 1,024 bytes: some writers put junk before it.
bool has_pdf_marker(std::span<const std::uint8_t> bytes) {
    std::size_t window = std::min(bytes.size(), pdf_marker_window);
    static constexpr std::string_view marker = "%PDF";
    if (window < marker.size())
        return false;
    auto head = bytes.first(window);
    return std::search(head.begin(), head.end(), marker.begin(), marker.end(),
                       [](std::uint8_t a, char b) { return a == std::uint8_t(b); }) != head.end();
}

bool is_rtf(std::span<const std::uint8_t> bytes) { return bytes.size() >= 5 && starts_with(bytes, "{\\rtf"); }

core::Error io_error(std::string_view what, const std::string& path, int code) {
    return core::error_with_source(core::format("{} {}", what, path),
                                   core::IoError(std::error_code(code, std::generic_category())));
}

class FileCloser {
public:
    explicit FileCloser(int fd) : m_fd(fd) {}
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;
    ~FileCloser() { ::close(m_fd); }

private:
    int m_fd;
};

}  // namespace

core::Format detect_format(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4)
        return core::Format::None;
    if (is_rtf(bytes))
        return core::Format::Rtf;
    if (has_pdf_marker(bytes))
        return core::Format::Pdf;
    if (starts_with(bytes, compound_file_signature))
        return probe_compound_file_format(bytes);
    if (starts_with(bytes, zip_signature))
        return probe_zip_format(bytes);
    return core::Format::None;
}

core::Format format_from_extension(const std::string& path) {
    std::filesystem::path name = std::filesystem::path(path).filename();
    std::string file = name.string();
    if (file.empty() || file == "." || file == "..")
        return core::Format::None;
    std::size_t dot = file.rfind('.');
    // A name whose only dot leads it (".md") has no extension.
    if (dot == std::string::npos || dot == 0)
        return core::Format::None;
    std::string extension = file.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    struct Entry {
        std::string_view extension;
        core::Format format;
    };
    static constexpr Entry table[] = {
        {"md", core::Format::Markdown}, {"markdown", core::Format::Markdown}, {"pdf", core::Format::Pdf},
        {"docx", core::Format::Docx},   {"xlsx", core::Format::Xlsx},         {"pptx", core::Format::Pptx},
        {"doc", core::Format::Doc},     {"xls", core::Format::Xls},           {"ppt", core::Format::Ppt},
        {"odt", core::Format::Odt},     {"ods", core::Format::Ods},           {"odp", core::Format::Odp},
        {"rtf", core::Format::Rtf},
    };
    for (const Entry& entry : table)
        if (entry.extension == extension)
            return entry.format;
    return core::Format::None;
}

core::Result<DetectedFile> read_document_file(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return io_error("opening", path, errno);
    FileCloser closer(fd);

    std::vector<std::uint8_t> bytes(prefix_size);
    ssize_t count;
    do {
        count = ::read(fd, bytes.data(), bytes.size());
    } while (count < 0 && errno == EINTR);
    if (count < 0)
        return io_error("reading", path, errno);
    bytes.resize(std::size_t(count));

    if (bytes.size() >= 4) {
        if (is_rtf(bytes))
            return DetectedFile{core::Format::Rtf, std::nullopt};
        if (has_pdf_marker(bytes))
            return DetectedFile{core::Format::Pdf, std::nullopt};
        if (starts_with(bytes, compound_file_signature) || starts_with(bytes, zip_signature)) {
            // Containers are recognised only from their directory, which lies
            // at the end: read the rest of the file, but never more than any
            // container reader would accept (a FIFO or device has no end).
            std::array<std::uint8_t, 65536> chunk;
            bool too_large = false;
            for (;;) {
                if (bytes.size() > core::limits::default_max_file_size) {
                    too_large = true;
                    break;
                }
                ssize_t got = ::read(fd, chunk.data(), chunk.size());
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0)
                    return io_error("reading", path, errno);
                if (got == 0)
                    break;
                bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
            }
            core::Format format = too_large ? core::Format::None : detect_format(bytes);
            if (format != core::Format::None)
                return DetectedFile{format, std::move(bytes)};
        }
    }
    return DetectedFile{format_from_extension(path), std::nullopt};
}

core::Format detect_file_content(std::span<const std::uint8_t> content, const std::string& path) {
    core::Format format = detect_format(content);
    return format != core::Format::None ? format : format_from_extension(path);
}

}  // namespace zarn::app
