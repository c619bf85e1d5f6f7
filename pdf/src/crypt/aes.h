// AES-CBC around libcrypto's block cipher: the decryption of AESV2 and AESV3
// strings and streams (initialisation vector first, padding dropped when it
// is well formed), the single block of /Perms, and the unpadded CBC runs that
// the revision 5 and 6 key derivation needs. No other file but the loader
// (libcrypto.*) sees libcrypto's cipher interface.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zarn::pdf {

inline constexpr std::size_t aes_block_size = 16;

// Decrypts `data` laid out as a 16-byte initialisation vector followed by the
// ciphertext. Fails (nullopt) when the key is not 16 bytes (AES-128) or 32
// bytes (AES-256), when the data is shorter than 32 bytes or not a multiple
// of 16. A trailing run of c bytes of value c (1 to 16) is dropped; any other
// ending is kept whole, since bad padding is not worth losing the text for.
std::optional<std::string> aes128_cbc_decrypt(std::string_view key, std::string_view data);
std::optional<std::string> aes256_cbc_decrypt(std::string_view key, std::string_view data);

// One AES-256 block decrypted on its own (ECB). Fails when the key is not 32
// bytes or the block not 16.
std::optional<std::string> aes256_decrypt_block(std::string_view key, std::string_view block);

// CBC over whole blocks with no padding, for a 16- or 32-byte key and a
// 16-byte initialisation vector. Fail on any other key or vector size and
// when the data is not a multiple of 16 bytes.
std::optional<std::string> aes_cbc_encrypt_unpadded(std::string_view key, std::string_view iv,
                                                    std::string_view data);
std::optional<std::string> aes_cbc_decrypt_unpadded(std::string_view key, std::string_view iv,
                                                    std::string_view data);

}  // namespace zarn::pdf
