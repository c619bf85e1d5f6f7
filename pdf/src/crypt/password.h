// Password checks of the standard security handler. Each takes a candidate
// password (bytes exactly as the user gave them) and the parsed /Encrypt
// values, and answers the file key when the password fits, or nothing. None
// of them fails: short entries, odd revisions and wrong passwords all give
// nothing, and the caller tries the next password.
#pragma once

#include "pdf/src/crypt/security_handler.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::pdf {

// The 32 bytes that pad a password to 32 bytes in revisions 2 to 4.
inline constexpr std::array<std::uint8_t, 32> password_padding = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A,
};

// Passwords of revisions 5 and 6 count up to this many bytes.
inline constexpr std::size_t max_password_bytes_r56 = 127;
// The revision 6 hash gives up after this many rounds.
inline constexpr std::uint32_t max_hash_r6_rounds = 1024;

// Revisions 2 to 4: the file key derived from `password` when it is the user
// password (checked against /U), else nothing.
std::optional<std::string> derive_file_key_r4(std::string_view password, const EncryptRecord& record,
                                              std::string_view first_id);

// Revisions 2 to 4: the file key when `password` is the owner password (it
// decrypts /O to the user password), else nothing.
std::optional<std::string> authenticate_password_r4(std::string_view password, const EncryptRecord& record,
                                                    std::string_view first_id);

// Revisions 5 and 6: the 32-byte file key from /UE or /OE when `password`
// is the user or owner password, else nothing. Revision 5 uses the plain
// salted SHA-256, every other revision the revision 6 hash.
std::optional<std::string> check_user_password_r56(std::string_view password, const EncryptRecord& record);
std::optional<std::string> check_owner_password_r56(std::string_view password, const EncryptRecord& record);

// SHA-256 of password, salt and (owner checks) the 48 bytes of /U.
std::string sha256_salted(std::string_view password, std::string_view salt, std::string_view user_entry);

// The iterated revision 6 hash (SHA-256/384/512 mixed through AES-128-CBC
// rounds) of the same inputs; 32 bytes.
std::string hash_r6(std::string_view password, std::string_view salt, std::string_view user_entry);

// The 32 bytes of /UE or /OE decrypted with AES-256-CBC under `key`, zero
// initialisation vector, no padding. Nothing when the sizes are wrong.
std::optional<std::string> aes256_unwrap_key(std::string_view key, std::string_view wrapped);

}  // namespace zarn::pdf
