/*
 * Checks AES decryption in CBC mode and of single blocks, together with the unpadded CBC
 * encryption that serves as its counterpart. Known vectors fix the cipher itself; after that the
 * tests encrypt plaintexts of their own to control the exact bytes the padding check will see. Two
 * calling forms appear: the unpadded functions take the initialization vector as an argument and
 * leave padding alone, while the others expect it as the first 16 bytes of the data and drop
 * well-formed padding.
 */
#include "pdf/src/crypt/aes.h"

#include "pdf/tests/support/hex.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zarn::pdf {
namespace aes_test {

using testing::to_hex;
using testing::unhex;

const std::string iv = unhex("000102030405060708090a0b0c0d0e0f");
// Four blocks of 16 bytes. The last byte, 0x10, is a possible padding length of 16, but the bytes
// before it are not all 0x10.
const std::string plain_blocks = unhex(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");

struct CbcVector {
    std::string_view name;
    std::string key;
    std::string cipher;
};

// CBC vectors for AES-128 and AES-256 with the same plaintext and vector.
const CbcVector cbc_vectors[] = {
    {"AES-128", unhex("2b7e151628aed2a6abf7158809cf4f3c"),
     unhex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
           "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7")},
    {"AES-256", unhex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4"),
     unhex("f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
           "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b")},
};

// Picks the function by key length, and anything but 16 bytes goes to AES-256. The size test
// therefore calls the two functions directly, since a wrong key length could not choose its target
// here.
std::optional<std::string> cbc_decrypt(std::string_view key, std::string_view data) {
    return key.size() == 16 ? aes128_cbc_decrypt(key, data) : aes256_cbc_decrypt(key, data);
}

TEST(AesCbc, PublishedVectors) {
    for (const auto& v : cbc_vectors) {
        SCOPED_TRACE(v.name);
        auto encrypted = aes_cbc_encrypt_unpadded(v.key, iv, plain_blocks);
        ASSERT_TRUE(encrypted);
        EXPECT_EQ(to_hex(*encrypted), to_hex(v.cipher));
        auto decrypted = aes_cbc_decrypt_unpadded(v.key, iv, v.cipher);
        ASSERT_TRUE(decrypted);
        EXPECT_EQ(to_hex(*decrypted), to_hex(plain_blocks));
        // With the vector in front. The plaintext ends in 0x10 without being
        // a padding block, so nothing is dropped.
        auto with_iv = cbc_decrypt(v.key, iv + v.cipher);
        ASSERT_TRUE(with_iv);
        EXPECT_EQ(to_hex(*with_iv), to_hex(plain_blocks));
    }
}

// Decrypts one block with neither vector nor padding. The key has to be 32 bytes and the block 16,
// so a 16-byte key or a 15-byte block gives no result.
TEST(AesBlock, PublishedVector) {
    auto block = aes256_decrypt_block(unhex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"),
                                      unhex("8ea2b7ca516745bfeafc49904b496089"));
    ASSERT_TRUE(block);
    EXPECT_EQ(to_hex(*block), "00112233445566778899aabbccddeeff");
    EXPECT_FALSE(aes256_decrypt_block(std::string(16, 'k'), std::string(16, 'b')));
    EXPECT_FALSE(aes256_decrypt_block(std::string(32, 'k'), std::string(15, 'b')));
}

// Padding of n bytes counts only if n is 1 to 16 and the last n bytes all equal n; otherwise the
// data is returned whole. The text has 13 characters, so three bytes of 3 fill its block and are
// dropped. With "x" and two bytes of 3 the run is one short, and all 16 bytes stay. A block of
// nothing but padding gives an empty string, which is still a result and not a failure.
TEST(AesCbc, PaddingIsDroppedOnlyWhenWellFormed) {
    struct Case {
        std::string_view name;
        std::string plain;     // whole blocks, as encrypted
        std::string expected;  // after decryption
    };
    const std::string text = "thirteen byte";
    const Case cases[] = {
        {"three bytes of 3", text + "\x03\x03\x03", text},
        {"one byte of 1", std::string(15, 'x') + "\x01", std::string(15, 'x')},
        {"a full padding block", std::string(16, '\x10'), ""},
        {"text then a full padding block", std::string(16, 'y') + std::string(16, '\x10'), std::string(16, 'y')},
        {"last byte 0x11 is no padding", std::string(15, 'x') + "\x11", std::string(15, 'x') + "\x11"},
        {"last byte 0 is no padding", std::string(15, 'x') + '\0', std::string(15, 'x') + '\0'},
        {"run shorter than its value", text + "x\x03\x03", text + "x\x03\x03"},
    };
    for (const auto& v : cbc_vectors) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(v.name) + ": " + std::string(c.name));
            auto encrypted = aes_cbc_encrypt_unpadded(v.key, iv, c.plain);
            ASSERT_TRUE(encrypted);
            auto decrypted = cbc_decrypt(v.key, iv + *encrypted);
            ASSERT_TRUE(decrypted);
            EXPECT_EQ(to_hex(*decrypted), to_hex(c.expected));
        }
    }
}

// Data sizes include the 16-byte vector, so 32 means one real block and leaves the key as the only
// fault in those cases. A vector with nothing after it is refused as well.
TEST(AesCbc, RejectsBadSizes) {
    const std::string key16(16, 'k');
    const std::string key32(32, 'k');
    struct Case {
        std::string_view name;
        bool aes128;
        std::string key;
        std::size_t data_size;
    };
    const Case cases[] = {
        {"empty data", true, key16, 0},
        {"vector only", true, key16, 16},
        {"not whole blocks", true, key16, 33},
        {"short key", true, std::string(15, 'k'), 32},
        {"256-bit key for AES-128", true, key32, 32},
        {"128-bit key for AES-256", false, key16, 32},
        {"not whole blocks, AES-256", false, key32, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string data(c.data_size, 'd');
        EXPECT_FALSE(c.aes128 ? aes128_cbc_decrypt(c.key, data) : aes256_cbc_decrypt(c.key, data));
    }
    // The unpadded functions check their sizes too: a 15-byte vector, a 24-byte key and 17 bytes
    // of data are each refused.
    EXPECT_FALSE(aes_cbc_encrypt_unpadded(key16, std::string(15, 'v'), std::string(16, 'd')));
    EXPECT_FALSE(aes_cbc_encrypt_unpadded(std::string(24, 'k'), iv, std::string(16, 'd')));
    EXPECT_FALSE(aes_cbc_decrypt_unpadded(key32, iv, std::string(17, 'd')));
}

}  // namespace aes_test
}  // namespace zarn::pdf
