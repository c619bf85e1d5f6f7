/*
 * Checks the MD5 code in two ways: whole inputs against known digests, then one input fed in
 * pieces against the digest of a single call. The piecewise test takes its expected value from md5
 * itself, so it proves only that splitting changes nothing; the table of digests is what proves
 * the result right. Each piecewise run goes through a fresh state, then the updates in order, then
 * one finalize.
 */
#include "pdf/src/crypt/md5.h"

#include "pdf/tests/support/hex.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::pdf {
namespace md5_test {

using testing::to_hex;

TEST(Md5, PublishedVectors) {
    struct Case {
        std::string input;
        std::string_view digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Lengths around the padding boundary: the length field fits in the
        // last block (55), needs a block of its own (56), and whole blocks.
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(119, 'a'), "8a7bd0732ed6a28ce75f6dabc90e1613"},
        {std::string(120, 'a'), "5f61c0ccad4cac44c75ff505e1f1e537"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.size());
        EXPECT_EQ(to_hex(digest_bytes(md5(c.input))), c.digest);
    }
}

TEST(Md5, PiecewiseUpdatesMatchOneUpdate) {
    const std::string input = std::string(100, 'x') + "tail of the message" + std::string(70, 'y');
    const std::string expected = to_hex(digest_bytes(md5(input)));
    // The input is 189 bytes (100 + 19 + 70), so these sizes end updates just before, on and after
    // a 64-byte block edge. With 65 the updates carry 65, 65 and 59 bytes, which leaves a partly
    // filled block between calls.
    for (std::size_t piece : {1u, 7u, 55u, 56u, 63u, 64u, 65u, 128u}) {
        SCOPED_TRACE(piece);
        Md5State state;
        for (std::size_t at = 0; at < input.size(); at += piece)
            md5_update(state, std::string_view(input).substr(at, piece));
        EXPECT_EQ(to_hex(digest_bytes(md5_finalize(state))), expected);
    }
}

}  // namespace md5_test
}  // namespace zarn::pdf
