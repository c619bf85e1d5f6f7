// Password edge cases on files qpdf encrypted: how long passwords are cut,
// that passwords are bytes, and how much of /U the checks read.
#include "pdf/src/crypt/password.h"

#include "pdf/tests/crypt/qpdf_encrypted.h"
#include "pdf/tests/support/hex.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zarn::pdf {
namespace password_test {

using testing::encryption_variants;
using testing::EncryptionVariant;
using testing::to_hex;

// An unknown name marks the test as failed but does not stop it; the first variant is returned
// just so that the reference is valid. The list is static, so the result can be kept.
const EncryptionVariant& variant(std::string_view name) {
    for (const auto& v : encryption_variants()) {
        if (v.name == name)
            return v;
    }
    ADD_FAILURE() << "no variant " << name;
    return encryption_variants().front();
}

// Skips its tests when qpdf is missing, as the fixtures are made by running it. The encrypted
// files are shared across tests, while the directory here belongs to one test and takes the output
// of key queries.
class PasswordChecks : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::qpdf_available())
            GTEST_SKIP() << "qpdf is not on PATH";
    }

    // The file key for `password`, or nothing when setup refuses it.
    static std::optional<std::string> open_key(const testing::EncryptedFixture& fixture,
                                               const std::string& password) {
        auto handler = setup_security_handler(fixture.encrypt, fixture.first_id, password, fixture.encrypt_ref,
                                              nullptr);
        // Any setup error gives nothing, not only a wrong password, so tests that expect a refusal
        // first show that the same fixture opens with the right one.
        if (!handler.ok())
            return std::nullopt;
        return handler.value().file_key;
    }

    // The parsed record of a fixture that opens with "user".
    static EncryptRecord record_of(const testing::EncryptedFixture& fixture) {
        // The record comes out only with a handler that opened, hence the password. On failure the
        // test is marked failed and an empty record is returned, which then fails the caller's own
        // checks.
        auto handler = setup_security_handler(fixture.encrypt, fixture.first_id, std::string("user"),
                                              fixture.encrypt_ref, nullptr);
        EXPECT_TRUE(handler.ok());
        return handler.ok() ? handler.value().record : EncryptRecord{};
    }

    testing::TempDir m_dir{"zarn_password"};
};

TEST_F(PasswordChecks, LongPasswordsCountUpToTheirLimit) {
    struct Case {
        std::string_view variant;
        std::size_t limit;  // bytes that count
    };
    const Case cases[] = {
        {"RC4 40-bit, R2", 32},
        {"RC4 128-bit, R3", 32},
        {"AES-128, R4", 32},
        {"AES-256, R6", max_password_bytes_r56},
        {"AES-256, R5", max_password_bytes_r56},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        std::string password;
        // Cycling letters make the password exactly as long as the limit. For 32 bytes it ends in
        // "f", so dropping the last byte really changes what is hashed.
        for (std::size_t i = 0; i < c.limit; ++i)
            password += char('a' + i % 26);
        // The password is part of the key under which fixtures are kept, so this file is separate
        // from the one made with "user".
        const auto* fixture = testing::shared_fixture(variant(c.variant), password, "owner");
        ASSERT_NE(fixture, nullptr);
        auto expected = testing::qpdf_encryption_key(fixture->path, password, m_dir / "show.txt");
        ASSERT_TRUE(expected);
        // Bytes past the limit are ignored; one byte less is another password.
        for (const std::string& given : {password, password + "EXTRA BYTES PAST THE LIMIT" + std::string(60, '!')}) {
            auto key = open_key(*fixture, given);
            ASSERT_TRUE(key);
            EXPECT_EQ(to_hex(*key), to_hex(*expected));
        }
        EXPECT_FALSE(open_key(*fixture, password.substr(0, c.limit - 1)));
    }
}

TEST_F(PasswordChecks, PasswordsAreBytesWithoutConversion) {
    const std::string utf8 = "\xC3\xA9t\xC3\xA9";  // "été" in UTF-8
    const std::string latin1 = "\xE9t\xE9";         // the same text in Latin-1
    for (std::string_view name : {"RC4 128-bit, R3", "AES-256, R6"}) {
        SCOPED_TRACE(name);
        // The fixture is written with qpdf's password mode set to bytes, so qpdf encrypts with
        // these five bytes as they are. The Latin-1 form has three bytes and would open the file
        // only if setup converted between encodings.
        const auto* fixture = testing::shared_fixture(variant(name), utf8, "owner");
        ASSERT_NE(fixture, nullptr);
        EXPECT_TRUE(open_key(*fixture, utf8));
        EXPECT_FALSE(open_key(*fixture, latin1));
    }
}

