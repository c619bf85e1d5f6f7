/*
 * Builds security handlers straight from a file key and a hand-filled record, with no password and
 * no document, and runs object keys, strings and streams through them. Each handler reports to a
 * recording sink, which the tests read back to see that a failure warned and that a success stayed
 * silent. The RC4 tests feed bytes that were never encrypted and ask only whether they changed,
 * since RC4 turns any input into other bytes of the same length. The AES-256 round trip encrypts
 * known text first and compares the plain text.
 */
#include "pdf/src/crypt/object_decryption.h"
#include "pdf/src/limits.h"

#include "pdf/src/crypt/aes.h"
#include "pdf/tests/support/hex.h"
#include "pdf/tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace object_decryption_test {

using testing::RecordingSink;
using testing::warning_messages;

// Keeps the sink next to the handler that shares it, so a test can read the warnings after the
// handler has run.
struct Handler {
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    SecurityHandler handler;
};

// The key length is in bits and goes into the record as given; nothing here ties it to the size of
// the file key. Tests rely on that to pair a 16-byte key with a 40-bit record.
Handler make_handler(CryptMethod strings, CryptMethod streams, std::string file_key, std::uint64_t key_length,
                     std::optional<ObjRef> encrypt_ref = std::nullopt) {
    Handler h;
    EncryptRecord record;
    record.key_length = key_length;
    record.string_method = strings;
    record.stream_method = streams;
    h.handler = SecurityHandler{std::move(file_key), record, h.sink, encrypt_ref};
    return h;
}

Handler rc4_handler(std::optional<ObjRef> encrypt_ref = std::nullopt) {
    // Five key bytes match the 40 bits of the record. None of them is zero, so the conversion from
    // a C string keeps all five.
    return make_handler(CryptMethod::V2, CryptMethod::V2, "\x01\x02\x03\x04\x05", 40, encrypt_ref);
}

PdfObject text(std::string bytes) {
    return PdfString{std::move(bytes)};
}

// The result refers into the object, so a caller that passes a temporary must use or copy it
// within the same expression. For anything but a string it gives a placeholder, which makes a
// comparison with expected bytes fail without a crash.
const std::string& string_bytes(const PdfObject& object) {
    static const std::string none = "<not a string>";
    const auto* string = std::get_if<PdfString>(&object.value);
    return string ? string->bytes : none;
}

TEST(ObjectKey, LengthFollowsTheRecordKeyLength) {
    struct Case {
        CryptMethod method;
        std::uint64_t key_length;
        std::size_t size;
    };
    // An RC4 object key has five bytes more than the record's key length, up to 16: 40 bits give 5
    // + 5 = 10, 80 give 15, 88 give exactly 16, and 128 would give 21 but is cut to 16. AES-128
    // needs a 16-byte key, so AESV2 gives 16 even for a 40-bit record.
    const Case cases[] = {
        {CryptMethod::V2, 40, 10},  {CryptMethod::V2, 80, 15},     {CryptMethod::V2, 88, 16},
        {CryptMethod::V2, 128, 16}, {CryptMethod::V2, 256, 16},    {CryptMethod::AESV2, 40, 16},
        {CryptMethod::AESV2, 128, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key_length);
        // The stored key is 16 bytes long whatever the record says: the
        // length comes from the record.
        auto h = make_handler(c.method, c.method, std::string(16, 'k'), c.key_length);
        EXPECT_EQ(object_key(h.handler, c.method, 7, 0).size, c.size);
    }
}

