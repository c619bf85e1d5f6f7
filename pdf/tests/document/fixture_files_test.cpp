// Files written by LibreOffice, pdfTeX, Ghostscript and qpdf
// (pdf/tests/data/make_fixtures.py), opened as documents and compared with
// what pdfinfo read from them: page count, document information, crop boxes
// and rotations.
#include "pdf/src/document/open_document.h"

#include "core/src/date_text.h"
#include "pdf/src/document/page.h"
#include "pdf/tests/document/document_test_support.h"
#include "pdf/tests/support/poppler_oracles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace zarn::pdf {
namespace fixture_files_test {

using testing::fixture_path;
using testing::open_test_document;
using testing::read_file;
using testing::read_pdfinfo;

// The name is the stem for both the PDF and the pdfinfo record it is compared with, so a new entry
// needs both under that name.
struct Fixture {
    const char* name;
    // Besides opening the file, a value here makes the test expect is_encrypted and two encryption
    // warnings, so it has to stay empty for a fixture that is not encrypted.
    std::optional<std::string> password;
};

const Fixture fixtures[] = {
    {"libreoffice", std::nullopt}, {"pdftex", std::nullopt},    {"ghostscript", std::nullopt},
    {"rotated", std::nullopt},     {"objstreams", std::nullopt}, {"encrypted", "user-secret"},
};

// A date absent from pdfinfo's output stays absent, so the comparison also fails when the metadata
// reports a date that pdfinfo did not.
std::optional<std::string> iso_date(const std::optional<std::string>& pdf_date) {
    if (!pdf_date)
        return std::nullopt;
    return core::iso_date_from_pdf(*pdf_date);
}

TEST(FixtureFiles, PagesBoxesRotationAndInformationAsPdfinfoReadThem) {
    for (const auto& fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        const testing::PdfInfo expected = read_pdfinfo(fixture.name);
        // Checked with ASSERT because the page count is dereferenced further down. A failure here
        // ends the whole test, so the fixtures after this one are not checked either.
        ASSERT_TRUE(expected.field("Pages"));
        auto [opened, sink] =
            open_test_document(read_file(fixture_path(std::string(fixture.name) + ".pdf")), fixture.password);
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        PdfDocument& document = opened.value();
        EXPECT_EQ(document.is_encrypted, fixture.password.has_value());
        EXPECT_EQ(std::to_string(pdf_page_count(document)), *expected.field("Pages"));

        core::DocumentMetadata metadata = pdf_document_metadata(document);
        EXPECT_EQ(metadata.page_count, pdf_page_count(document));
        EXPECT_EQ(metadata.title, expected.field("Title"));
        EXPECT_EQ(metadata.author, expected.field("Author"));
        EXPECT_EQ(metadata.subject, expected.field("Subject"));
        EXPECT_EQ(metadata.creator, expected.field("Creator"));
        EXPECT_EQ(metadata.producer, expected.field("Producer"));
        // pdfinfo shows the dates as written; the metadata holds them as ISO 8601.
        EXPECT_EQ(metadata.creation_date, iso_date(expected.field("CreationDate")));
        EXPECT_EQ(metadata.modification_date, iso_date(expected.field("ModDate")));

        ASSERT_EQ(expected.pages.size(), pdf_page_count(document));
        for (const auto& [number, page_info] : expected.pages) {
            SCOPED_TRACE(number);
            // pdfinfo numbers pages from 1 and page handles count from 0, so page 1 is fetched
            // with index 0.
            auto page = pdf_page_handle(document, number - 1);
            ASSERT_TRUE(page.ok()) << page.error().text();
            EXPECT_EQ(page_rotation(page.value()), page_info.rotation);
            PageRect box = page_box(page.value());
            // Guards the four indexed reads of crop_box below.
            ASSERT_EQ(page_info.crop_box.size(), 4u);
            const double corners[] = {box.x0, box.y0, box.x1, box.y1};
            // The tolerance covers pdfinfo's rounding to two decimals: an edge at 595.276 is
            // recorded as 595.28, which is 0.004 off.
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(corners[i], page_info.crop_box[i], 0.005) << "corner " << i;
        }
        // Nothing in these files is damaged; an encrypted one says how it
        // was opened.
        std::vector<testing::KindAndMessage> expected_records;
        // The records are compared as a list, so order counts: the encryption parameters come
        // first, then the password that worked. Without a password the list stays empty, and a
        // single warning fails the test.
        if (fixture.password) {
            expected_records.push_back({PdfWarningKind::EncryptedDocument, "encrypted PDF: V=5, R=6, key_length=256"});
            expected_records.push_back({PdfWarningKind::EncryptedDocument, "opened with user password"});
        }
        EXPECT_EQ(testing::kinds_and_messages(sink->records), expected_records);
    }
}

TEST(FixtureFiles, EncryptedFileNeedsItsPassword) {
    const std::string bytes = read_file(fixture_path("encrypted.pdf"));
    struct Case {
        std::optional<std::string> password;
        bool opens;
        std::string record;
    };
    // The user password is covered by the test above. These are the two ways to be refused, and
    // the owner password.
    const Case cases[] = {
        {std::nullopt, false, ""},
        {"wrong", false, ""},
        {"owner-secret", true, "opened with owner password"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password.value_or("(none)"));
        auto [opened, sink] = open_test_document(bytes, c.password);
        // This also settles which side of the result may be read: error() for a refused case,
        // value() for an opened one.
        ASSERT_EQ(opened.ok(), c.opens);
        if (!c.opens) {
            // Without a password the document asks for one; a given one is wrong.
            const std::string refusal = c.password ? "wrong password" : "password required";
            EXPECT_EQ(opened.error().text(), "encryption error: " + refusal + "\n  while setting up encryption");
            // The conversion takes the error by move, so its text has to be compared before this
            // line.
            core::Error error = convert_pdf_error(std::move(opened).error());
            const auto* reason = error.source_as<core::EncryptionRequired>();
            ASSERT_NE(reason, nullptr);
            EXPECT_EQ(reason->reason(), c.password ? core::EncryptionErrorKind{core::WrongPassword{}}
                                                   : core::EncryptionErrorKind{core::PasswordRequired{}});
            // The two-line text of the PDF error becomes a single context entry, line break
            // included, not one entry per line.
            EXPECT_EQ(error.context(),
                      std::vector<std::string>{"encryption error: " + refusal + "\n  while setting up encryption"});
            continue;
        }
        EXPECT_EQ(pdf_document_metadata(opened.value()).title, "Fixture report");
        // The encryption parameters are recorded earlier, so only the last record is compared; it
        // tells which password opened the file.
        EXPECT_EQ(testing::kinds_and_messages(sink->records).back(),
                  (testing::KindAndMessage{PdfWarningKind::EncryptedDocument, c.record}));
    }
}

}  // namespace fixture_files_test
}  // namespace zarn::pdf
