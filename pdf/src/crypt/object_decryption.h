// Decryption of the strings and streams of an encrypted document: the
// per-object keys and the walk that rebuilds an object with its strings
// decrypted. The entry points decrypt_object_strings and decrypt_stream_data
// are declared with the handler; this header holds their parts.
#pragma once

#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/object.h"
#include "pdf/src/crypt/security_handler.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace zarn::pdf {

// How one string or stream is decrypted.
enum class DecryptionMode : std::uint8_t {
    Rc4,     // with the object key
    Aes128,  // with the salted object key
    Aes256,  // with the file key itself
};

// A key of at most 16 bytes, kept without a heap allocation.
struct ObjectKey {
    std::array<char, 16> bytes{};
    std::size_t size = 0;
    std::string_view view() const { return {bytes.data(), size}; }
};

// The key of object (num, gen): MD5 over the file key, the low three bytes of
// the number and the low two of the generation (least significant first),
// and "sAlT" for AESV2. RC4 keeps the first min(key_length / 8 + 5, 16)
// bytes, AESV2 all 16. Not used for AESV3, whose key is the file key.
ObjectKey object_key(const SecurityHandler& handler, CryptMethod method, std::uint32_t num, std::uint16_t gen);

// The object with every string decrypted under `key` and `mode`, descending
// into arrays, dictionaries and stream dictionaries (keys untouched) down to
// depth 255; deeper objects come back as they are. A string that AES cannot
// decrypt keeps its stored bytes, with a warning to `sink`.
PdfObject decrypt_strings(PdfObject object, std::string_view key, DecryptionMode mode, PdfDiagnosticsSink& sink,
                          std::uint32_t depth);

}  // namespace zarn::pdf
