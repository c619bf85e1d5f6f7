/*
 * Loads OpenSSL's crypto library at run time and fills a table of function pointers from it, so
 * the program can start without the library. The first call to libcrypto() does the loading, and
 * its outcome is kept for the life of the process, failure included. A failure writes one message
 * to standard error and gives null, which callers must test for.
 */
#include "pdf/src/crypt/libcrypto.h"

#include <openssl/opensslv.h>

#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace zarn::pdf {
namespace {

// Two steps are needed because # does not expand its argument: the outer macro first turns the
// version macro into its number, so a major version of 3 gives "libcrypto.so.3".
#define ZARN_TEXT_OF(x) #x
#define ZARN_NUMBER_TEXT(x) ZARN_TEXT_OF(x)
// The library of the major version whose headers this was built with.
constexpr const char* library_name = "libcrypto.so." ZARN_NUMBER_TEXT(OPENSSL_VERSION_MAJOR);
#undef ZARN_NUMBER_TEXT
#undef ZARN_TEXT_OF

// The cast takes its type from the field being filled. The lookup checks only the name, so the
// field's declared signature must match the library's function.
template <class Function>
bool bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

void report_failure(const std::string& reason) {
    std::string text = "zarn: encrypted PDFs cannot be decrypted: " + reason + "\n";
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
}

const LibCrypto* load() {
    // Never closed: the functions stay in use until the process ends.
    void* library = ::dlopen(library_name, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // Read before any other dl call can replace the message. It may be null, which must not
        // reach a std::string.
        const char* error = ::dlerror();
        report_failure(std::string(library_name) + " could not be loaded (" + (error ? error : "unknown error") + ")");
        return nullptr;
    }
    // Static, because the pointer returned is used long after this function ends.
    static LibCrypto functions;
    const char* missing = nullptr;
    // After the first name that is not found, the remaining lookups are skipped, so the report
    // names that one. A partly filled table is never handed out.
    auto need = [&](const char* name, auto& function) {
        if (!missing && !bind(library, name, function))
            missing = name;
    };
    need("EVP_CIPHER_CTX_new", functions.cipher_ctx_new);
    need("EVP_CIPHER_CTX_free", functions.cipher_ctx_free);
    need("EVP_CIPHER_CTX_set_padding", functions.cipher_ctx_set_padding);
    need("EVP_CipherInit_ex", functions.cipher_init);
    need("EVP_CipherUpdate", functions.cipher_update);
    need("EVP_CipherFinal_ex", functions.cipher_final);
    need("EVP_aes_128_cbc", functions.aes_128_cbc);
    need("EVP_aes_256_cbc", functions.aes_256_cbc);
    need("EVP_aes_256_ecb", functions.aes_256_ecb);
    need("EVP_Digest", functions.digest);
    need("EVP_MD_get_size", functions.md_get_size);
    need("EVP_sha256", functions.sha256);
    need("EVP_sha384", functions.sha384);
    need("EVP_sha512", functions.sha512);
    if (missing) {
        report_failure(std::string(library_name) + " lacks " + missing);
        return nullptr;
    }
    return &functions;
}

}  // namespace

const char* libcrypto_name() { return library_name; }

const LibCrypto* libcrypto() {
    // A function-local static: loaded once, also when threads ask together.
    static const LibCrypto* const loaded = load();
    return loaded;
}

}  // namespace zarn::pdf
