#include "pdf/src/crypt/sha2.h"

#include "pdf/src/crypt/libcrypto.h"

namespace zarn::pdf {
namespace {

using Algorithm = const EVP_MD* (*LibCrypto::*)();

std::string digest(Algorithm which, std::string_view bytes) {
    const LibCrypto* crypto = libcrypto();
    if (crypto == nullptr)
        return {};
    const EVP_MD* algorithm = (crypto->*which)();
    std::string out(std::size_t(crypto->md_get_size(algorithm)), '\0');
    unsigned int written = 0;
    // One-shot digests of in-memory bytes fail only when libcrypto cannot
    // allocate; an empty result then makes every comparison fail, which the
    // callers treat as a password that does not fit.
    if (crypto->digest(bytes.data(), bytes.size(), reinterpret_cast<unsigned char*>(out.data()), &written, algorithm,
                   nullptr) != 1)
        return {};
    out.resize(written);
    return out;
}

}  // namespace

std::string sha256(std::string_view bytes) {
    return digest(&LibCrypto::sha256, bytes);
}

std::string sha384(std::string_view bytes) {
    return digest(&LibCrypto::sha384, bytes);
}

std::string sha512(std::string_view bytes) {
    return digest(&LibCrypto::sha512, bytes);
}

}  // namespace zarn::pdf
