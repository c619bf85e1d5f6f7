/*
 * Drives setup_security_handler with /Encrypt dictionaries and checks the outcome together with
 * the messages sent to a recording sink. One group uses dictionaries written as text, which cover
 * the order of the field checks, the exact errors and the point at which passwords are tried. The
 * other group takes real dictionaries from files encrypted by qpdf, changes one entry in a copy
 * and expects the file to open all the same. Those tests share their fixtures and are skipped when
 * qpdf is not on PATH.
 */
#include "pdf/src/crypt/security_handler.h"

#include "pdf/tests/crypt/qpdf_encrypted.h"
#include "pdf/tests/support/hex.h"
#include "pdf/tests/support/dictionary_text.h"
#include "pdf/tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace security_handler_test {

using testing::dictionary_from_text;
using testing::RecordingSink;
using testing::to_hex;

// The argument counts decoded bytes, and each takes two hex digits: hex_string(2) gives "<7777>",
// a PDF string of two 0x77 bytes. A case can thus set the length of an entry exactly while its
// content stays meaningless.
std::string hex_string(std::size_t bytes) {
    return "<" + std::string(2 * bytes, '7') + ">";
}

// Keeps the order of the records, so comparing the result checks the sequence of messages as well
// as their text. Levels are left out here and tested separately in ToleratedEntries.
std::vector<std::string> record_texts(const RecordingSink& sink) {
    std::vector<std::string> out;
    for (const auto& record : sink.records)
        out.push_back(record.message);
    return out;
}

PdfError encryption(PdfEncryptionErrorKind kind) {
    return PdfError::encryption(std::move(kind));
}

