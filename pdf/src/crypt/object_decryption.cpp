/*
 * Turns the encrypted strings and stream bytes of one object into plain ones. Both entry points
 * pick the method from the handler's record, strings and streams separately, and for RC4 and
 * AES-128 derive a key from the file key and the object's number and generation; AES-256 takes the
 * file key directly. Strings are then decrypted by a recursive walk that changes the object in
 * place, while stream data comes back as a new string. Data that AES rejects is returned as
 * stored, with a warning instead of an error.
 */
#include "pdf/src/crypt/object_decryption.h"

#include "core/src/format.h"
#include "pdf/src/crypt/aes.h"
#include "pdf/src/crypt/md5.h"
#include "pdf/src/crypt/rc4.h"
#include "pdf/src/crypt/security_warning.h"
#include "pdf/src/limits.h"

#include <algorithm>
#include <utility>

namespace zarn::pdf {
namespace {

// Declared ahead because it and decrypt_dictionary call each other.
void decrypt_in_place(PdfObject& object, std::string_view key, DecryptionMode mode, PdfDiagnosticsSink& sink,
                      std::uint32_t depth);

void decrypt_dictionary(PdfDictionary& dict, std::string_view key, DecryptionMode mode, PdfDiagnosticsSink& sink,
                        std::uint32_t depth) {
    // The dictionary stands at depth and its values at depth + 1; for a stream this makes the
    // stream and its dictionary one level.
    for (auto& entry : dict.entries)
        decrypt_in_place(entry.value, key, mode, sink, depth + 1);
}

void decrypt_string(PdfString& string, std::string_view key, DecryptionMode mode, PdfDiagnosticsSink& sink) {
    switch (mode) {
    case DecryptionMode::Rc4: rc4_apply_in_place(key, string.bytes); return;
    case DecryptionMode::Aes128:
    case DecryptionMode::Aes256: {
        bool aes128 = mode == DecryptionMode::Aes128;
        auto plain = aes128 ? aes128_cbc_decrypt(key, string.bytes) : aes256_cbc_decrypt(key, string.bytes);
        if (plain) {
            string.bytes = std::move(*plain);
            return;
        }
        // The bytes are still the stored ones here, since they are replaced only after a
        // successful decryption; the walk goes on with the next string.
        send_security_record(sink, core::WarningLevel::Warning,
                             core::format("AES-{} string decryption failed ({} bytes), preserving raw bytes",
                                          aes128 ? 128 : 256, string.bytes.size()));
        return;
    }
    }
}

void decrypt_in_place(PdfObject& object, std::string_view key, DecryptionMode mode, PdfDiagnosticsSink& sink,
                      std::uint32_t depth) {
    // Bounds the recursion, so that a deeply nested object cannot exhaust the call stack.
    if (depth >= limits::max_decryption_depth)
        return;
    if (auto* string = std::get_if<PdfString>(&object.value)) {
        decrypt_string(*string, key, mode, sink);
    } else if (auto* array = std::get_if<PdfArray>(&object.value)) {
        for (auto& item : array->items)
            decrypt_in_place(item, key, mode, sink, depth + 1);
    } else if (auto* dict = std::get_if<PdfDictionary>(&object.value)) {
        decrypt_dictionary(*dict, key, mode, sink, depth);
    } else if (auto* stream = std::get_if<PdfStream>(&object.value)) {
        // Strings of a stream's dictionary are encrypted like any other
        // string of the object.
        decrypt_dictionary(stream->dict, key, mode, sink, depth);
    }
    // Null, booleans, numbers, names and references hold no string.
}

}  // namespace

ObjectKey object_key(const SecurityHandler& handler, CryptMethod method, std::uint32_t num, std::uint16_t gen) {
    Md5State state;
    md5_update(state, handler.file_key);
    // Object 300 (0x12C) of generation 0 gives 2C 01 00 00 00. Bits of the number above the low 24
    // do not reach the key.
    const char suffix[5] = {char(num & 0xFF), char((num >> 8) & 0xFF), char((num >> 16) & 0xFF), char(gen & 0xFF),
                            char((gen >> 8) & 0xFF)};
    md5_update(state, std::string_view(suffix, 5));
    if (method == CryptMethod::AESV2)
        md5_update(state, "sAlT");
    Md5Digest digest = md5_finalize(state);
    ObjectKey key;
    // A 40-bit RC4 file key gives 40 / 8 + 5 = 10 bytes; a 128-bit one would give 21 and is cut to
    // the 16 that the digest holds.
    key.size = method == CryptMethod::AESV2
                   ? 16
                   : std::size_t(std::min<std::uint64_t>(handler.record.key_length / 8 + 5, 16));
    std::copy_n(digest.begin(), key.size, key.bytes.begin());
    return key;
}

PdfObject decrypt_strings(PdfObject object, std::string_view key, DecryptionMode mode, PdfDiagnosticsSink& sink,
                          std::uint32_t depth) {
    decrypt_in_place(object, key, mode, sink, depth);
    return object;
}

PdfObject decrypt_object_strings(const SecurityHandler& handler, PdfObject object, std::uint32_t num,
                                 std::uint16_t gen) {
    // The strings of the encryption dictionary itself are stored unencrypted, so decrypting them
    // would garble /O, /U and the rest.
    if (handler.encrypt_ref && *handler.encrypt_ref == ObjRef{num, gen})
        return object;
    PdfDiagnosticsSink& sink = handler.diagnostics ? *handler.diagnostics : *null_pdf_diagnostics();
    switch (handler.record.string_method) {
    case CryptMethod::None: return object;
    case CryptMethod::V2: {
        // The key stays in a local variable because view() points into its bytes, which must last
        // until the walk is done.
        ObjectKey key = object_key(handler, CryptMethod::V2, num, gen);
        return decrypt_strings(std::move(object), key.view(), DecryptionMode::Rc4, sink, 0);
    }
    case CryptMethod::AESV2: {
        ObjectKey key = object_key(handler, CryptMethod::AESV2, num, gen);
        return decrypt_strings(std::move(object), key.view(), DecryptionMode::Aes128, sink, 0);
    }
    case CryptMethod::AESV3:
        return decrypt_strings(std::move(object), handler.file_key, DecryptionMode::Aes256, sink, 0);
    }
    return object;
}

std::string decrypt_stream_data(const SecurityHandler& handler, std::string_view raw, std::uint32_t num,
                                std::uint16_t gen) {
    PdfDiagnosticsSink& sink = handler.diagnostics ? *handler.diagnostics : *null_pdf_diagnostics();
    switch (handler.record.stream_method) {
    case CryptMethod::None: return std::string(raw);
    // RC4 has no failure path: whatever the input, the output has the same length.
    case CryptMethod::V2: {
        ObjectKey key = object_key(handler, CryptMethod::V2, num, gen);
        return rc4_apply(key.view(), raw);
    }
    case CryptMethod::AESV2: {
        ObjectKey key = object_key(handler, CryptMethod::AESV2, num, gen);
        if (auto plain = aes128_cbc_decrypt(key.view(), raw))
            return std::move(*plain);
        send_security_record(
            sink, core::WarningLevel::Warning,
            core::format("AES-128 stream decryption failed for {} {} R, returning raw bytes", num, gen));
        return std::string(raw);
    }
    case CryptMethod::AESV3: {
        // The number and generation serve only the warning here, as AES-256 uses one key for the
        // whole document.
        if (auto plain = aes256_cbc_decrypt(handler.file_key, raw))
            return std::move(*plain);
        send_security_record(
            sink, core::WarningLevel::Warning,
            core::format("AES-256 stream decryption failed for {} {} R, returning raw bytes", num, gen));
        return std::string(raw);
    }
    }
    return std::string(raw);
}

}  // namespace zarn::pdf
