/*
 * Tests a candidate password against the parsed encryption entries and, when it fits, produces the
 * file key. For revisions 2 to 4 the key is derived by MD5 from the padded password and then
 * proven by encrypting known bytes with RC4 and comparing them with /U; an owner password is first
 * used to recover the user password from /O, which then takes the same path. For revisions 5 and 6
 * a salted hash is compared with the stored one, and a second hash with another salt unwraps the
 * stored file key.
 */
#include "pdf/src/crypt/password.h"

#include "pdf/src/crypt/aes.h"
#include "pdf/src/crypt/md5.h"
#include "pdf/src/crypt/rc4.h"
#include "pdf/src/crypt/sha2.h"

#include <algorithm>
#include <cstdint>

namespace zarn::pdf {
namespace {

std::string_view padding_bytes() {
    return {reinterpret_cast<const char*>(password_padding.data()), password_padding.size()};
}

// The first 32 bytes of the password, filled up from the padding string.
std::string padded_password(std::string_view password) {
    std::string padded(password.substr(0, 32));
    padded += padding_bytes().substr(0, 32 - padded.size());
    return padded;
}

// Bytes of the file key for revisions 2 to 4: key_length / 8, held to what
// one MD5 digest gives. setup_security_handler keeps key_length within 40 to
// 128 bits, so the clamp only guards direct callers.
std::size_t key_bytes(const EncryptRecord& record) {
    return std::clamp<std::size_t>(std::size_t(record.key_length / 8), 5, 16);
}

// The key as a string whose every byte is XORed with `mask`.
std::string xor_key(std::string_view key, std::uint8_t mask) {
    std::string out(key);
    for (char& c : out)
        c = char(std::uint8_t(c) ^ mask);
    return out;
}

// Constant-time comparison, so the time a wrong password takes tells
// nothing about how much of it matched.
bool equal_bytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    std::uint8_t difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= std::uint8_t(a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace

std::optional<std::string> derive_file_key_r4(std::string_view password, const EncryptRecord& record,
                                              std::string_view first_id) {
    std::size_t n = key_bytes(record);
    Md5State state;
    md5_update(state, padded_password(password));
    md5_update(state, record.owner_entry);
    // Hashed lowest byte first: permissions of -4 are 0xFFFFFFFC and go in as FC FF FF FF.
    auto p = std::uint32_t(record.permissions);
    const char permissions[4] = {char(p & 0xFF), char((p >> 8) & 0xFF), char((p >> 16) & 0xFF),
                                 char((p >> 24) & 0xFF)};
    md5_update(state, std::string_view(permissions, 4));
    md5_update(state, first_id);
    if (!record.encrypt_metadata)
        md5_update(state, "\xFF\xFF\xFF\xFF");
    Md5Digest digest = md5_finalize(state);
    // The first n bytes alone go into each further round, unlike the owner key in
    // authenticate_password_r4, which is rehashed from all 16.
    if (record.revision >= 3) {
        for (int i = 0; i < 50; ++i)
            digest = md5(digest_bytes(digest, n));
    }
    std::string key(digest_bytes(digest, n));

    // Revision 2 stores the whole encrypted padding string in /U, so all 32 bytes must match.
    if (record.revision == 2) {
        std::string expected = rc4_apply(key, padding_bytes());
        if (record.user_entry.size() != 32 || !equal_bytes(record.user_entry, expected))
            return std::nullopt;
        return key;
    }
    Md5State check_state;
    md5_update(check_state, padding_bytes());
    md5_update(check_state, first_id);
    Md5Digest check = md5_finalize(check_state);
    std::string expected(digest_bytes(check));
    rc4_apply_in_place(key, expected);
    // With the pass above, which uses the key itself, this makes twenty RC4 passes. The result is
    // a 16-byte digest, so only the first 16 bytes of /U are compared and the rest are ignored.
    for (std::uint8_t i = 1; i <= 19; ++i)
        rc4_apply_in_place(xor_key(key, i), expected);
    if (record.user_entry.size() < 16 || !equal_bytes(std::string_view(record.user_entry).substr(0, 16), expected))
        return std::nullopt;
    return key;
}

std::optional<std::string> authenticate_password_r4(std::string_view password, const EncryptRecord& record,
                                                    std::string_view first_id) {
    std::size_t n = key_bytes(record);
    Md5Digest digest = md5(padded_password(password));
    if (record.revision >= 3) {
        for (int i = 0; i < 50; ++i)
            digest = md5(digest_bytes(digest));
    }
    std::string_view rc4_key = digest_bytes(digest, n);
    std::string user_password = record.owner_entry;
    if (record.revision == 2) {
        rc4_apply_in_place(rc4_key, user_password);
    } else {
        // Undoes the twenty passes that made /O. Mask 0, reached last, is the plain key.
        for (int i = 19; i >= 0; --i)
            rc4_apply_in_place(xor_key(rc4_key, std::uint8_t(i)), user_password);
    }
    // A recovered password of 32 bytes already carries its padding, so padded_password leaves it
    // as it is. A wrong owner password gives garbage here, which the /U check then rejects.
    return derive_file_key_r4(user_password, record, first_id);
}

std::string sha256_salted(std::string_view password, std::string_view salt, std::string_view user_entry) {
    std::string input;
    input.reserve(password.size() + salt.size() + user_entry.size());
    input.append(password).append(salt).append(user_entry);
    return sha256(input);
}

std::string hash_r6(std::string_view password, std::string_view salt, std::string_view user_entry) {
    std::string k = sha256_salted(password, salt, user_entry);
    std::string k1;
    for (std::uint32_t round = 1; round <= max_hash_r6_rounds; ++round) {
        // Key and initialisation vector below need 32 bytes of k; a digest call that gave less
        // ends the hash with an empty result, which matches no stored 32-byte hash.
        if (k.size() < 32)
            return {};
        k1.clear();
        k1.reserve(64 * (password.size() + k.size() + user_entry.size()));
        // 64 copies make the length a multiple of 16 whatever the password's length, which
        // encryption without padding requires.
        for (int i = 0; i < 64; ++i)
            k1.append(password).append(k).append(user_entry);
        std::string_view kv = k;
        auto e = aes_cbc_encrypt_unpadded(kv.substr(0, 16), kv.substr(16, 16), k1);
        if (!e || e->size() < 16)
            return {};
        // The first 16 bytes as a 128-bit number modulo 3; 256 is 1 modulo 3,
        // so the byte sum has the same remainder.
        unsigned sum = 0;
        for (std::size_t i = 0; i < 16; ++i)
            sum += std::uint8_t((*e)[i]);
        switch (sum % 3) {
        case 0: k = sha256(*e); break;
        case 1: k = sha384(*e); break;
        default: k = sha512(*e); break;
        }
        // The last byte is tested from round 64 on, where it must be at most 32. The limit grows
        // by one a round and reaches 255 at round 287, so the loop ends there at the latest.
        if (round >= 64 && std::uint8_t(e->back()) <= round - 32)
            break;
    }
    // A last round with SHA-384 or SHA-512 leaves 48 or 64 bytes, of which the first 32 count.
    k.resize(std::min<std::size_t>(k.size(), 32));
    return k;
}

std::optional<std::string> aes256_unwrap_key(std::string_view key, std::string_view wrapped) {
    if (key.size() != 32 || wrapped.size() != 32)
        return std::nullopt;
    static constexpr char zero_iv[aes_block_size] = {};
    return aes_cbc_decrypt_unpadded(key, std::string_view(zero_iv, aes_block_size), wrapped);
}

namespace {

using HashFunction = std::string (*)(std::string_view, std::string_view, std::string_view);

HashFunction hash_for(const EncryptRecord& record) {
    return record.revision == 5 ? &sha256_salted : &hash_r6;
}

}  // namespace

std::optional<std::string> check_user_password_r56(std::string_view password, const EncryptRecord& record) {
    password = password.substr(0, max_password_bytes_r56);
    // /U holds a 32-byte hash, 8 bytes of salt for this check and 8 bytes of salt for the key,
    // hence the offsets 32 and 40 below.
    std::string_view u = record.user_entry;
    std::string_view ue = record.user_key_entry;
    if (u.size() < 48 || ue.size() < 32)
        return std::nullopt;
    HashFunction hash = hash_for(record);
    if (!equal_bytes(hash(password, u.substr(32, 8), {}), u.substr(0, 32)))
        return std::nullopt;
    std::string intermediate = hash(password, u.substr(40, 8), {});
    return aes256_unwrap_key(intermediate, ue.substr(0, 32));
}

std::optional<std::string> check_owner_password_r56(std::string_view password, const EncryptRecord& record) {
    password = password.substr(0, max_password_bytes_r56);
    std::string_view u = record.user_entry;
    std::string_view o = record.owner_entry;
    std::string_view oe = record.owner_key_entry;
    if (u.size() < 48 || oe.size() < 32 || o.size() < 48)
        return std::nullopt;
    HashFunction hash = hash_for(record);
    // Both owner hashes also cover the first 48 bytes of /U, which ties /O and /OE to this user
    // entry; leaving them out of either hash would give a wrong result.
    std::string_view user_data = u.substr(0, 48);
    if (!equal_bytes(hash(password, o.substr(32, 8), user_data), o.substr(0, 32)))
        return std::nullopt;
    std::string intermediate = hash(password, o.substr(40, 8), user_data);
    return aes256_unwrap_key(intermediate, oe.substr(0, 32));
}

}  // namespace zarn::pdf
