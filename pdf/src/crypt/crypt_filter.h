// Crypt filters of V 4 and V 5 documents: /StmF and /StrF name entries of
// /CF whose /CFM says how streams and strings are decrypted. Damage never
// fails here: each problem is a warning with a stated default method.
#pragma once

#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/object.h"
#include "pdf/src/crypt/security_handler.h"

#include <string_view>

namespace zarn::pdf {

struct CryptMethods {
    CryptMethod stream = CryptMethod::None;
    CryptMethod string = CryptMethod::None;
    bool operator==(const CryptMethods&) const = default;
};

// The methods named by /StmF and /StrF (in that order) of the /Encrypt
// dictionary. An absent entry, or one that is not a name, means Identity.
CryptMethods resolve_crypt_filters(const PdfDictionary& encrypt, PdfDiagnosticsSink& sink);

// The method of one crypt filter name. Identity is None. A missing /CF or a
// name /CF does not hold warns and gives V2 (RC4); an unknown /CFM warns and
// gives V2; a missing /CFM warns and gives None. The filter's own /Length and
// /AuthEvent are not read.
CryptMethod parse_crypt_filter(const PdfDictionary& encrypt, std::string_view name, PdfDiagnosticsSink& sink);

}  // namespace zarn::pdf