TEST(ObjectKey, UsesThreeBytesOfTheNumberAndTwoOfTheGeneration) {
    for (CryptMethod method : {CryptMethod::V2, CryptMethod::AESV2}) {
        auto h = make_handler(method, method, std::string(16, 'k'), 128);
        auto key = [&](std::uint32_t num, std::uint16_t gen) {
            return std::string(object_key(h.handler, method, num, gen).view());
        };
        // 65537 is 0x010001 and differs from 1 in the third byte, which counts. 16777217 is
        // 0x01000001 and differs only in the fourth byte, which is dropped, so both objects share
        // a key. Generations 1 and 256 each differ from 0 in one of the two generation bytes.
        EXPECT_NE(key(1, 0), key(65537, 0));
        EXPECT_EQ(key(1, 0), key(16777217, 0));
        EXPECT_NE(key(1, 0), key(1, 1));
        EXPECT_NE(key(1, 0), key(1, 256));
    }
    // The salt makes AES keys differ from RC4 keys of the same object.
    auto h = make_handler(CryptMethod::V2, CryptMethod::V2, std::string(16, 'k'), 128);
    // The method passed in decides the salt, not the methods stored in the handler: one V2 handler
    // serves both calls.
    EXPECT_NE(object_key(h.handler, CryptMethod::V2, 3, 0).view(),
              object_key(h.handler, CryptMethod::AESV2, 3, 0).view());
}

TEST(DecryptObjectStrings, WalksArraysDictionariesAndStreamDictionaries) {
    auto h = rc4_handler();
    const std::string plain = "plain";
    PdfDictionary inner;
    inner.insert("Deep", text(plain));
    PdfDictionary outer;
    outer.insert("List", PdfArray{{text(plain), PdfObject(inner), PdfName{"Name"}, PdfInteger{5}, ObjRef{4, 0}}});
    outer.insert("Flag", PdfBoolean{true});
    // The offset and length are mere markers here. No stream data exists, and the test checks only
    // that both numbers come through unchanged.
    PdfStream stream{outer, 100, 20};

    // The same dictionary goes through once bare and once as a stream's dictionary, and both must
    // come out alike.
    for (const PdfObject& object : {PdfObject(outer), PdfObject(stream)}) {
        PdfObject decrypted = decrypt_object_strings(h.handler, object, 12, 0);
        const auto* as_stream = std::get_if<PdfStream>(&decrypted.value);
        const auto* dict = as_stream ? &as_stream->dict : std::get_if<PdfDictionary>(&decrypted.value);
        ASSERT_NE(dict, nullptr);
        // Keys and order stay; only the strings change.
        ASSERT_EQ(dict->entries.size(), 2u);
        EXPECT_EQ(dict->entries[0].key, "List");
        EXPECT_EQ(dict->entries[1].key, "Flag");
        EXPECT_EQ(dict->entries[1].value, PdfObject(PdfBoolean{true}));
        const auto* list = std::get_if<PdfArray>(&dict->entries[0].value.value);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->items.size(), 5u);
        // A lone string decrypted under the same object number gives the reference value. RC4 has
        // to start afresh for each string, so equal input gives equal output at any nesting depth;
        // a cipher state carried from one string to the next would break the comparisons below.
        const std::string expected = string_bytes(decrypt_object_strings(h.handler, text(plain), 12, 0));
        EXPECT_NE(expected, plain);
        EXPECT_EQ(string_bytes(list->items[0]), expected);
        const auto* nested = std::get_if<PdfDictionary>(&list->items[1].value);
        ASSERT_NE(nested, nullptr);
        EXPECT_EQ(string_bytes(*nested->find("Deep")), expected);
        EXPECT_EQ(list->items[2], PdfObject(PdfName{"Name"}));
        EXPECT_EQ(list->items[3], PdfObject(PdfInteger{5}));
        EXPECT_EQ(list->items[4], PdfObject(ObjRef{4, 0}));
        if (as_stream) {
            EXPECT_EQ(as_stream->data_offset, 100u);
            EXPECT_EQ(as_stream->data_length, 20u);
        }
    }
    EXPECT_TRUE(h.sink->records.empty());
}

