/*
 * Turns a failed open, an empty input or an unrecognised format into the error a person reads. For
 * an unrecognised format, the first bytes are tested against image, container, gzip and program
 * signatures and then against a text heuristic, and whatever matches is worked into the message. A
 * command that takes -F can pass the finished error on to have advice appended; that step
 * recognises the error by its opening words, so both ends share one constant. No state is kept
 * between calls.
 */
#include "app/src/format/input_errors.h"

#include "core/src/format.h"
#include "core/src/image.h"
#include "core/src/unicode.h"

#include <algorithm>
#include <array>

namespace zarn::app {

namespace {

// The names -F takes, in the order the help lists them.
constexpr std::string_view readable_formats = "pdf, docx, xlsx, pptx, doc, xls, ppt, odt, ods, odp, rtf, md";

// How undetected_format_error begins, which suggest_forced_format looks for:
// an empty file is not helped by forcing a format.
constexpr std::string_view unsupported_format = "unsupported format";

// The size test comes first, so a head shorter than the prefix is never read past its end. The
// cast matters where char is signed: a prefix byte of 0x80 or more would otherwise never equal its
// unsigned counterpart.
bool starts_with(std::span<const std::uint8_t> bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                                                       [](char a, std::uint8_t b) { return std::uint8_t(a) == b; });
}

std::string_view image_name(core::ImageFormat format) {
    switch (format) {
    case core::ImageFormat::Jpeg: return "a JPEG image";
    case core::ImageFormat::Jpeg2000: return "a JPEG 2000 image";
    case core::ImageFormat::Png: return "a PNG image";
    case core::ImageFormat::Tiff: return "a TIFF image";
    case core::ImageFormat::Jbig2: return "a JBIG2 image";
    case core::ImageFormat::Gif: return "a GIF image";
    case core::ImageFormat::Bmp: return "a BMP image";
    case core::ImageFormat::Emf: return "an EMF drawing";
    case core::ImageFormat::Wmf: return "a WMF drawing";
    case core::ImageFormat::Ccitt:
    // An empty name sends describe_content on to its other checks.
    case core::ImageFormat::Raw: return {};
    }
    return {};
}

// Text without control bytes other than tab, line and page breaks, valid
// UTF-8 except for a sequence cut at the end of the head.
bool looks_like_text(std::span<const std::uint8_t> head) {
    for (std::uint8_t byte : head)
        if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f') || byte == 0x7f)
            return false;
    std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
    // A head cut inside a sequence: at most three bytes of it at the end.
    for (int cut = 0; cut <= 3 && !text.empty(); ++cut) {
        // Text is valid when the conversion changes nothing. With the bytes 61 e2 82, two passes
        // fail and drop 82 and e2, and the third accepts the remaining 61.
        if (core::to_valid_utf8(text) == text)
            return true;
        // An ASCII byte at the end cannot belong to a cut sequence, so the invalid bytes lie
        // further in and dropping more would not help.
        if ((std::uint8_t(text.back()) & 0x80) == 0)
            return false;
        text.remove_suffix(1);
    }
    // Also reached by an empty head, and by one that is nothing but a cut sequence, such as the
    // single byte e2.
    return false;
}

bool looks_like_html(std::string_view text) {
    std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return false;
    // Fifteen characters cover the longer prefix, which has fourteen. Only this copy is lowered.
    std::string head(text.substr(start, 15));
    for (char& c : head)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return head.starts_with("<!doctype html") || head.starts_with("<html");
}

}  // namespace

std::string input_display_name(std::string_view path) {
    return path == "-" ? std::string("standard input") : std::string(path);
}

core::Error path_open_error(std::error_code code) {
    core::ErrorKind kind = core::path_open_kind(code);
    if (kind == core::ErrorKind::PathNotFound)
        return core::Error("no such file or directory", kind);
    if (kind == core::ErrorKind::PathAccessDenied)
        return core::Error("permission denied", kind);
    // Comparing with std::errc goes by the portable condition, so the code may come from the
    // generic or the system category.
    if (code == std::errc::is_a_directory)
        return core::Error("is a directory, not a file; give the files in it");
    // The system's sentence, begun in lower case as every message is.
    std::string text = code.message();
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
        text[0] = char(text[0] - 'A' + 'a');
    return core::Error(std::move(text));
}

core::Error empty_input_error(bool standard_input, core::ErrorKind kind) {
    return core::Error(standard_input ? "the input is empty" : "the file is empty", kind);
}

std::string describe_content(std::span<const std::uint8_t> head) {
    std::string_view image = image_name(core::sniff_image_format(head));
    if (!image.empty())
        return std::string(image);
    static constexpr std::array<std::uint8_t, 4> zip = {0x50, 0x4b, 0x03, 0x04};
    static constexpr std::array<std::uint8_t, 4> compound = {0xd0, 0xcf, 0x11, 0xe0};
    // Office and OpenDocument files start with these bytes too, so the wording holds only once
    // detection has failed to match the input.
    if (head.size() >= 4 && std::equal(zip.begin(), zip.end(), head.begin()))
        return "a ZIP archive that is no Office or OpenDocument file";
    if (head.size() >= 4 && std::equal(compound.begin(), compound.end(), head.begin()))
        return "a compound file that is no Word, Excel or PowerPoint file";
    if (head.size() >= 2 && head[0] == 0x1f && head[1] == 0x8b)
        return "gzip-compressed data";
    // The literal is split because E is a hex digit and would otherwise be taken into the escape.
    if (starts_with(head, "\x7f" "ELF"))
        return "a program";
    if (!head.empty() && looks_like_text(head)) {
        std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
        // HTML passes the text test as well, so it has to be asked about before settling for plain
        // text.
        if (looks_like_html(text))
            return "HTML";
        return "plain text";
    }
    return {};
}

core::Error undetected_format_error(std::span<const std::uint8_t> head, UndetectedInput input) {
    std::string looks = describe_content(head);
    std::string like = looks.empty() ? std::string() : core::format(" (it looks like {})", looks);
    // The bracket opened in why is closed by the format string below, with or without a
    // description.
    if (input == UndetectedInput::StandardInput) {
        // Markdown has no signature: on standard input only -F can name it.
        std::string why = looks.empty() ? std::string(" (") : core::format(" (it looks like {}, and ", looks);
        // This compares with the exact wording describe_content returns; changing it there alone
        // would drop the Markdown hint.
        std::string markdown = looks == "plain text" ? "if it is Markdown, give -F md; " : "";
        return core::Error(core::format("{}{}standard input has no file name to tell the format "
                                        "by); {}give -F FORMAT, one of {}",
                                        unsupported_format, why, markdown, readable_formats),
                           core::ErrorKind::UnsupportedFormat);
    }
    return core::Error(core::format("{}{}; zarn reads {}", unsupported_format, like, readable_formats),
                       core::ErrorKind::UnsupportedFormat);
}

core::Error suggest_forced_format(core::Error error) {
    // The kind alone is not enough, since an empty file whose format is unknown carries the same
    // one.
    if (core::classified_kind(error) != core::ErrorKind::UnsupportedFormat ||
        !error.message().starts_with(unsupported_format))
        return error;
    return core::Error(error.text() + "; give -F FORMAT to read it as one of these", core::ErrorKind::UnsupportedFormat);
}

}  // namespace zarn::app
