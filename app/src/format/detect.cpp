/*
 * Decides the format of an input from its content and, for a path, falls back on the file
 * extension. Bytes in memory are tested for RTF, then the PDF marker, then the container
 * signatures, whose probes look inside. A path goes through the same tests in stages, reading a
 * prefix first and more only for a container. The stages rely on the prefix being longer than the
 * PDF window, so that both ways agree on RTF and PDF.
 */
#include "app/src/format/detect.h"

#include "app/src/format/container_probe.h"
#include "app/src/format/input_errors.h"
#include "core/src/checked.h"
#include "core/src/error.h"
#include "core/src/format.h"
#include "core/src/limits.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace zarn::app {

namespace {

constexpr std::size_t prefix_size = 8192;
constexpr std::size_t pdf_marker_window = 1024;
constexpr std::array<std::uint8_t, 4> compound_file_signature = {0xd0, 0xcf, 0x11, 0xe0};
constexpr std::array<std::uint8_t, 4> zip_signature = {0x50, 0x4b, 0x03, 0x04};

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view prefix) {
    // The size test guards std::equal, which reads as many bytes as the prefix has. The cast keeps
    // a signed char from comparing as negative.
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                                                       [](char a, std::uint8_t b) { return std::uint8_t(a) == b; });
}

bool starts_with(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, 4>& signature) {
    return bytes.size() >= 4 && std::equal(signature.begin(), signature.end(), bytes.begin());
}

// "%PDF" wholly inside the first 1,024 bytes: some writers put junk before it.
bool has_pdf_marker(std::span<const std::uint8_t> bytes) {
    // The marker can start at offset 1020 at the latest, where it fills bytes 1020 to 1023; at
    // 1021 its last byte would lie outside the window.
    std::size_t window = std::min(bytes.size(), pdf_marker_window);
    static constexpr std::string_view marker = "%PDF";
    if (window < marker.size())
        return false;
    auto head = bytes.first(window);
    return std::search(head.begin(), head.end(), marker.begin(), marker.end(),
                       [](std::uint8_t a, char b) { return a == std::uint8_t(b); }) != head.end();
}

bool is_rtf(std::span<const std::uint8_t> bytes) { return bytes.size() >= 5 && starts_with(bytes, "{\\rtf"); }

}  // namespace

core::Format detect_format(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4)
        return core::Format::None;
    // Must come before the PDF test: that one searches the whole window, so an RTF text that
    // mentions "%PDF" early would be taken for a PDF.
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
    // The last dot counts: "a.tar.PDF" gives "PDF", and "name." gives an empty extension that
    // matches no table row.
    std::size_t dot = file.rfind('.');
    // A name whose only dot leads it (".md") has no extension.
    if (dot == std::string::npos || dot == 0)
        return core::Format::None;
    std::string extension = file.substr(dot + 1);
    // Lowers ASCII letters only, whatever the locale; the table's keys are lower case and compared
    // exactly, so ".XLSX" needs this to match.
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

core::Result<core::Format> detect_path_format(PathInput& input) {
    if (input.open_error() != 0)
        return path_open_error(std::error_code(input.open_error(), std::generic_category()));
    ZARN_TRY(input.read_to(prefix_size));
    // The input may hold more than was asked for, so the head is cut to the prefix. With fewer
    // than 4 bytes no content test runs and the extension decides.
    std::span<const std::uint8_t> head = input.bytes().first(std::min(input.bytes().size(), prefix_size));
    if (head.size() >= 4) {
        if (is_rtf(head))
            return core::Format::Rtf;
        if (has_pdf_marker(head))
            return core::Format::Pdf;
        if (starts_with(head, compound_file_signature)) {
            // A compound file's directory is read where it lies in a regular
            // file, which is not read whole for it: a reader that needs only
            // parts of the file reads those.
            if (std::optional<core::ByteSource> source = input.file_source();
                source && source->size() <= core::limits::default_max_file_size) {
                core::Format format = probe_compound_file_format(*source);
                // The probe answers None for a read failure as well, so the source is asked before
                // the answer is used; otherwise an I/O error would pass for an unknown format and
                // the extension would decide.
                if (std::optional<core::Error> failure = source->first_failure())
                    return std::move(*failure);
                if (format != core::Format::None) {
                    input.set_recognised_container(format);
                    return format;
                }
                // The directory was readable but named no known format, so the file is not read
                // further. A missing source or one over the size limit goes on to the read below
                // instead.
                return format_from_extension(input.path());
            }
        }
        if (starts_with(head, compound_file_signature) || starts_with(head, zip_signature)) {
            // Containers are recognised only from their directory, which lies
            // at the end: read on to it, but never past what any container
            // reader would accept (a FIFO or device was read whole already).
            ZARN_TRY(input.read_to(core::saturating_add(core::limits::default_max_file_size, 1)));
            // Asking for one byte over the limit lets a file of exactly that size be seen to end,
            // while a longer one is not whole and is left to its extension. RTF and PDF were ruled
            // out on the head, so only the container probes matter here.
            core::Format format = input.whole() ? detect_format(input.bytes()) : core::Format::None;
            if (format != core::Format::None) {
                if (input.known_size())
                    input.set_recognised_container(format);
                return format;
            }
        }
    }
    // Markdown has no content test above, so this is the only way it is recognised.
    return format_from_extension(input.path());
}

}  // namespace zarn::app