TEST(DecryptObjectStrings, StopsAtTheDepthLimit) {
    // Level k holds a string and the array of level k + 1; the string of
    // level k sits at depth k + 1.
    constexpr int levels = 300;
    // Starts with the innermost array, which holds only a string, and wraps it 299 times, so the
    // outermost array is level 0. Building from the inside out avoids recursion in the test.
    PdfObject object = PdfArray{{text("s")}};
    for (int k = levels - 2; k >= 0; --k)
        object = PdfArray{{text("s"), std::move(object)}};

    auto h = rc4_handler();
    PdfObject decrypted = decrypt_object_strings(h.handler, object, 1, 0);
    const PdfObject* level = &decrypted;
    for (int k = 0; k < levels; ++k) {
        const auto* array = std::get_if<PdfArray>(&level->value);
        ASSERT_NE(array, nullptr) << k;
        bool changed = string_bytes(array->items[0]) != "s";
        // The string of level 0 is at depth 1. With a limit of L, levels 0 to L - 2 change and
        // level L - 1 is the first left as stored. Both outcomes occur only while the limit is
        // between 2 and 300, so a higher limit needs more levels here.
        EXPECT_EQ(changed, k + 1 < int(limits::max_decryption_depth)) << k;
        // Only the innermost array has a single item, so this ends the walk.
        if (array->items.size() < 2)
            break;
        level = &array->items[1];
    }
}

