// A DOC written as text a stretch of paragraphs at a time must write the
// bytes of converting, normalising and writing the whole Document, however
// the stretches fall.
#include "app/src/driver/doc_text.h"

#include "app/src/format/normalize.h"
#include "app/src/output/text_writer.h"
#include "core/tests/source_files.h"
#include "core/tests/temp_file.h"
#include "doc/src/convert.h"

#include "app/tests/driver/whole_document_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace zarn::app {
namespace driver_doc_text_test {

doc::DocDocument open_fixture(const std::string& name) {
    const std::vector<std::uint8_t> bytes = core::testing::read_source_bytes("doc/tests/data/" + name);
    EXPECT_FALSE(bytes.empty()) << name;
    auto opened = doc::doc_open(bytes, std::make_shared<core::NullDiagnostics>());
    EXPECT_TRUE(opened.ok()) << name;
    return opened.ok() ? std::move(opened).value() : doc::DocDocument{};
}

std::string whole_text(doc::DocDocument document) {
    return testing::whole_document_text(doc::doc_to_document(std::move(document)));
}

std::string stretched_text(doc::DocDocument document, const core::OpenOptions& options, std::size_t stretch) {
    std::string text;
    StringSink sink(text);
    EXPECT_TRUE(write_doc_text(std::move(document), options, "in.doc", sink, stretch).ok());
    return text;
}

TEST(DocText, StretchesWriteTheWholeDocumentsText) {
    // Headings, styled runs and links (features), notes and headers
    // (story), tables and lists (structure), text boxes, and a wide table.
    for (const char* name : {"features.doc", "story.doc", "structure.doc", "textbox.doc", "wide.doc"}) {
        const std::string whole = whole_text(open_fixture(name));
        EXPECT_FALSE(whole.empty()) << name;
        for (const std::size_t stretch : {std::size_t(1), std::size_t(2), std::size_t(5), doc_text_stretch}) {
            SCOPED_TRACE(std::string(name) + " by " + std::to_string(stretch));
            EXPECT_EQ(stretched_text(open_fixture(name), core::default_open_options(), stretch), whole);
        }
    }
}

// The same fixtures opened for text, their bodies walked a stretch at a
// time rather than read at open.
std::string walked_text(const std::string& name, const core::OpenOptions& options, std::size_t stretch) {
    const std::vector<std::uint8_t> bytes = core::testing::read_source_bytes("doc/tests/data/" + name);
    auto opened = doc::doc_open_text(bytes, std::make_shared<core::NullDiagnostics>());
    EXPECT_TRUE(opened.ok()) << name;
    if (!opened.ok())
        return {};
    EXPECT_TRUE(opened.value().body.has_value()) << name;
    std::string text;
    StringSink sink(text);
    EXPECT_TRUE(write_doc_text(std::move(opened).value(), options, "in.doc", sink, stretch).ok());
    return text;
}

TEST(DocText, WalkedBodiesWriteTheWholeDocumentsText) {
    for (const char* name : {"features.doc", "story.doc", "structure.doc", "textbox.doc", "wide.doc"}) {
        const std::string whole = whole_text(open_fixture(name));
        for (const std::size_t stretch : {std::size_t(1), std::size_t(2), doc_text_stretch}) {
            SCOPED_TRACE(std::string(name) + " by " + std::to_string(stretch));
            EXPECT_EQ(walked_text(name, core::default_open_options(), stretch), whole);
        }
    }
    // A selection without the one page writes nothing of a walked body
    // either.
    core::OpenOptions options = core::default_open_options();
    options.pages = std::vector<std::uint64_t>{2};
    EXPECT_EQ(walked_text("story.doc", options, 1), "");
}

// Opened from a file read by offset instead of from its bytes in memory,
// each fixture writes the same text, and so does a damaged one that fails.
TEST(DocText, FileReadByOffsetWritesWhatItsBytesWrite) {
    struct Case {
        const char* name;
        bool opens;
    };
    const Case cases[] = {
        {"features.doc", true}, {"story.doc", true}, {"structure.doc", true}, {"textbox.doc", true},
        {"wide.doc", true},     {"piece_past_stream.doc", false}, {"bad_magic.doc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = core::testing::read_source_bytes(std::string("doc/tests/data/") + c.name);
        ASSERT_FALSE(bytes.empty());
        core::testing::TempFile file(bytes);
        auto from_bytes = doc::doc_open_text(bytes, std::make_shared<core::NullDiagnostics>());
        auto from_file = doc::doc_open_text(core::ByteSource::file(file.fd(), file.size(), "in.doc"),
                                            std::make_shared<core::NullDiagnostics>());
        ASSERT_EQ(from_file.ok(), c.opens);
        ASSERT_EQ(from_bytes.ok(), c.opens);
        if (!c.opens) {
            EXPECT_EQ(from_file.error().text(), from_bytes.error().text());
            continue;
        }
        EXPECT_EQ(from_file.value().body.has_value(), from_bytes.value().body.has_value());
        std::string text_of_file;
        std::string text_of_bytes;
        StringSink file_sink(text_of_file);
        StringSink bytes_sink(text_of_bytes);
        ASSERT_TRUE(write_doc_text(std::move(from_file).value(), core::default_open_options(), "in.doc", file_sink, 1).ok());
        ASSERT_TRUE(
            write_doc_text(std::move(from_bytes).value(), core::default_open_options(), "in.doc", bytes_sink, 1).ok());
        EXPECT_EQ(text_of_file, text_of_bytes);
        EXPECT_FALSE(text_of_file.empty());
    }
}

TEST(DocText, PageSelections) {
    struct Case {
        std::string name;
        std::vector<std::uint64_t> pages;
        bool writes;
    };
    const Case cases[] = {
        {"the one page", {0}, true},
        {"the one page among others", {0, 3}, true},
        {"only pages past it: metadata alone", {2}, false},
    };
    const std::string whole = whole_text(open_fixture("story.doc"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::OpenOptions options = core::default_open_options();
        options.pages = c.pages;
        EXPECT_EQ(stretched_text(open_fixture("story.doc"), options, 1), c.writes ? whole : "");
    }
}

}  // namespace driver_doc_text_test
}  // namespace zarn::app
