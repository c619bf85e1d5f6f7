/*
 * Checks RC4 against known triples of key, plaintext and ciphertext, with the ciphertext written
 * as hex so that a mismatch can be read. RC4 XORs the data with a key stream, so the same call
 * encrypts and decrypts, and zero plaintext shows the stream itself.
 */
#include "pdf/src/crypt/rc4.h"

#include "pdf/tests/support/hex.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::pdf {
namespace rc4_test {

using testing::to_hex;
using testing::unhex;

TEST(Rc4, PublishedVectors) {
    struct Case {
        std::string key;
        std::string plain;
        std::string_view cipher;
    };
    const Case cases[] = {
        {"Key", "Plaintext", "bbf316e8d940af0ad3"},
        {"Wiki", "pedia", "1021bf0420"},
        {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
        // Key streams (zero plaintext) of a 40-bit and a 128-bit key.
        {unhex("0102030405"), std::string(32, '\0'),
         "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919"},
        {unhex("0102030405060708090a0b0c0d0e0f10"), std::string(16, '\0'), "9ac7cc9a609d1ef7b2932899cde41b97"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(to_hex(rc4_apply(c.key, c.plain)), c.cipher);
        // The same operation decrypts.
        EXPECT_EQ(rc4_apply(c.key, unhex(c.cipher)), c.plain);
    }
}

TEST(Rc4, KeyStreamFarIntoTheData) {
    // 272 is 256 + 16: the two windows below lie on either side of offset 256, where RC4's 8-bit
    // counter begins its second pass over the 256-entry state.
    std::string stream = rc4_apply(unhex("0102030405"), std::string(272, '\0'));
    EXPECT_EQ(to_hex(stream.substr(240, 16)), "28cb1132c96ce286421dcaadb8b69eae");
    EXPECT_EQ(to_hex(stream.substr(256, 16)), "1cfcf62b03eddb641d77dfcf7f8d8c93");
}

// An empty key is not an error: the data must come back as it went in.
TEST(Rc4, EmptyKeyOrDataPassThrough) {
    EXPECT_EQ(rc4_apply("", "unchanged"), "unchanged");
    EXPECT_EQ(rc4_apply("Key", ""), "");
    std::string data = "in place";
    rc4_apply_in_place("", data);
    EXPECT_EQ(data, "in place");
}

}  // namespace rc4_test
}  // namespace zarn::pdf
