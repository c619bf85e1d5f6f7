// SHA-256, SHA-384 and SHA-512 from libcrypto, for the revision 5 and 6
// password hashes. No other file but the loader (libcrypto.*) sees
// libcrypto's digest interface.
#pragma once

#include <string>
#include <string_view>

namespace zarn::pdf {

// The digests as byte strings of 32, 48 and 64 bytes.
std::string sha256(std::string_view bytes);
std::string sha384(std::string_view bytes);
std::string sha512(std::string_view bytes);

}  // namespace zarn::pdf