// Pins the order of the checks as well as their results. /Filter comes first, then the version
// pair, and /O is reported before /U: the case with a 31-byte /O, a 3-byte /U and no /P must
// complain about /O. A dictionary that fails a field check must leave the sink empty; one that
// gets past them all sends its "encrypted PDF" record before the password fails.
TEST(SetupSecurityHandler, RejectsWhatItCannotOpen) {
    // 32 bytes is the shortest /O accepted below V 5, as the 31-byte cases show. /U may be as
    // short as 16 bytes there, so 32 leaves room.
    const std::string o32 = " /O " + hex_string(32);
    const std::string u32 = " /U " + hex_string(32);
    const std::string ou = o32 + u32 + " /P -4";
    // Deliberately without /OE, /UE and /Perms, and without the opening brackets, so that each
    // case can add these three entries with a missing or wrong length of its own.
    const std::string v5 = " /Filter /Standard /V 5 /R 6 /O " + hex_string(48) + " /U " + hex_string(48) + " /P -4";
    const std::string keys = " /OE " + hex_string(32) + " /UE " + hex_string(32);
    // A case passes when both the error and the full list of messages match; an empty list means
    // that nothing may be reported.
    struct Case {
        std::string encrypt;
        PdfError error;
        std::vector<std::string> records;
    };
    // Shared by five cases: 130 and 44 are not multiples of 8, while 32, 136 and -8 are multiples
    // that fall outside 40 to 128.
    const std::string length_text = "/Length must be 40-128 and a multiple of 8";
    // Entries of the wrong type count as absent: /V 2.0 reads as version 0, /R /3 and /P -4.0 as
    // missing fields, and a string /Filter as no filter. Lengths follow two rules: /O, /U and
    // /Perms may be longer than needed (40 bytes of /O, 20 of /Perms), but /OE and /UE must be
    // exactly 32. In the /Pub#FFSec case the byte 0xFF is not valid UTF-8, so the error carries
    // the replacement character U+FFFD instead.
    const Case cases[] = {
        {"<< /V 2 /R 3" + ou + " >>", encryption({MissingField{"Filter"}}), {}},
        {"<< /Filter (Standard) /V 2 /R 3" + ou + " >>", encryption({MissingField{"Filter"}}), {}},
        {"<< /Filter /Adobe.PubSec /V 2 /R 3" + ou + " >>", encryption({UnsupportedFilter{"Adobe.PubSec"}}), {}},
        {"<< /Filter /Pub#FFSec >>", encryption({UnsupportedFilter{"Pub\xEF\xBF\xBDSec"}}), {}},
        {"<< /Filter /Standard /V 3 /R 3" + ou + " >>", encryption({UnsupportedVersion{3, 3}}), {}},
        {"<< /Filter /Standard /R 3" + ou + " >>", encryption({UnsupportedVersion{0, 3}}), {}},
        {"<< /Filter /Standard /V 2.0 /R 3" + ou + " >>", encryption({UnsupportedVersion{0, 3}}), {}},
        {"<< /Filter /Standard /V 2 /R 7" + ou + " >>", encryption({UnsupportedVersion{2, 7}}), {}},
        {"<< /Filter /Standard /V 2 /R 1" + ou + " >>", encryption({UnsupportedVersion{2, 1}}), {}},
        {"<< /Filter /Standard /V 2" + ou + " >>", encryption({MissingField{"R"}}), {}},
        {"<< /Filter /Standard /V 2 /R /3" + ou + " >>", encryption({MissingField{"R"}}), {}},
        {"<< /Filter /Standard /V 2 /R 3 /Length 130" + ou + " >>", encryption({InvalidField{length_text}}), {}},
        {"<< /Filter /Standard /V 2 /R 3 /Length 44" + ou + " >>", encryption({InvalidField{length_text}}), {}},
        {"<< /Filter /Standard /V 2 /R 3 /Length 32" + ou + " >>", encryption({InvalidField{length_text}}), {}},
        {"<< /Filter /Standard /V 2 /R 3 /Length 136" + ou + " >>", encryption({InvalidField{length_text}}), {}},
        {"<< /Filter /Standard /V 2 /R 3 /Length -8" + ou + " >>", encryption({InvalidField{length_text}}), {}},
        {"<< /Filter /Standard /V 1 /R 2" + u32 + " /P -4 >>", encryption({MissingField{"O"}}), {}},
        {"<< /Filter /Standard /V 1 /R 2 /O /Name" + u32 + " /P -4 >>", encryption({MissingField{"O"}}), {}},
        {"<< /Filter /Standard /V 1 /R 2 /O " + hex_string(31) + u32 + " /P -4 >>",
         encryption({InvalidField{"/O must be at least 32 bytes, got 31"}}),
         {}},
        {"<< /Filter /Standard /V 1 /R 2 /O " + hex_string(31) + " /U " + hex_string(3) + " >>",
         encryption({InvalidField{"/O must be at least 32 bytes, got 31"}}),
         {}},
        {"<< /Filter /Standard /V 1 /R 2" + o32 + " /P -4 >>", encryption({MissingField{"U"}}), {}},
        {"<< /Filter /Standard /V 1 /R 2" + o32 + " /U " + hex_string(15) + " /P -4 >>",
         encryption({InvalidField{"/U must be at least 16 bytes, got 15"}}),
         {}},
        {"<< /Filter /Standard /V 1 /R 2" + o32 + u32 + " >>", encryption({MissingField{"P"}}), {}},
        {"<< /Filter /Standard /V 1 /R 2" + o32 + u32 + " /P -4.0 >>", encryption({MissingField{"P"}}), {}},
        {"<< /Filter /Standard /V 5 /R 6 /O " + hex_string(47) + " /U " + hex_string(48) + " /P -4" + keys + " >>",
         encryption({InvalidField{"/O must be at least 48 bytes, got 47"}}),
         {}},
        {"<< /Filter /Standard /V 5 /R 6 /O " + hex_string(48) + u32 + " /P -4" + keys + " >>",
         encryption({InvalidField{"/U must be at least 48 bytes, got 32"}}),
         {}},
        {"<<" + v5 + " /UE " + hex_string(32) + " /Perms " + hex_string(16) + " >>",
         encryption({MissingField{"OE"}}),
         {}},
        {"<<" + v5 + " /OE " + hex_string(31) + " /UE " + hex_string(32) + " /Perms " + hex_string(16) + " >>",
         encryption({InvalidField{"/OE must be 32 bytes, got 31"}}),
         {}},
        {"<<" + v5 + " /OE " + hex_string(32) + " /Perms " + hex_string(16) + " >>",
         encryption({MissingField{"UE"}}),
         {}},
        {"<<" + v5 + " /OE " + hex_string(32) + " /UE " + hex_string(30) + " /Perms " + hex_string(16) + " >>",
         encryption({InvalidField{"/UE must be 32 bytes, got 30"}}),
         {}},
        {"<<" + v5 + keys + " >>", encryption({MissingField{"Perms"}}), {}},
        {"<<" + v5 + keys + " /Perms " + hex_string(15) + " >>",
         encryption({InvalidField{"/Perms must be 16 bytes, got 15"}}),
         {}},
        // Every field is well formed, so the passwords are tried and none
        // fits these made-up entries.
        {"<< /Filter /Standard /V 4 /R 4 /O " + hex_string(40) + u32 + " /P -4 >>",
         encryption({InvalidPassword{true}}),
         {"encrypted PDF: V=4, R=4, key_length=128"}},
        {"<<" + v5 + keys + " /Perms " + hex_string(20) + " >>",
         encryption({InvalidPassword{true}}),
         {"encrypted PDF: V=5, R=6, key_length=256"}},
        {"<< /Filter /Standard /V 2 /R 3" + ou + " >>",
         encryption({InvalidPassword{true}}),
         {"/Encrypt has V=2 but no /Length, defaulting to 128", "encrypted PDF: V=2, R=3, key_length=128"}},
        {"<< /Filter /Standard /V 1 /R 2 /Length 128" + ou + " >>",
         encryption({InvalidPassword{true}}),
         {"encrypted PDF: V=1, R=2, key_length=40"}},
        // Any known V with any known R passes the version check.
        {"<< /Filter /Standard /V 5 /R 3" + keys + " /O " + hex_string(48) + " /U " + hex_string(48) +
             " /P -4 /Perms " + hex_string(16) + " >>",
         encryption({InvalidPassword{true}}),
         {"encrypted PDF: V=5, R=3, key_length=256"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encrypt);
        // A new sink for each case, since the records are compared as a whole and leftovers from
        // the case before would fail it.
        auto sink = std::make_shared<RecordingSink>();
        auto handler =
            setup_security_handler(dictionary_from_text(c.encrypt), "id", std::string("pw"), std::nullopt, sink);
        ASSERT_FALSE(handler.ok());
        EXPECT_EQ(handler.error(), c.error);
        // The error must come straight from the check that failed, with no context lines added on
        // the way out.
        EXPECT_TRUE(handler.error().context().empty());
        EXPECT_EQ(record_texts(*sink), c.records);
    }
}

// The dictionary also lacks /O, /U and /P, so this text shows that the version is judged before
// those fields are looked at. The null sink shows that a caller need not supply one.
TEST(SetupSecurityHandler, ErrorTexts) {
    auto handler = setup_security_handler(dictionary_from_text("<< /Filter /Standard /V 3 /R 3 >>"), "id",
                                          std::nullopt, std::nullopt, nullptr);
    ASSERT_FALSE(handler.ok());
    EXPECT_EQ(handler.error().text(), "encryption error: unsupported encryption version V=3, R=3");
}

// Gives the tests below access to real encrypted files. SetUp runs before each test, and a skip
// there keeps the test body from running, so the bodies can rely on qpdf being present.
class SetupWithQpdf : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::qpdf_available())
            GTEST_SKIP() << "qpdf is not on PATH";
    }

    // Looks a variant up by its display name, such as "RC4 128-bit, R3". A variant that is unknown
    // or could not be made ends in a test failure, not in a null result, so callers need no check
    // of their own.
    static const testing::EncryptedFixture& fixture(std::string_view name) {
        for (const auto& v : testing::encryption_variants()) {
            if (v.name == name) {
                const auto* made = testing::shared_fixture(v);
                if (made != nullptr)
                    return *made;
            }
        }
        // ADD_FAILURE records the failure and carries on, which a function returning a value
        // needs: the ASSERT macros return without one. The empty fixture is static so that the
        // returned reference stays valid.
        ADD_FAILURE() << "no fixture " << name;
        static const testing::EncryptedFixture none;
        return none;
    }
};

