// The standard security handler: how an encrypted document's strings and
// streams are decrypted, the parsed /Encrypt dictionary, and the handler the
// resolver holds for the life of the document.
#pragma once

#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/error.h"
#include "pdf/src/object/object.h"
#include "core/src/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zarn::pdf {

enum class CryptMethod : std::uint8_t {
    None = 0,   // identity: the data is not encrypted
    V2 = 1,     // RC4 with the object key
    AESV2 = 2,  // AES-128-CBC with the object key
    AESV3 = 3,  // AES-256-CBC with the file key
};

// The parsed /Encrypt dictionary.
struct EncryptRecord {
    std::string owner_entry;      // /O, whole
    std::string user_entry;       // /U, whole
    std::string owner_key_entry;  // /OE (V 5 only, else empty)
    std::string user_key_entry;   // /UE (V 5 only, else empty)
    std::string perms;            // /Perms (V 5 only, else empty)
    std::int64_t version = 0;     // /V
    std::int64_t revision = 0;    // /R
    std::uint64_t key_length = 0; // in bits
    std::int32_t permissions = 0; // /P, low 32 bits
    bool encrypt_metadata = true;
    CryptMethod stream_method = CryptMethod::None;
    CryptMethod string_method = CryptMethod::None;
};

// Made once when an encrypted document is opened and never changed; shared
// read-only by the resolver.
struct SecurityHandler {
    std::string file_key;  // 5..16 bytes (revisions 2-4) or 32 bytes (5-6)
    EncryptRecord record;
    std::shared_ptr<PdfDiagnosticsSink> diagnostics;
    std::optional<ObjRef> encrypt_ref;  // present when /Encrypt was indirect
};

// Reads /Encrypt, checks that the standard handler can open it, finds the
// file key by trying the empty, user and owner passwords, and returns the
// handler. Errors are of the Encryption variant, without context.
core::Result<SecurityHandler, PdfError> setup_security_handler(const PdfDictionary& encrypt,
                                                               const std::string& first_id,
                                                               const std::optional<std::string>& password,
                                                               std::optional<ObjRef> encrypt_ref,
                                                               std::shared_ptr<PdfDiagnosticsSink> diagnostics);

// Returns the object with every string (also inside arrays, dictionaries and
// stream dictionaries) decrypted. Leaves the /Encrypt dictionary itself
// untouched. Never fails.
PdfObject decrypt_object_strings(const SecurityHandler& handler, PdfObject object, std::uint32_t num,
                                 std::uint16_t gen);

// Decrypts raw stream bytes of object (num, gen). Never fails.
std::string decrypt_stream_data(const SecurityHandler& handler, std::string_view raw, std::uint32_t num,
                                std::uint16_t gen);

}  // namespace zarn::pdf
