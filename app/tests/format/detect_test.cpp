/*
 * Checks the ways to a format: by signature in the bytes, by the extension of a path, and by both
 * for a file on disk. There the content is asked first and the name decides only when the content
 * gives no format. Failures to open or read come back as errors, not as an unknown format.
 */
#include "app/src/format/detect.h"

#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace zarn::app {
namespace detect_test {

using core::Format;

// The span only views the text, so the string has to outlive it; here it is a member of a case
// that lasts for the whole test.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(DetectFormat, Signatures) {
    struct Case {
        std::string name;
        std::string content;
        Format expected;
    };
    // The PDF marker may start late but has to end within the first 1,024 bytes. After 1,020
    // spaces "%PDF" fills bytes 1021 to 1024 and counts; one more space puts its last byte at 1025
    // and it does not.
    const Case cases[] = {
        {"four-byte pdf", "%PDF", Format::Pdf},
        {"pdf marker ending at byte 1024", std::string(1020, ' ') + "%PDF-1.7", Format::Pdf},
        {"pdf marker past byte 1024", std::string(1021, ' ') + "%PDF-1.7", Format::None},
        {"rtf", "{\\rtf1", Format::Rtf},
        {"rtf needs five bytes", "{\\rt", Format::None},
        {"too short", "%PD", Format::None},
        {"plain text", "hello world", Format::None},
        // Containers are recognised only through the container layer.
        {"zip signature alone", std::string("PK\x03\x04", 4) + "junk", Format::None},
        {"compound-file signature alone", std::string("\xd0\xcf\x11\xe0junk", 8), Format::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detect_format(bytes_of(c.content)), c.expected);
    }
}

TEST(DetectFormat, Extensions) {
    struct Case {
        std::string path;
        Format expected;
    };
    // Case is ignored and only the part after the last dot counts, so "archive.tar.gz" is judged
    // by "gz". A name that starts with its only dot has no extension, which is why ".md" gives
    // None.
    const Case cases[] = {
        {"report.PDF", Format::Pdf},     {"notes.markdown", Format::Markdown}, {"a/b/c.md", Format::Markdown},
        {"sheet.XlSx", Format::Xlsx},    {"deck.odp", Format::Odp},             {"old.doc", Format::Doc},
        {".md", Format::None},           {"README", Format::None},              {"archive.tar.gz", Format::None},
        {"dir/..", Format::None},        {"x.rtf", Format::Rtf},                {"slides.ppt", Format::Ppt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(format_from_extension(c.path), c.expected);
    }
}

// Joins opening and detection, so a failure of either reaches the caller as the same kind of
// Result. The input lives only for this call, which is enough because the format is returned by
// value.
core::Result<Format> detect_path(const std::string& path) {
    ZARN_TRY_ASSIGN(PathInput input, open_path_input(path, 1 << 20));
    return detect_path_format(input);
}

TEST(DetectPathFormat, ContentFirstThenExtension) {
    testing::TempDir dir;
    struct Case {
        std::string name;
        std::string content;
        Format expected;
    };
    // In odd.docx the ZIP signature is followed by no readable archive, so the content gives no
    // format and the extension decides.
    const Case cases[] = {
        {"scan.md", "%PDF-1.4 binary", Format::Pdf},     // content wins over the name
        {"letter.txt", "{\\rtf1\\ansi x}", Format::Rtf},
        {"notes.md", "# Title", Format::Markdown},       // no signature: the extension decides
        {"tiny.md", "ab", Format::Markdown},             // under four bytes: the extension decides
        {"unknown.bin", "hello", Format::None},
        {"odd.docx", std::string("PK\x03\x04", 4) + "truncated", Format::Docx},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto detected = detect_path(dir.write(c.name, c.content));
        ASSERT_TRUE(detected.ok()) << detected.error().text();
        EXPECT_EQ(detected.value(), c.expected);
    }
}

TEST(DetectPathFormat, FailuresToOpenOrRead) {
    testing::TempDir dir;
    const std::string missing = "/nonexistent/zarn/file.md";
    // An empty name stands for the temporary directory itself: a path that exists and still cannot
    // be read as a file.
    const std::string directory = dir.path("");
    struct Case {
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {missing, "no such file or directory"},
        {directory, "is a directory, not a file; give the files in it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto detected = detect_path(c.path);
        ASSERT_FALSE(detected.ok());
        // The text is compared whole, so the message must not contain the path.
        EXPECT_EQ(detected.error().text(), c.error);
    }
}

}  // namespace detect_test
}  // namespace zarn::app
