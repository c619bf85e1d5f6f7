// libcrypto's cipher and digest functions, loaded when the first encrypted
// document needs them rather than by the dynamic loader at every start: the
// library and the thousands of symbols it binds cost more than the whole run
// of a small unencrypted document. Only aes.cpp and sha2.cpp use it.
#pragma once

#include <openssl/evp.h>

namespace zarn::pdf {

struct LibCrypto {
    decltype(&EVP_CIPHER_CTX_new) cipher_ctx_new = nullptr;
    decltype(&EVP_CIPHER_CTX_free) cipher_ctx_free = nullptr;
    decltype(&EVP_CIPHER_CTX_set_padding) cipher_ctx_set_padding = nullptr;
    decltype(&EVP_CipherInit_ex) cipher_init = nullptr;
    decltype(&EVP_CipherUpdate) cipher_update = nullptr;
    decltype(&EVP_CipherFinal_ex) cipher_final = nullptr;
    decltype(&EVP_aes_128_cbc) aes_128_cbc = nullptr;
    decltype(&EVP_aes_256_cbc) aes_256_cbc = nullptr;
    decltype(&EVP_aes_256_ecb) aes_256_ecb = nullptr;
    decltype(&EVP_Digest) digest = nullptr;
    decltype(&EVP_MD_get_size) md_get_size = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    decltype(&EVP_sha384) sha384 = nullptr;
    decltype(&EVP_sha512) sha512 = nullptr;
};

// The functions, loaded on the first call; nullptr when the library or one
// of them cannot be loaded, which is said once on standard error with the
// loader's reason. A document that needs AES or SHA-2 then fails to open.
const LibCrypto* libcrypto();

// The file name of the library loaded, for messages.
const char* libcrypto_name();

}  // namespace zarn::pdf