// Entries changed in a real /Encrypt dictionary that still open the file with
// its own key, and the records each sends.
TEST_F(SetupWithQpdf, ToleratedEntries) {
    // Each case replaces or removes the entry `key` in the dictionary of `variant`, then states
    // the key length and the messages expected from the changed copy.
    struct Case {
        std::string_view name;
        std::string_view variant;
        std::string_view key;
        PdfObject value;  // Null removes the entry
        std::uint64_t key_length;
        std::vector<std::string> records;
    };
    const std::string rc4_128 = "encrypted PDF: V=2, R=3, key_length=128";
    const std::string opened = "opened with user password";
    // The key length must come out equal to the original's, or the key would differ. Without a
    // usable /Length, V 2 falls back to 128, which is what this variant has; V 1 stays at 40 even
    // when told 128. 4294967292 is 2^32 - 4, the same 32 bits as -4. The unknown /CFM is reported
    // twice within one setup, and the list expects both.
    const Case cases[] = {
        {"V 2 without /Length", "RC4 128-bit, R3", "Length", PdfNull{}, 128,
         {"/Encrypt has V=2 but no /Length, defaulting to 128", rc4_128, opened}},
        {"V 2 with a real /Length", "RC4 128-bit, R3", "Length", PdfReal{128.0}, 128,
         {"/Encrypt has V=2 but no /Length, defaulting to 128", rc4_128, opened}},
        {"V 1 ignores /Length", "RC4 40-bit, R2", "Length", PdfInteger{128}, 40,
         {"encrypted PDF: V=1, R=2, key_length=40", opened}},
        {"/P as its unsigned reading", "RC4 128-bit, R3", "P", PdfInteger{4294967292}, 128, {rc4_128, opened}},
        {"unknown /CFM", "AES-128, R4", "CF",
         PdfObject(dictionary_from_text("<< /StdCF << /CFM /AESV1 >> >>")), 128,
         {"unknown /CFM value 'AESV1', defaulting to RC4", "unknown /CFM value 'AESV1', defaulting to RC4",
          "encrypted PDF: V=4, R=4, key_length=128", opened}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& f = fixture(c.variant);
        // Opens the unchanged dictionary with the same password to get the reference key. No sink
        // is passed, as its messages are of no interest.
        auto original = setup_security_handler(f.encrypt, f.first_id, std::string("user"), f.encrypt_ref, nullptr);
        ASSERT_TRUE(original.ok());

        PdfDictionary encrypt = f.encrypt;
        // The fixture is shared and const, so the edit goes to the local copy. A null value stands
        // for removal here and is not stored as an entry.
        if (std::holds_alternative<PdfNull>(c.value.value))
            std::erase_if(encrypt.entries, [&](const auto& entry) { return entry.key == c.key; });
        else
            encrypt.insert(std::string(c.key), c.value);
        auto sink = std::make_shared<RecordingSink>();
        auto handler = setup_security_handler(encrypt, f.first_id, std::string("user"), f.encrypt_ref, sink);
        ASSERT_TRUE(handler.ok()) << handler.error().text();
        // Opening alone is not enough: the same key must come out, otherwise the file's contents
        // would decrypt to garbage.
        EXPECT_EQ(to_hex(handler.value().file_key), to_hex(original.value().file_key));
        EXPECT_EQ(handler.value().record.key_length, c.key_length);
        // Holds for each row, including the one where /P is written as 4294967292: the value is
        // brought back to its signed 32-bit reading.
        EXPECT_EQ(handler.value().record.permissions, -4);
        EXPECT_EQ(record_texts(*sink), c.records);
        for (const auto& record : sink->records) {
            // The two progress messages are told apart by their opening words; whatever else these
            // cases report has to be a warning.
            bool info = record.message.starts_with("encrypted PDF") || record.message.starts_with("opened with");
            EXPECT_EQ(record.level, info ? core::WarningLevel::Info : core::WarningLevel::Warning) << record.message;
        }
    }
}

// A /Perms block that does not decrypt to "adb" only warns: the key was
// proven by /O or /U already. Bytes after the first 16 are not read.
TEST_F(SetupWithQpdf, PermsBlockIsCheckedAfterTheKeyIsFound) {
    // Converted to int for the trace below, so "AES-256, R6 1" names the Longer case of that
    // variant.
    enum class Perms { Intact, Longer, Damaged };
    for (std::string_view variant : {"AES-256, R6", "AES-256, R5"}) {
        const auto& f = fixture(variant);
        for (Perms perms : {Perms::Intact, Perms::Longer, Perms::Damaged}) {
            SCOPED_TRACE(std::string(variant) + " " + std::to_string(int(perms)));
            PdfDictionary encrypt = f.encrypt;
            // Points into the local copy of the dictionary, so the changes below reach the setup
            // call and leave the shared fixture alone.
            auto* block = std::get_if<PdfString>(&encrypt.find("Perms")->value);
            ASSERT_NE(block, nullptr);
            if (perms == Perms::Longer)
                block->bytes += std::string(24, 'x');
            // Flips one bit of the encrypted block. AES mixes all 16 bytes of a block, so the
            // decrypted text changes throughout and the "adb" mark at bytes 9 to 11 is lost,
            // though only byte 10 was touched.
            if (perms == Perms::Damaged)
                block->bytes[10] = char(block->bytes[10] ^ 0x40);
            auto sink = std::make_shared<RecordingSink>();
            // Uses the owner password, where ToleratedEntries uses the user one, so the last
            // message differs.
            auto handler = setup_security_handler(encrypt, f.first_id, std::string("owner"), f.encrypt_ref, sink);
            ASSERT_TRUE(handler.ok());
            std::vector<std::string> expected = {
                core::format("encrypted PDF: V=5, R={}, key_length=256", variant == "AES-256, R6" ? 6 : 5)};
            // The position in the list matters: the warning comes after the key length message and
            // before the one that says which password opened the file.
            if (perms == Perms::Damaged)
                expected.push_back("/Perms validation failed (bytes 9-11 != 'adb'), key may be incorrect");
            expected.push_back("opened with owner password");
            EXPECT_EQ(record_texts(*sink), expected);
        }
    }
}

}  // namespace security_handler_test
}  // namespace zarn::pdf
