/*
 * Checks the encryption dictionary, gathers its values into one record, finds a password that fits
 * and returns the handler that decrypts the document. The order matters: V and R are validated
 * first because the key length, the crypt methods and the minimum entry lengths depend on V, and
 * the password checks run only on a complete record. libcrypto is looked for just before those
 * checks, and only when a method needs it. A missing or short required entry ends the setup with
 * an error, whereas a missing /Length or a failed /Perms check only warns.
 */
#include "pdf/src/crypt/security_handler.h"

#include "core/src/format.h"
#include "core/src/unicode.h"
#include "pdf/src/crypt/crypt_filter.h"
#include "pdf/src/crypt/libcrypto.h"
#include "pdf/src/crypt/password.h"
#include "pdf/src/crypt/perms.h"
#include "pdf/src/crypt/security_warning.h"

#include <utility>
#include <variant>

namespace zarn::pdf {
namespace {

PdfError encryption_error(PdfEncryptionErrorKind kind) {
    return PdfError::encryption(std::move(kind));
}

PdfError missing(std::string name) {
    return encryption_error({MissingField{std::move(name)}});
}

PdfError invalid(std::string text) {
    return encryption_error({InvalidField{std::move(text)}});
}

// Null both for an absent entry and for one of another type, so callers treat the two alike: a /V
// that is a string counts as no /V. The pointer leads into the dictionary and lasts no longer than
// it does.
template <class T>
const T* entry_as(const PdfDictionary& dict, std::string_view key) {
    const PdfObject* entry = dict.find(key);
    return entry ? std::get_if<T>(&entry->value) : nullptr;
}

// Whether the message for a too short string names the minimum before the
// length, or the length alone.
enum class ShortText { MinimumAndLength, LengthOnly };

// A string entry that must be present and at least `minimum` bytes long.
core::Result<std::string, PdfError> required_string(const PdfDictionary& dict, std::string_view key,
                                                    std::size_t minimum, std::string_view too_short,
                                                    ShortText form) {
    const auto* value = entry_as<PdfString>(dict, key);
    if (value == nullptr)
        return missing(std::string(key));
    std::size_t length = value->bytes.size();
    // The form must suit the placeholders in too_short: MinimumAndLength fills two, LengthOnly
    // one. Longer strings pass and are kept whole.
    if (length < minimum) {
        return invalid(form == ShortText::MinimumAndLength ? core::format(too_short, minimum, length)
                                                           : core::format(too_short, length));
    }
    return value->bytes;
}

// The key length in bits that V implies; /Length counts for V 2 only.
core::Result<std::uint64_t, PdfError> key_length_bits(const PdfDictionary& encrypt, std::int64_t version,
                                                      PdfDiagnosticsSink& sink) {
    switch (version) {
    case 1: return std::uint64_t(40);
    case 4: return std::uint64_t(128);
    case 5: return std::uint64_t(256);
    }
    // V 2 alone gets here, as setup_security_handler has turned away the other versions without a
    // case.
    const auto* length = entry_as<PdfInteger>(encrypt, "Length");
    if (length == nullptr) {
        send_security_record(sink, core::WarningLevel::Warning, "/Encrypt has V=2 but no /Length, defaulting to 128");
        return std::uint64_t(128);
    }
    // Only whole bytes within the range count: 40 and 48 pass, 44 and 136 do not.
    if (length->value < 40 || length->value > 128 || length->value % 8 != 0)
        return invalid("/Length must be 40-128 and a multiple of 8");
    return std::uint64_t(length->value);
}

// The file key of the first password that fits, with the label of how it
// fitted; nothing when none does.
struct Opened {
    std::string file_key;
    // Points at a string literal, so it stays valid after the key has been moved out.
    std::string_view label;
};

std::optional<Opened> try_passwords(const EncryptRecord& record, std::string_view first_id,
                                    const std::optional<std::string>& password) {
    // V selects the family of checks; within the newer one R selects the hash.
    bool r56 = record.version == 5;
    auto user = [&](std::string_view candidate) {
        return r56 ? check_user_password_r56(candidate, record) : derive_file_key_r4(candidate, record, first_id);
    };
    auto owner = [&](std::string_view candidate) {
        return r56 ? check_owner_password_r56(candidate, record)
                   : authenticate_password_r4(candidate, record, first_id);
    };
    // A document with an empty user password opens here even when the caller gave a password, and
    // is then labelled as opened with the empty one.
    if (auto key = user({}))
        return Opened{std::move(*key), "empty password"};
    if (!password)
        return std::nullopt;
    if (auto key = user(*password))
        return Opened{std::move(*key), "user password"};
    // Tried after the user check, so a password that serves as both is labelled as the user
    // password.
    if (auto key = owner(*password))
        return Opened{std::move(*key), "owner password"};
    return std::nullopt;
}

}  // namespace

core::Result<SecurityHandler, PdfError> setup_security_handler(const PdfDictionary& encrypt,
                                                               const std::string& first_id,
                                                               const std::optional<std::string>& password,
                                                               std::optional<ObjRef> encrypt_ref,
                                                               std::shared_ptr<PdfDiagnosticsSink> diagnostics) {
    // The reference below and check_perms dereference the pointer without a test of their own.
    if (!diagnostics)
        diagnostics = null_pdf_diagnostics();
    PdfDiagnosticsSink& sink = *diagnostics;

    const auto* filter = entry_as<PdfName>(encrypt, "Filter");
    if (filter == nullptr)
        return missing("Filter");
    if (filter->bytes != "Standard")
        return encryption_error({UnsupportedFilter{core::to_valid_utf8(filter->bytes)}});

    EncryptRecord record;
    const auto* version = entry_as<PdfInteger>(encrypt, "V");
    // A missing /V becomes 0 and is refused below as unsupported, but a missing /R is reported
    // before that, as a missing field.
    record.version = version ? version->value : 0;
    const auto* revision = entry_as<PdfInteger>(encrypt, "R");
    if (revision == nullptr)
        return missing("R");
    record.revision = revision->value;
    bool known_version = record.version == 1 || record.version == 2 || record.version == 4 || record.version == 5;
    if (!known_version || record.revision < 2 || record.revision > 6)
        return encryption_error({UnsupportedVersion{record.version, record.revision}});

    ZARN_TRY_ASSIGN(record.key_length, key_length_bits(encrypt, record.version, sink));

    if (record.version == 4 || record.version == 5) {
        CryptMethods methods = resolve_crypt_filters(encrypt, sink);
        record.stream_method = methods.stream;
        record.string_method = methods.string;
    } else {
        // V 1 and V 2 take no crypt filters into account: strings and streams both use RC4 under
        // the object key.
        record.stream_method = CryptMethod::V2;
        record.string_method = CryptMethod::V2;
    }

    bool v5 = record.version == 5;
    ZARN_TRY_ASSIGN(record.owner_entry,
                    required_string(encrypt, "O", v5 ? 48 : 32, "/O must be at least {} bytes, got {}",
                                                     ShortText::MinimumAndLength));
    // Below V 5 only 16 bytes are demanded, since revisions 3 and up compare no more than that;
    // revision 2 needs exactly 32, and derive_file_key_r4 refuses anything else. V 5 needs 48: a
    // 32-byte hash and two 8-byte salts.
    ZARN_TRY_ASSIGN(record.user_entry,
                    required_string(encrypt, "U", v5 ? 48 : 16, "/U must be at least {} bytes, got {}",
                                                    ShortText::MinimumAndLength));
    const auto* permissions = entry_as<PdfInteger>(encrypt, "P");
    if (permissions == nullptr)
        return missing("P");
    // Writers store /P both signed and as its unsigned 32-bit reading; the
    // low 32 bits are the same either way.
    record.permissions = std::int32_t(std::uint32_t(std::uint64_t(permissions->value) & 0xFFFFFFFFu));
    const auto* encrypt_metadata = entry_as<PdfBoolean>(encrypt, "EncryptMetadata");
    // Absent means true. The value goes into the key derivation of revisions 2 to 4, so another
    // default would make a right password fail.
    record.encrypt_metadata = encrypt_metadata ? encrypt_metadata->value : true;

    // Only V 5 wraps the file key in /OE and /UE; for the older versions it is computed from the
    // password.
    if (v5) {
        ZARN_TRY_ASSIGN(record.owner_key_entry, required_string(encrypt, "OE", 32, "/OE must be 32 bytes, got {}",
                                                            ShortText::LengthOnly));
        ZARN_TRY_ASSIGN(record.user_key_entry, required_string(encrypt, "UE", 32, "/UE must be 32 bytes, got {}",
                                                            ShortText::LengthOnly));
        ZARN_TRY_ASSIGN(record.perms, required_string(encrypt, "Perms", 16, "/Perms must be 16 bytes, got {}",
                                                         ShortText::LengthOnly));
    }

    send_security_record(sink, core::WarningLevel::Info,
                         core::format("encrypted PDF: V={}, R={}, key_length={}", record.version, record.revision,
                                      record.key_length));

    // AES and the SHA-2 key derivation come from libcrypto; without it the
    // document cannot be read at all, and saying so beats opening it (the
    // RC4 and MD5 password check needs no library) only to parse ciphertext
    // as content, or asking for a password that would not help.
    const bool needs_libcrypto = v5 || record.stream_method == CryptMethod::AESV2 ||
                                 record.stream_method == CryptMethod::AESV3 ||
                                 record.string_method == CryptMethod::AESV2 ||
                                 record.string_method == CryptMethod::AESV3;
    // The need is tested first, so a document that uses RC4 alone does not set off the load at
    // this point.
    if (needs_libcrypto && libcrypto() == nullptr)
        return encryption_error({DecryptionFailed{
            core::format("AES encryption needs {}, which could not be loaded", libcrypto_name())}});

    auto opened = try_passwords(record, first_id, password);
    // The flag tells the caller whether a password was given and refused or none was given at all.
    if (!opened)
        return encryption_error({InvalidPassword{password.has_value()}});
    if (v5)
        return check_perms(std::move(opened->file_key), std::move(record), opened->label, encrypt_ref,
                           std::move(diagnostics));
    send_security_record(sink, core::WarningLevel::Info, core::format("opened with {}", opened->label));
    return SecurityHandler{std::move(opened->file_key), std::move(record), std::move(diagnostics), encrypt_ref};
}

}  // namespace zarn::pdf
