// RC4, the stream cipher of revisions 2 and 3 and of /CFM /V2 crypt filters.
// Encryption and decryption are the same operation.
#pragma once

#include <string>
#include <string_view>

namespace zarn::pdf {

// XORs `data` in place with the key stream of `key`. An empty key leaves the
// data unchanged.
void rc4_apply_in_place(std::string_view key, std::string& data);

// The data XORed with the key stream of `key`; an empty key returns the data
// unchanged, empty data returns empty data.
std::string rc4_apply(std::string_view key, std::string_view data);

}  // namespace zarn::pdf
