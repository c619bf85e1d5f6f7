#include "pdf/src/crypt/sha2.h"

#include <openssl/evp.h>

namespace zarn::pdf {
namespace {

std::string digest(const EVP_MD* algorithm, std::string_view bytes) {
    std::string out(std::size_t(EVP_MD_get_size(algorithm)), '\0');
    unsigned int written = 0;
    // One-shot digests of in-memory bytes fail only when libcrypto cannot
    // allocate; an empty result then makes every comparison fail, which the
    // callers treat as a password that does not fit.
    if (EVP_Digest(bytes.data(), bytes.size(), reinterpret_cast<unsigned char*>(out.data()), &written, algorithm,
                   nullptr) != 1)
        return {};
    out.resize(written);
    return out;
}

}  // namespace

std::string sha256(std::string_view bytes) {
    return digest(EVP_sha256(), bytes);
}

std::string sha384(std::string_view bytes) {
    return digest(EVP_sha384(), bytes);
}

std::string sha512(std::string_view bytes) {
    return digest(EVP_sha512(), bytes);
}

}  // namespace zarn::pdf