TEST_F(PasswordChecks, Revision2NeedsExactly32BytesOfU) {
    const auto* fixture = testing::shared_fixture(variant("RC4 40-bit, R2"));
    ASSERT_NE(fixture, nullptr);
    EncryptRecord record = record_of(*fixture);
    ASSERT_EQ(record.user_entry.size(), 32u);
    // These two checks show that both passwords are right, so the refusals below come from the
    // length of /U alone. The owner password fails there too, because the user password recovered
    // from it still has to pass the same check of /U.
    EXPECT_TRUE(derive_file_key_r4("user", record, fixture->first_id));
    EXPECT_TRUE(authenticate_password_r4("owner", record, fixture->first_id));
    record.user_entry += std::string(16, '\0');
    EXPECT_FALSE(derive_file_key_r4("user", record, fixture->first_id));
    EXPECT_FALSE(authenticate_password_r4("owner", record, fixture->first_id));
}

TEST_F(PasswordChecks, Revision3ComparesTheFirst16BytesOfU) {
    const auto* fixture = testing::shared_fixture(variant("RC4 128-bit, R3"));
    ASSERT_NE(fixture, nullptr);
    EncryptRecord record = record_of(*fixture);
    auto key = derive_file_key_r4("user", record, fixture->first_id);
    ASSERT_TRUE(key);
    // Bytes 16 on are arbitrary; only a flip in the first 16 matters.
    record.user_entry.replace(16, 16, std::string(16, 'z'));
    EXPECT_EQ(derive_file_key_r4("user", record, fixture->first_id), key);
    // Index 15 is the last byte that is compared, so flipping one bit there tests the edge of the
    // range.
    record.user_entry[15] = char(record.user_entry[15] ^ 1);
    EXPECT_FALSE(derive_file_key_r4("user", record, fixture->first_id));
    // The cut removes the byte flipped above. The 15 bytes left are all correct, so the entry is
    // refused for its length and not for its content.
    record.user_entry.resize(15);
    EXPECT_FALSE(derive_file_key_r4("user", record, fixture->first_id));
}

TEST_F(PasswordChecks, Revisions5And6ReadOnlyTheLeadingBytes) {
    for (std::string_view name : {"AES-256, R5", "AES-256, R6"}) {
        SCOPED_TRACE(name);
        const auto* fixture = testing::shared_fixture(variant(name));
        ASSERT_NE(fixture, nullptr);
        EncryptRecord record = record_of(*fixture);
        auto user_key = check_user_password_r56("user", record);
        auto owner_key = check_owner_password_r56("owner", record);
        ASSERT_TRUE(user_key);
        // The file has one file key, stored twice: wrapped for the user password and again for the
        // owner password. Both ways in must therefore yield the same key.
        EXPECT_EQ(owner_key, user_key);
        EXPECT_FALSE(check_user_password_r56("owner", record));
        EXPECT_FALSE(check_owner_password_r56("user", record));

        // The entries /U and /O have 48 meaningful bytes and the wrapped keys 32. Some writers pad
        // them, so longer entries must give the same key, with the filler kept out of the hashes.
        EncryptRecord padded = record;
        padded.user_entry.resize(127, 'u');
        padded.owner_entry.resize(127, 'o');
        padded.user_key_entry += "trailing";
        padded.owner_key_entry += "trailing";
        EXPECT_EQ(check_user_password_r56("user", padded), user_key);
        EXPECT_EQ(check_owner_password_r56("owner", padded), user_key);

        EncryptRecord short_entries = record;
        short_entries.user_key_entry.resize(31);
        short_entries.owner_key_entry.resize(31);
        EXPECT_FALSE(check_user_password_r56("user", short_entries));
        EXPECT_FALSE(check_owner_password_r56("owner", short_entries));
        // One byte short of 48 refuses both passwords. The owner check depends on /U as well,
        // because the owner hash takes in its 48 bytes.
        EncryptRecord short_u = record;
        short_u.user_entry.resize(47);
        EXPECT_FALSE(check_user_password_r56("user", short_u));
        EXPECT_FALSE(check_owner_password_r56("owner", short_u));
    }
}

// Unwrapping has no padding or checksum to test, so any 32-byte key with any 32 wrapped bytes
// succeeds, and success says nothing about the key being right. Longer input is refused and not
// cut, unlike the password checks, which accept trailing bytes.
TEST(PasswordHashes, UnwrapNeedsExactSizes) {
    EXPECT_TRUE(aes256_unwrap_key(std::string(32, 'k'), std::string(32, 'w')));
    EXPECT_FALSE(aes256_unwrap_key(std::string(16, 'k'), std::string(32, 'w')));
    EXPECT_FALSE(aes256_unwrap_key(std::string(32, 'k'), std::string(48, 'w')));
}

}  // namespace password_test
}  // namespace zarn::pdf
