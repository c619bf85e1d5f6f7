// Files another writer encrypted, in every variant: the file key found for
// each password must equal the one qpdf reports, and decrypting the stored
// strings and streams must give back the plain source.
#include "pdf/src/crypt/security_handler.h"

#include "pdf/tests/crypt/qpdf_encrypted.h"
#include "pdf/tests/support/hex.h"
#include "pdf/tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace qpdf_encryption_test {

using testing::encryption_variants;
using testing::EncryptionVariant;
using testing::RecordingSink;
using testing::to_hex;

// Returns the texts in the order they were reported. On the way it checks that each record is an
// encryption warning without a file offset; a mismatch fails the test but still returns the full
// list.
std::vector<std::string> messages(const RecordingSink& sink) {
    std::vector<std::string> out;
    for (const auto& record : sink.records) {
        EXPECT_EQ(record.kind, PdfWarningKind::EncryptedDocument);
        EXPECT_EQ(record.offset, std::nullopt);
        out.push_back(record.message);
    }
    return out;
}

// The message setup reports before it tries a password, so it is expected for refused passwords
// too.
std::string opened_info(const EncryptionVariant& v) {
    return core::format("encrypted PDF: V={}, R={}, key_length={}", v.version, v.revision, v.key_length);
}

// Needs qpdf for the fixtures and as the independent source of file keys. Its directory takes the
// output of the key queries; the encrypted files themselves are kept by the shared fixtures and
// reused from test to test.
class QpdfEncryption : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::qpdf_available())
            GTEST_SKIP() << "qpdf is not on PATH";
    }
    testing::TempDir m_dir{"zarn_qpdf_keys"};
};

TEST_F(QpdfEncryption, FileKeysMatchQpdfForEachPassword) {
    struct Try {
        std::optional<std::string> password;
        std::string_view label;  // empty when the password must fail
    };
    // No password and a wrong one both fail but must be told apart: the error carries false for
    // the first row and true for the last, so a caller can tell whether a password was given at
    // all.
    const Try tries[] = {
        {std::nullopt, ""},
        {"user", "user password"},
        {"owner", "owner password"},
        {"wrong", ""},
    };
    for (const auto& v : encryption_variants()) {
        SCOPED_TRACE(v.name);
        const auto* fixture = testing::shared_fixture(v);
        ASSERT_NE(fixture, nullptr);
        for (const auto& t : tries) {
            SCOPED_TRACE(t.password.value_or("(none)"));
            // A new sink for each try keeps the messages of earlier tries out of the exact
            // comparisons below.
            auto sink = std::make_shared<RecordingSink>();
            auto handler = setup_security_handler(fixture->encrypt, fixture->first_id, t.password,
                                                  fixture->encrypt_ref, sink);
            if (t.label.empty()) {
                ASSERT_FALSE(handler.ok());
                EXPECT_EQ(handler.error(), PdfError::encryption({InvalidPassword{t.password.has_value()}}));
                // A refusal leaves only the line about the document, with no message about opening
                // it.
                EXPECT_EQ(messages(*sink), std::vector<std::string>{opened_info(v)});
                continue;
            }
            ASSERT_TRUE(handler.ok()) << handler.error().text();
            // The key is asked for with the same password that opened the file, so the user and
            // the owner path are each compared with qpdf's own answer.
            auto expected_key = testing::qpdf_encryption_key(fixture->path, *t.password, m_dir / "show.txt");
            ASSERT_TRUE(expected_key);
            EXPECT_EQ(to_hex(handler.value().file_key), to_hex(*expected_key));
            // The order matters: first what the document declares, then which password fitted.
            EXPECT_EQ(messages(*sink),
                      (std::vector<std::string>{opened_info(v), core::format("opened with {}", t.label)}));

            const EncryptRecord& record = handler.value().record;
            EXPECT_EQ(record.version, v.version);
            EXPECT_EQ(record.revision, v.revision);
            EXPECT_EQ(record.key_length, v.key_length);
            EXPECT_EQ(record.stream_method, v.method);
            EXPECT_EQ(record.string_method, v.method);
            EXPECT_EQ(record.encrypt_metadata, v.encrypt_metadata);
            // As a signed 32-bit value, -4 has all bits set but the lowest two. No variant's
            // options restrict anything, so the same value is expected throughout; reading the
            // entry as unsigned would give a large positive number.
            EXPECT_EQ(record.permissions, -4);
            EXPECT_EQ(handler.value().encrypt_ref, fixture->encrypt_ref);
        }
    }
}

TEST_F(QpdfEncryption, EmptyUserPasswordOpensWithoutAPassword) {
    for (const auto& v : encryption_variants()) {
        SCOPED_TRACE(v.name);
        // An empty user password makes a separate set of files, since the shared fixtures are kept
        // by variant and both passwords.
        const auto* fixture = testing::shared_fixture(v, "", "owner");
        ASSERT_NE(fixture, nullptr);
        auto expected_key = testing::qpdf_encryption_key(fixture->path, "", m_dir / "show.txt");
        ASSERT_TRUE(expected_key);
        // The owner password changes nothing once the empty one fits.
        for (const auto& password : {std::optional<std::string>(), std::optional<std::string>("owner")}) {
            auto sink = std::make_shared<RecordingSink>();
            auto handler =
                setup_security_handler(fixture->encrypt, fixture->first_id, password, fixture->encrypt_ref, sink);
            ASSERT_TRUE(handler.ok()) << handler.error().text();
            EXPECT_EQ(to_hex(handler.value().file_key), to_hex(*expected_key));
            // Only the last message is compared, as the line about the document comes before it.
            EXPECT_EQ(messages(*sink).back(), "opened with empty password");
        }
    }
}

