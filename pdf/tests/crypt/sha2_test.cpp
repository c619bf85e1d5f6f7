/*
 * Compares SHA-256, SHA-384 and SHA-512 digests, as lowercase hex, with the published values for
 * short messages.
 */
#include "pdf/src/crypt/sha2.h"

#include "pdf/tests/support/hex.h"

#include <gtest/gtest.h>

namespace zarn::pdf {
namespace sha2_test {

using testing::to_hex;

TEST(Sha2, PublishedVectors) {
    EXPECT_EQ(to_hex(sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The empty message is a case of its own: the block that gets hashed then consists of padding
    // and the length field alone.
    EXPECT_EQ(to_hex(sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(to_hex(sha384("abc")),
              "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7");
    EXPECT_EQ(to_hex(sha512("abc")),
              "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feeb"
              "bd454d4423643ce80e2a9ac94fa54ca49f");
}

}  // namespace sha2_test
}  // namespace zarn::pdf
