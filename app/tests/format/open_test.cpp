#include "app/src/format/open.h"

#include "app/src/format/detect.h"
#include "app/src/format/extract.h"
#include "app/tests/format/fifo_writer.h"
#include "app/tests/format/temp_dir.h"
#include "containers/tests/zip/zip_builder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <future>
#include <system_error>

namespace zarn::app {
namespace open_test {

// What the PDF reader answers for a file that is nothing but its header.
const std::string header_only_pdf =
    "invalid structure: no startxref keyword found and repair scan failed; while parsing document structure";

const std::string plain_text_unsupported =
    "unsupported format (it looks like plain text); zarn reads pdf, docx, xlsx, pptx, doc, xls, ppt, odt, ods, odp, "
    "rtf, md";
const std::string directory_text = "is a directory, not a file; give the files in it";

core::OpenOptions options_with(std::uint64_t max_file_size, core::Format format = core::Format::None) {
    core::OpenOptions options;
    options.max_file_size = max_file_size;
    options.format = format;
    return options;
}

TEST(OpenDocument, FailureMessagesByPath) {
    testing::TempDir dir;
    std::string ten = dir.write("ten.rtf", R"({\rtf1 ab})");
    std::string unknown = dir.write("data.bin", "hello");
    std::string pdf = dir.write("x.pdf", "%PDF-1.7");
    auto package = containers::testing::build_zip({containers::testing::stored_entry(
        "mimetype", "application/vnd.oasis.opendocument.spreadsheet")});
    std::string ods = dir.write("sheet.zip", std::string(package.begin(), package.end()));
    std::string directory = dir.path("");
    std::string empty_pdf = dir.write("empty.pdf", "");
    std::string empty_unknown = dir.write("empty.bin", "");
    struct Case {
        std::string name;
        std::string path;
        core::OpenOptions options;
        std::string message;
    };
    const Case cases[] = {
        // No message names the path: the caller puts it in front once.
        {"one byte over the limit", ten, options_with(9), "input size (10 bytes) exceeds max_file_size limit (9 bytes)"},
        {"missing file fails in detection", dir.path("nope.md"), options_with(100), "no such file or directory"},
        // A path that cannot be opened fails as itself, not as the reader's error.
        {"missing file, format forced", dir.path("nope.md"), options_with(100, core::Format::Docx),
         "no such file or directory"},
        {"missing pdf, format forced", dir.path("nope.pdf"), options_with(100, core::Format::Pdf),
         "no such file or directory"},
        {"nothing detected", unknown, options_with(100), plain_text_unsupported},
        {"pdf", pdf, options_with(100), "opening PDF: " + header_only_pdf},
        // Detection read the container whole, and the reader is handed those bytes.
        {"container recognised in a file", ods, options_with(1000), "opening ODS: ODF archive missing content.xml"},
        {"directory", directory, options_with(1 << 20), directory_text},
        {"directory, format forced", directory, options_with(1 << 20, core::Format::Rtf), directory_text},
        // Whatever the reader found missing, the file had nothing in it.
        {"empty file its reader refuses", empty_pdf, options_with(100), "the file is empty"},
        {"empty file of no format", empty_unknown, options_with(100), "the file is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto opened = open_document(c.path, c.options);
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error().text(), c.message);
    }
    // A file exactly at the limit reaches its reader (RTF by the extension).
    auto opened = open_document(ten, options_with(10));
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened.value().backend->format(), core::Format::Rtf);
    // An empty file that its reader takes is no failure.
    auto empty_markdown = open_document(dir.write("empty.md", ""), options_with(10));
    ASSERT_TRUE(empty_markdown.ok()) << empty_markdown.error().text();
    // An empty file its reader refuses keeps the kind of the refusal.
    auto refused = open_document(empty_pdf, options_with(10));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(core::classified_kind(refused.error()), core::ErrorKind::Malformed);
}

TEST(OpenDocument, PathReadersKeepTheirOwnFixedLimit) {
    testing::TempDir dir;
    std::string path = dir.path("big.docx");
    {
        std::ofstream file(path);
    }
    // A sparse file: large on paper, nothing on disk.
    std::filesystem::resize_file(path, 300ull << 20);
    auto opened = open_document(path, options_with(1ull << 40, core::Format::Docx));
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().text(), "opening DOCX: DOCX file too large (314572800 bytes, limit is 268435456 bytes)");
}

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// A FIFO can be read only once: opening it must detect and open from that
// one read, and bound it by max_file_size, which its size of 0 cannot show.
TEST(OpenDocument, NonRegularFilesAreReadOnceAndBounded) {
    testing::TempDir dir;
    struct Case {
        std::string name;
        std::string file_name;
        std::string content;
        core::OpenOptions options;
        std::string message;  // empty: opens as `format`
        core::Format format = core::Format::None;
    };
    const std::string too_small =
        "ZIP error: data too small to be a ZIP archive; while scanning for end of central directory; "
        "while opening ZIP archive";
    const Case cases[] = {
        {"by extension", "in.md", "# Title\n", options_with(100), "", core::Format::Markdown},
        {"by content before the extension", "in.md", "{\\rtf1 x}", options_with(100), "", core::Format::Rtf},
        {"forced", "notes.txt", "text", options_with(100, core::Format::Markdown), "", core::Format::Markdown},
        {"exactly at the limit", "at.md", "0123456789", options_with(10), "", core::Format::Markdown},
        {"one byte over the limit", "over.md", "0123456789!", options_with(10),
         "input size (11 bytes) exceeds max_file_size limit (10 bytes)"},
        {"nothing detected", "data", "hello", options_with(100), plain_text_unsupported},
        // The archive's error is the source of the reader's, wrapped by each
        // layer on the way up: every piece shows once.
        {"reader failures", "notes", "PK", options_with(100, core::Format::Docx),
         "opening DOCX: parsing DOCX document: opening OPC package: " + too_small},
        {"pdf", "scan", "%PDF-1.7", options_with(100), "opening PDF: " + header_only_pdf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FifoWriter fifo(dir.path(c.file_name), c.content);
        // Opened on a second thread, so that a second open of the FIFO fails
        // the test instead of waiting forever for a writer.
        auto opening = std::async(std::launch::async, [&] { return open_document(fifo.path(), c.options); });
        while (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "opening waits for a second writer";
            fifo.release_waiting_reader();
        }
        auto opened = opening.get();
        if (c.message.empty()) {
            ASSERT_TRUE(opened.ok()) << opened.error().text();
            EXPECT_EQ(opened.value().backend->format(), c.format);
        } else {
            ASSERT_FALSE(opened.ok());
            EXPECT_EQ(opened.error().text(), c.message);
        }
    }
    // A device without end stops one byte past the limit.
    auto endless = open_document("/dev/zero", options_with(100, core::Format::Markdown));
    ASSERT_FALSE(endless.ok());
    EXPECT_EQ(endless.error().text(), "input size (101 bytes) exceeds max_file_size limit (100 bytes)");
}


TEST(DetectAndOpenBytes, FailureMessages) {
    struct Case {
        std::string name;
        std::string content;
        core::OpenOptions options;
        std::string message;
    };
    const Case cases[] = {
        {"over the limit", "0123456789", options_with(9), "input size (10 bytes) exceeds max_file_size limit (9 bytes)"},
        // Standard input has no name: only -F can tell its format when the
        // content does not.
        {"text", "0123456789", options_with(10),
         "unsupported format (it looks like plain text, and standard input has no file name to tell the format "
         "by); if it is Markdown, give -F md; give -F FORMAT, one of pdf, docx, xlsx, pptx, doc, xls, ppt, odt, "
         "ods, odp, rtf, md"},
        {"binary", "\x01\x02\x03\x04\x05", options_with(10),
         "unsupported format (standard input has no file name to tell the format by); give -F FORMAT, one of pdf, "
         "docx, xlsx, pptx, doc, xls, ppt, odt, ods, odp, rtf, md"},
        {"empty", "", options_with(10), "the input is empty"},
        {"pdf", "%PDF-1.7", options_with(100), "opening PDF: " + header_only_pdf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto opened = detect_and_open_bytes(bytes_of(c.content), c.options);
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error().text(), c.message);
    }
    auto rtf = detect_and_open_bytes(bytes_of("{\\rtf1 x}"), options_with(100));
    ASSERT_TRUE(rtf.ok());
    EXPECT_EQ(rtf.value().backend->format(), core::Format::Rtf);
}

std::string pdf_fixture(const std::string& name) { return std::string(ZARN_SOURCE_DIR) + "/pdf/tests/data/" + name; }

// Puts `content` at `path` the way an editor saves: a new file renamed over
// the old one, which a descriptor opened before still reads.
void replace_file(const std::string& path, const std::string& content) {
    std::string fresh = path + ".new";
    std::ofstream(fresh, std::ios::binary) << content;
    std::filesystem::rename(fresh, path);
}

// Opened once, a path is read once: detection and the reader see the same
// file, even when another has taken its name in between.
TEST(OpenPathDocument, ReadsTheFileItOpened) {
    testing::TempDir dir;
    struct Case {
        std::string name;
        std::string file_name;
        std::string content;
        std::string replacement;
        core::Format forced;
        std::string title;  // PDF: the document's title, else the page's text
    };
    const std::string pdftex = testing::read_file(pdf_fixture("pdftex.pdf"));
    const std::string figure = testing::read_file(pdf_fixture("figure.pdf"));
    ASSERT_FALSE(pdftex.empty());
    ASSERT_FALSE(figure.empty());
    const Case cases[] = {
        {"detected by extension", "a.md", "first\n", "second\n", core::Format::None, "first"},
        {"detected by content", "letter", "{\\rtf1 first}", "{\\rtf1 second}", core::Format::None, "first"},
        {"forced", "notes", "first\n", "second\n", core::Format::Markdown, "first"},
        {"pdf detected by content", "scan", pdftex, figure, core::Format::None, "pdfTeX fixture"},
        {"pdf forced", "scan.bin", pdftex, figure, core::Format::Pdf, "pdfTeX fixture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.write(c.file_name, c.content);
        auto input = open_path_input(path, 1 << 24);
        ASSERT_TRUE(input.ok()) << input.error().text();
        core::Format format = c.forced;
        if (format == core::Format::None) {
            auto detected = detect_path_format(input.value());
            ASSERT_TRUE(detected.ok()) << detected.error().text();
            format = detected.value();
        }
        replace_file(path, c.replacement);
        auto opened = open_path_document(std::move(input).value(), format, options_with(1 << 24, c.forced));
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        FormatBackend& backend = *opened.value().backend;
        if (format == core::Format::Pdf)
            EXPECT_EQ(backend.metadata().title, c.title);
        else
            EXPECT_EQ(backend.page_text(0).value(), c.title);
    }
}

// A file that grows past max_file_size after it was opened is refused by the
// bytes read, on every road: detected, forced, and PDF, which has no read
// limit of its own.
TEST(OpenPathDocument, SizeLimitHoldsForTheBytesRead) {
    testing::TempDir dir;
    constexpr std::uint64_t limit = 10'000;
    struct Case {
        std::string name;
        std::string file_name;
        core::Format forced;
    };
    const Case cases[] = {
        {"detected, start read before it grew", "a.md", core::Format::None},
        {"forced", "b.md", core::Format::Markdown},
        {"forced pdf", "c.pdf", core::Format::Pdf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.write(c.file_name, std::string(9'000, 'a'));
        auto input = open_path_input(path, limit);
        ASSERT_TRUE(input.ok()) << input.error().text();
        core::Format format = c.forced;
        if (format == core::Format::None) {
            auto detected = detect_path_format(input.value());
            ASSERT_TRUE(detected.ok()) << detected.error().text();
            format = detected.value();
        }
        std::ofstream(path, std::ios::binary | std::ios::app) << std::string(2'000, 'b');
        auto opened = open_path_document(std::move(input).value(), format, options_with(limit, c.forced));
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error().text(), "input size (10001 bytes) exceeds max_file_size limit (10000 bytes)");
    }
}

TEST(SetupDiagnostics, CollectorTeeOrNothing) {
    struct Case {
        std::string name;
        bool collect;
        bool tee;
        bool expect_collector;
        std::size_t reaching_configured;
    };
    const Case cases[] = {
        {"collect", true, false, true, 0},
        {"collect and tee", true, true, true, 1},
        {"no collection", false, false, false, 1},
        {"no collection, tee ignored", false, true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::OpenOptions options;
        options.diagnostics = std::make_shared<core::DiagnosticsCollector>();
        auto configured_sink = std::static_pointer_cast<core::DiagnosticsCollector>(options.diagnostics);
        options.collect_diagnostics = c.collect;
        options.tee_diagnostics = c.tee;
        options.max_warnings = 7;
        DiagnosticsSetup setup = setup_diagnostics(options);
        EXPECT_EQ(setup.collector != nullptr, c.expect_collector);
        EXPECT_EQ(options.diagnostics, setup.sink);
        setup.sink->warning(core::new_warning("K", "m"));
        EXPECT_EQ(configured_sink->warnings_snapshot().size(), c.reaching_configured);
        if (setup.collector) {
            EXPECT_EQ(setup.collector->max_warnings(), 7u);
            EXPECT_EQ(setup.collector->warnings_snapshot().size(), 1u);
        }
    }
}

TEST(OpenDocumentDefault, ReportsTheOpeningFailure) {
    auto document = open_document_default("/nonexistent/zarn.md");
    ASSERT_FALSE(document.ok());
    EXPECT_EQ(document.error().text(), "no such file or directory");
    EXPECT_EQ(core::classified_kind(document.error()), core::ErrorKind::PathNotFound);
}

}  // namespace open_test
}  // namespace zarn::app