TEST_F(QpdfEncryption, DecryptsStringsAndStreamsToThePlainSource) {
    for (const auto& v : encryption_variants()) {
        SCOPED_TRACE(v.name);
        const auto* fixture = testing::shared_fixture(v);
        ASSERT_NE(fixture, nullptr);
        // The object numbers go into the RC4 and AES-128 keys, and qpdf renumbers objects as it
        // writes. They therefore have to be read from the encrypted file and cannot be taken from
        // the plain source.
        auto objects = testing::find_source_objects(fixture->pdf);
        ASSERT_TRUE(objects);
        auto sink = std::make_shared<RecordingSink>();
        auto opened = setup_security_handler(fixture->encrypt, fixture->first_id, std::string("user"),
                                             fixture->encrypt_ref, sink);
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        const SecurityHandler& handler = opened.value();
        // Setup has already reported two messages. Clearing them lets the check at the end of the
        // loop prove that decryption itself warned about nothing.
        sink->records.clear();

        // Strings: a direct entry, and one in a dictionary inside an array.
        PdfObject info = decrypt_object_strings(handler, objects->info, objects->info_ref.num, objects->info_ref.gen);
        const auto* dict = std::get_if<PdfDictionary>(&info.value);
        ASSERT_NE(dict, nullptr);
        const auto* title = std::get_if<PdfString>(&dict->find("Title")->value);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->bytes, testing::plain_title);
        const auto* keywords = std::get_if<PdfArray>(&dict->find("Keywords")->value);
        ASSERT_NE(keywords, nullptr);
        ASSERT_EQ(keywords->items.size(), 2u);
        const auto* inner = std::get_if<PdfDictionary>(&keywords->items[1].value);
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(std::get_if<PdfString>(&inner->find("Deep")->value)->bytes, testing::plain_nested);

        // A stream: its data, and a string of its dictionary.
        std::string content = decrypt_stream_data(handler, raw_stream_data(fixture->pdf, objects->content),
                                                  objects->content_ref.num, objects->content_ref.gen);
        EXPECT_EQ(content, testing::plain_page_content);
        // Data and dictionary are decrypted by separate calls under the same object number. This
        // one changes the dictionary's strings and leaves the data's position as it was, so the
        // raw data can still be read through the result.
        PdfObject stream = decrypt_object_strings(handler, PdfObject(objects->content), objects->content_ref.num,
                                                  objects->content_ref.gen);
        const auto* stream_value = std::get_if<PdfStream>(&stream.value);
        ASSERT_NE(stream_value, nullptr);
        const auto* note = std::get_if<PdfString>(&stream_value->dict.find("Note")->value);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->bytes, testing::plain_stream_note);
        EXPECT_EQ(stream_value->data_offset, objects->content.data_offset);

        // The metadata stream is stored in the clear when the document says
        // so; the caller must then leave it alone.
        std::string_view metadata_raw = raw_stream_data(fixture->pdf, objects->metadata);
        // The decryption call is not told that this is metadata and would turn clear text into
        // garbage, so the choice is made here from the variant. Only the variant with clear
        // metadata takes the second branch.
        if (v.encrypt_metadata) {
            EXPECT_EQ(decrypt_stream_data(handler, metadata_raw, objects->metadata_ref.num,
                                          objects->metadata_ref.gen),
                      testing::plain_metadata);
        } else {
            EXPECT_EQ(metadata_raw, testing::plain_metadata);
        }
        EXPECT_TRUE(sink->records.empty()) << testing::describe(sink->records);
    }
}

TEST_F(QpdfEncryption, EncryptDictionaryIsNeverDecrypted) {
    for (const auto& v : encryption_variants()) {
        SCOPED_TRACE(v.name);
        const auto* fixture = testing::shared_fixture(v);
        ASSERT_NE(fixture, nullptr);
        // The exemption works by comparing object references, so this test needs a file whose
        // /Encrypt is an indirect object.
        ASSERT_TRUE(fixture->encrypt_ref);
        auto handler = setup_security_handler(fixture->encrypt, fixture->first_id, std::string("user"),
                                              fixture->encrypt_ref, nullptr);
        ASSERT_TRUE(handler.ok()) << handler.error().text();
        PdfObject encrypt(fixture->encrypt);
        // The dictionary holds strings such as /O and /U, and each variant has a real method for
        // strings, so comparing the whole object would show any of them being decrypted. Changed
        // entries would make later password checks fail.
        EXPECT_EQ(decrypt_object_strings(handler.value(), encrypt, fixture->encrypt_ref->num,
                                         fixture->encrypt_ref->gen),
                  encrypt);
    }
}

}  // namespace qpdf_encryption_test
}  // namespace zarn::pdf