TEST(DecryptObjectStrings, LeavesObjectsThatAreNotEncrypted) {
    struct Case {
        std::string_view name;
        Handler handler;
        std::uint32_t num;
        std::uint16_t gen;
        bool changed;
    };
    // The exemption needs both number and generation to match the reference given to the handler:
    // 9 0 is left alone, while 9 1 and 10 0 are decrypted. The last row sets RC4 for streams only,
    // which must not touch strings.
    Case cases[] = {
        {"the /Encrypt dictionary", rc4_handler(ObjRef{9, 0}), 9, 0, false},
        {"another generation of its number", rc4_handler(ObjRef{9, 0}), 9, 1, true},
        {"another object", rc4_handler(ObjRef{9, 0}), 10, 0, true},
        {"identity strings", make_handler(CryptMethod::None, CryptMethod::V2, "\x01\x02\x03\x04\x05", 40), 1, 0,
         false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        PdfObject decrypted = decrypt_object_strings(c.handler.handler, text("stored"), c.num, c.gen);
        EXPECT_EQ(string_bytes(decrypted) != "stored", c.changed);
    }
}

TEST(DecryptObjectStrings, FailedAesKeepsTheStoredBytes) {
    struct Case {
        std::string_view name;
        CryptMethod method;
        std::string file_key;
        std::string stored;
        std::string warning;
    };
    // AES data starts with a 16-byte vector and needs at least one whole block after it, so 32
    // bytes is the shortest input that can work. Sizes 0, 20 and 16 each fall short of that. The
    // last row has a valid size, so only its key can be the cause of the failure.
    const Case cases[] = {
        {"empty AES-128 string", CryptMethod::AESV2, std::string(16, 'k'), "",
         "AES-128 string decryption failed (0 bytes), preserving raw bytes"},
        {"AES-128 string of 20 bytes", CryptMethod::AESV2, std::string(16, 'k'), std::string(20, 's'),
         "AES-128 string decryption failed (20 bytes), preserving raw bytes"},
        {"AES-256 string with its vector only", CryptMethod::AESV3, std::string(32, 'k'), std::string(16, 's'),
         "AES-256 string decryption failed (16 bytes), preserving raw bytes"},
        // V 4 naming AESV3 leaves a 16-byte file key, which AES-256 refuses.
        {"AES-256 with a 16-byte file key", CryptMethod::AESV3, std::string(16, 'k'), std::string(32, 's'),
         "AES-256 string decryption failed (32 bytes), preserving raw bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto h = make_handler(c.method, c.method, c.file_key, 128);
        EXPECT_EQ(string_bytes(decrypt_object_strings(h.handler, text(c.stored), 3, 0)), c.stored);
        // Comparing the whole list also proves that a failure warns once and not several times.
        EXPECT_EQ(warning_messages(*h.sink, PdfWarningKind::EncryptedDocument), std::vector<std::string>{c.warning});
    }
}

TEST(DecryptObjectStrings, Aes256UsesTheFileKeyForEveryObject) {
    const std::string file_key(32, 'K');
    const std::string iv = "0123456789abcdef";
    struct Case {
        std::string_view name;
        std::string plain;  // whole blocks, padding included
        std::string expected;
    };
    // The padding is written out by hand because the encryption call adds none. Each padding byte
    // holds the padding's length: "Hello" takes 5 bytes and eleven bytes of 11 fill the block,
    // while an empty text needs a full block of sixteen bytes of 16.
    const Case cases[] = {
        {"one full padding block", std::string(16, '\x10'), ""},
        {"short text", std::string("Hello") + std::string(11, '\x0b'), "Hello"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto encrypted = aes_cbc_encrypt_unpadded(file_key, iv, c.plain);
        ASSERT_TRUE(encrypted);
        auto h = make_handler(CryptMethod::AESV3, CryptMethod::AESV3, file_key, 256);
        // The same stored bytes must open under both numbers. If the object number went into the
        // key, as it does for RC4 and AES-128, at least one of them would fail.
        for (std::uint32_t num : {1u, 500u}) {
            // The vector goes in front of the encrypted block, which is where decryption looks for
            // it; it does not show up in the result.
            EXPECT_EQ(string_bytes(decrypt_object_strings(h.handler, text(iv + *encrypted), num, 0)), c.expected);
            EXPECT_EQ(decrypt_stream_data(h.handler, iv + *encrypted, num, 0), c.expected);
        }
        EXPECT_TRUE(h.sink->records.empty());
    }
}

TEST(DecryptStreamData, MethodsAndFailures) {
    struct Case {
        std::string_view name;
        CryptMethod method;
        std::string file_key;
        std::string raw;
        bool changed;
        std::vector<std::string> warnings;
    };
    // Each failing row breaks one condition. 10 bytes cannot hold the vector, 40 leave 24 after
    // it, which is not a multiple of 16, and 48 leave two whole blocks, so only the 16-byte key is
    // wrong there.
    const Case cases[] = {
        {"identity copies", CryptMethod::None, std::string(16, 'k'), "raw bytes", false, {}},
        {"RC4 keeps the length", CryptMethod::V2, std::string(16, 'k'), "raw bytes", true, {}},
        {"AES-128 too short", CryptMethod::AESV2, std::string(16, 'k'), std::string(10, 'r'), false,
         {"AES-128 stream decryption failed for 12 3 R, returning raw bytes"}},
        {"AES-128 not whole blocks", CryptMethod::AESV2, std::string(16, 'k'), std::string(40, 'r'), false,
         {"AES-128 stream decryption failed for 12 3 R, returning raw bytes"}},
        {"AES-256 with a 16-byte file key", CryptMethod::AESV3, std::string(16, 'k'), std::string(48, 'r'), false,
         {"AES-256 stream decryption failed for 12 3 R, returning raw bytes"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Strings use another method, to show that streams follow their own.
        auto h = make_handler(CryptMethod::None, c.method, c.file_key, 128);
        std::string out = decrypt_stream_data(h.handler, c.raw, 12, 3);
        // The size holds for each row because identity copies, RC4 keeps the length and a failure
        // returns its input. A successful AES row would not fit in this table, since the vector
        // and padding are removed.
        EXPECT_EQ(out.size(), c.raw.size());
        EXPECT_EQ(out != c.raw, c.changed);
        EXPECT_EQ(warning_messages(*h.sink, PdfWarningKind::EncryptedDocument), c.warnings);
    }
}

}  // namespace object_decryption_test
}  // namespace zarn::pdf
