/*
 * Runs AES through the function table that libcrypto() hands out. The public functions check key,
 * vector and data sizes and pick a cipher, then all of them go through run_cipher, which works on
 * whole blocks with the library's padding turned off. Padding is removed by hand, and only in the
 * two functions that read the vector from the front of the data. A missing library, a bad size and
 * a failed library call all give the same nullopt.
 */
#include "pdf/src/crypt/aes.h"

#include "pdf/src/crypt/libcrypto.h"

#include <climits>
#include <memory>

namespace zarn::pdf {
namespace {

struct CipherContextDeleter {
    // unique_ptr calls this only for a non-null context, which can only have come from a loaded
    // library, so the table is present.
    void operator()(EVP_CIPHER_CTX* context) const { libcrypto()->cipher_ctx_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

enum class Direction { Encrypt, Decrypt };

// Null stands for both an unloaded library and an unsupported key size; run_cipher turns it into
// nullopt.
const EVP_CIPHER* cbc_cipher(std::size_t key_size) {
    const LibCrypto* crypto = libcrypto();
    if (crypto == nullptr)
        return nullptr;
    if (key_size == 16)
        return crypto->aes_128_cbc();
    if (key_size == 32)
        return crypto->aes_256_cbc();
    return nullptr;
}

const unsigned char* as_uchar(std::string_view bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

// Runs `cipher` without padding over whole blocks. `iv` may be empty for ECB.
std::optional<std::string> run_cipher(const EVP_CIPHER* cipher, Direction direction, std::string_view key,
                                      std::string_view iv, std::string_view data) {
    // The library takes lengths as int, so larger data is refused before the cast below could cut
    // its size.
    if (cipher == nullptr || data.size() % aes_block_size != 0 || data.size() > std::size_t(INT_MAX))
        return std::nullopt;
    // A cipher comes from a loaded library, so libcrypto() is set here.
    const LibCrypto& crypto = *libcrypto();
    CipherContext context(crypto.cipher_ctx_new());
    if (!context)
        return std::nullopt;
    int encrypt = direction == Direction::Encrypt ? 1 : 0;
    // Key and vector go in as bare pointers without lengths, so callers must already have matched
    // the key size to the cipher.
    if (crypto.cipher_init(context.get(), cipher, nullptr, as_uchar(key), iv.empty() ? nullptr : as_uchar(iv),
                          encrypt) != 1)
        return std::nullopt;
    // Padding is on by default: encryption would then write an extra block past the end of `out`,
    // and decryption would reject data whose ending is not valid padding.
    crypto.cipher_ctx_set_padding(context.get(), 0);
    std::string out(data.size(), '\0');
    auto* out_bytes = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    if (crypto.cipher_update(context.get(), out_bytes, &written, as_uchar(data), int(data.size())) != 1)
        return std::nullopt;
    int final_written = 0;
    if (crypto.cipher_final(context.get(), out_bytes + written, &final_written) != 1)
        return std::nullopt;
    out.resize(std::size_t(written) + std::size_t(final_written));
    return out;
}

std::optional<std::string> cbc_decrypt_with_iv(std::string_view key, std::size_t key_size, std::string_view data) {
    // Two blocks are the least: the vector and one block of ciphertext. That also guarantees that
    // the plaintext below is not empty when its last byte is read.
    if (key.size() != key_size || data.size() < 2 * aes_block_size || data.size() % aes_block_size != 0)
        return std::nullopt;
    auto plain = run_cipher(cbc_cipher(key_size), Direction::Decrypt, key, data.substr(0, aes_block_size),
                            data.substr(aes_block_size));
    if (!plain)
        return std::nullopt;
    auto pad = std::uint8_t(plain->back());
    if (pad < 1 || pad > aes_block_size)
        return plain;
    // A last byte of 4 makes this check the last four bytes; if all are 4, a 16-byte result
    // shrinks to 12. A full block of 16s leaves an empty string. The count is at most 16, so the
    // start index cannot fall below zero.
    for (std::size_t i = plain->size() - pad; i < plain->size(); ++i) {
        if (std::uint8_t((*plain)[i]) != pad)
            return plain;
    }
    plain->erase(plain->size() - pad);
    return plain;
}

}  // namespace

std::optional<std::string> aes128_cbc_decrypt(std::string_view key, std::string_view data) {
    return cbc_decrypt_with_iv(key, 16, data);
}

std::optional<std::string> aes256_cbc_decrypt(std::string_view key, std::string_view data) {
    return cbc_decrypt_with_iv(key, 32, data);
}

std::optional<std::string> aes256_decrypt_block(std::string_view key, std::string_view block) {
    if (key.size() != 32 || block.size() != aes_block_size)
        return std::nullopt;
    const LibCrypto* crypto = libcrypto();
    if (crypto == nullptr)
        return std::nullopt;
    // The empty vector reaches the library as a null pointer, as ECB uses none.
    return run_cipher(crypto->aes_256_ecb(), Direction::Decrypt, key, {}, block);
}

std::optional<std::string> aes_cbc_encrypt_unpadded(std::string_view key, std::string_view iv,
                                                    std::string_view data) {
    // Checked here because run_cipher looks only at whether the vector is empty, not at its
    // length.
    if (iv.size() != aes_block_size)
        return std::nullopt;
    return run_cipher(cbc_cipher(key.size()), Direction::Encrypt, key, iv, data);
}

std::optional<std::string> aes_cbc_decrypt_unpadded(std::string_view key, std::string_view iv,
                                                    std::string_view data) {
    if (iv.size() != aes_block_size)
        return std::nullopt;
    // Bytes at the end that look like padding are kept, so the output is as long as the input.
    return run_cipher(cbc_cipher(key.size()), Direction::Decrypt, key, iv, data);
}

}  // namespace zarn::pdf
